#pragma once

#include "engine/Engine.h"

// The orbiting camera of a preview studio: every frame it moves to the target's position
// plus offset plus its rotation times (0, 0, -distance), the rotation turning towards
// (pitch orbit.y, yaw orbit.x) by the fraction frame time * smoothing.
class SimpleCamera : public Engine::Component {
    TAVRIN_COMPONENT(SimpleCamera, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<SimpleCamera>& t);

    Engine::Vector2 orbit;  // x yaw, y pitch, degrees
    float distance = 10.0f;
    float smoothing = 5.0f;
    Engine::Vector3 offset;
    Engine::Handle<Engine::GameObject> target;

protected:
    void LateUpdate() override;
};

#pragma once

#include "engine/Engine.h"

namespace Engine {
class Camera;
}

// The one camera that renders a ride: the camera manager poses it like the active camera
// every frame and every physics step. It takes its place with the manager when it wakes.
class MasterCamera : public Engine::Component {
    TAVRIN_COMPONENT(MasterCamera, Engine::Component)
public:
    Engine::Handle<Engine::Camera> camera;

protected:
    void Awake() override;
    void Start() override;
};

#pragma once

#include "engine/Engine.h"

namespace Engine {
class Camera;
}

// STAND-IN for the television helicopter: its camera (template data) and hover settings, and
// no flying yet, so that the world can place it and register its camera.
class HelicopterTV : public Engine::Component {
    TAVRIN_COMPONENT(HelicopterTV, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<HelicopterTV>& t);

    Engine::Handle<Engine::Camera> heliCamera;
    float height = 100.0f;
    float radius = 50.0f;
    float targetZoom = 1.5f;  // field of view in degrees
};

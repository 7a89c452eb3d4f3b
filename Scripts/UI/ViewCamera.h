#pragma once

#include "engine/Engine.h"
#include "engine/Math/Ray.h"

// The little of a camera that the interface needs until the engine has cameras: where a
// world point falls in the view and the ray through a screen point. A perspective camera
// looking along its object's forward axis (z); the main camera is the one tagged
// "MainCamera".
class ViewCamera : public Engine::Component {
    TAVRIN_COMPONENT(ViewCamera, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<ViewCamera>& t);
    static constexpr const char* MainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Engine::Vector2 pixelSize{1920.0f, 1080.0f};

    // The first active camera tagged "MainCamera", or nullptr.
    static ViewCamera* Main();

    // x and y 0..1 across the view (bottom left 0, 0), z the distance in front of the camera.
    Engine::Vector3 WorldToViewportPoint(const Engine::Vector3& world) const;
    Engine::Ray ScreenPointToRay(const Engine::Vector2& screenPixels) const;
    float Aspect() const { return pixelSize.y > 0.0f ? pixelSize.x / pixelSize.y : 1.0f; }
};

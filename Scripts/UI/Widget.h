#pragma once

#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/UI/UI.h"

// A screen element pinned to a world point: each late update it moves to where the main
// camera sees the point, and shows only while the point is in front of the camera.
class Widget : public Engine::Component {
    TAVRIN_COMPONENT(Widget, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Widget>& t);

    Engine::Handle<Engine::Canvas> rootCanvas;
    Engine::Camera* camera = nullptr;
    Engine::Handle<Engine::RectTransform> rectTransform;
    Engine::Vector3 worldPos;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;

    const Engine::Vector3& GetWorldPos() const { return worldPos; }
    void SetWorldPos(const Engine::Vector3& newPos) { worldPos = newPos; }
    void SetWorldPos(const Engine::Vector3& newPos, bool forceUpdate);

protected:
    void Start() override { LookUp(); }
    void LateUpdate() override { Place(); }

private:
    void LookUp();
    void Place();
};

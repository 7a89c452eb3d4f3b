/*
 * Moves a screen element to the place where a world point appears. Start looks up the canvas, rect
 * and group once, and Place then runs on each late update with the stored point. The one-argument
 * setter only stores the point, so the move waits for the next late update.
 */
#include "Scripts/UI/Widget.h"

#include "Scripts/UI/GameUI.h"

void Widget::Reflect(Engine::TypeBuilder<Widget>& t) {
    t.Field("worldPos", &Widget::worldPos);
}

void Widget::SetWorldPos(const Engine::Vector3& newPos, bool forceUpdate) {
    worldPos = newPos;
    if (forceUpdate) {
        // Looking up first lets a forced call work even before Start has run.
        LookUp();
        Place();
    }
}

void Widget::LookUp() {
    rootCanvas = transform->Root().gameObject->GetComponent<Engine::Canvas>();
    rectTransform = GetComponent<Engine::RectTransform>();
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    camera = Engine::Camera::Main();
}

void Widget::Place() {
    // The camera may be gone since the last look-up.
    camera = Engine::Camera::Main();
    // A point less than 0.00001 from the origin counts as unset, and the element stays where it
    // was.
    if (camera == nullptr || !rectTransform || worldPos.SqrMagnitude() < 1e-10f)
        return;
    const Engine::RectTransform* canvasRect =
        rootCanvas ? rootCanvas->GetComponent<Engine::RectTransform>().Get() : nullptr;
    if (canvasRect == nullptr)
        return;
    rectTransform->anchoredPosition =
        GameUI::WorldToScreenSpaceFull(worldPos, *camera, *canvasRect);
    if (Engine::CanvasGroup* group = canvasGroup.Get()) {
        // A positive dot product means the point lies ahead of the camera.
        const bool inFront = Engine::Vector3::Dot(camera->transform->Forward(),
                                                  worldPos - camera->transform->Position()) > 0.0f;
        group->alpha = inFront ? 1.0f : 0.0f;
        group->interactable = inFront;
    }
}

TAVRIN_REGISTER_COMPONENT(Widget);

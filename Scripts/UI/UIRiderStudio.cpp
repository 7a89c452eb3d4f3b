/*
 * Turns mouse or touch drags that begin on the rendered preview into orbit changes on that
 * preview's camera. The OnRenderMRT message supplies the preview, and Update does nothing until
 * one has arrived and rendered. The first frame of a press decides whether it counts as a drag,
 * and that verdict holds until the left button and the touches are released.
 */
#include "Scripts/UI/UIRiderStudio.h"

#include "Scripts/Presentation/SimpleCamera.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/InputExtensions.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/World/Player.h"
#include "engine/Input/InputSystem.h"

void UIRiderStudio::Reflect(Engine::TypeBuilder<UIRiderStudio>& t) {
    t.Message("OnRenderMRT", &UIRiderStudio::OnRenderMRT);
}

Player* UIRiderStudio::PlayerReference() const {
    return mrt != nullptr ? mrt->SubjectPlayer() : nullptr;
}

void UIRiderStudio::Update() {
    if (mrt == nullptr || !mrt->rendered)
        return;
    Engine::InputSystem& input = Engine::Runtime::Current().Input();
    const auto touches = input.Touches();
    if (!input.GetMouseButton(0) && touches.empty()) {
        isDragging = false;
        isDown = false;
        return;
    }
    // Testing only once per press lets a drag that slides off the preview go on orbiting, while
    // one begun elsewhere cannot take hold.
    if (!isDown) {
        const auto hits = InputExtensions::GetEventSystemRaycastResults();
        isDragging = false;
        if (!hits.empty()) {
            const Engine::GameObject* first = hits.front().gameObject.Get();
            isDragging =
                first == mrt->gameObject || (first != nullptr && first->tag == AlwaysAllowDragTag);
        }
        isDown = true;
    }
    if (!isDragging)
        return;
    const bool touch = !touches.empty();
    const Engine::Vector2 delta = touch ? touches.front().deltaPosition : input.MouseDelta();
    const float factor = touch ? 0.3f : 1.0f;
    Engine::Camera* camera = mrt->Camera();
    if (camera == nullptr)
        return;
    if (auto orbiting = camera->GetComponent<SimpleCamera>()) {
        orbiting->orbit.x += factor * delta.x;
        orbiting->orbit.y -= factor * delta.y;
    }
}

TAVRIN_REGISTER_COMPONENT(UIRiderStudio);

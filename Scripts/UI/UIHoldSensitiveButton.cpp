/*
 * Times a press with a routine: pointer down starts it, pointer up cancels it, and isHolding links
 * the two. A disabled button ignores presses.
 */
#include "Scripts/UI/UIHoldSensitiveButton.h"

void UIHoldSensitiveButton::Reflect(Engine::TypeBuilder<UIHoldSensitiveButton>& t) {
    t.Field("holdDuration", &UIHoldSensitiveButton::holdDuration);
}

void UIHoldSensitiveButton::Awake() {
    button = GetComponent<Engine::Button>();
}

void UIHoldSensitiveButton::OnPointerDown(Engine::PointerEventData&) {
    if (button && !button->interactable)
        return;
    isHolding = true;
    // Ends any earlier timer so that two holds never count at once.
    StopRoutine(holdRoutine);
    holdRoutine = StartRoutine(Hold());
}

void UIHoldSensitiveButton::OnPointerUp(Engine::PointerEventData&) {
    isHolding = false;
    StopRoutine(holdRoutine);
    holdRoutine = {};
    if (onRelease)
        onRelease();
}

Engine::Routine UIHoldSensitiveButton::Hold() {
    float held = 0.0f;
    while (isHolding) {
        co_await Engine::NextFrame{};
        held += Engine::Time::DeltaTime();
        // Checked again because the release may come during the wait. With 0.5 s frames and
        // holdDuration 3, the sixth frame completes.
        if (isHolding && held >= holdDuration) {
            if (onHoldComplete)
                onHoldComplete();
            co_return;
        }
    }
}

TAVRIN_REGISTER_COMPONENT(UIHoldSensitiveButton);

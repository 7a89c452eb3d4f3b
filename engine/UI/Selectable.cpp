/*
 * Pointer events set two flags, inside and down, and the selection state and tint are worked out
 * from them on demand. Nothing is pushed to the target graphic here: TintColor derives the state
 * anew at each call, so a change of interactable or of a canvas group shows at the next query.
 */
#include "engine/UI/Selectable.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/HandleCodec.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/PointerEventData.h"

namespace Engine {

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("targetGraphic", &Selectable::targetGraphic);
}
TAVRIN_REGISTER_COMPONENT(Selectable);

void Selectable::Awake() {
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

// Clears both flags so that a widget disabled under the pointer does not come back highlighted or
// pressed.
void Selectable::OnDisable() {
    pointerInside = false;
    pointerDown = false;
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() &&
           CanvasGroup::EffectiveInteractableOf(*gameObject);
}

Selectable::SelectionState Selectable::CurrentSelectionState() const {
    // The order of the tests is the priority: a press held after the pointer slid off still reads
    // Pressed.
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (pointerDown)
        return SelectionState::Pressed;
    if (pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::TintColor() const {
    if (transition != Transition::ColorTint)
        return Color::white;
    Color c = colors.normalColor;
    switch (CurrentSelectionState()) {
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
        case SelectionState::Normal:
            break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside = false;
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    pointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData& data) {
    // Unlike the press, the release does not ask IsInteractable: a widget switched off while held
    // would otherwise read Pressed once it is interactable again.
    if (data.button != PointerButton::Left)
        return;
    pointerDown = false;
}

}  // namespace Engine

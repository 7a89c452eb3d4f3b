/*
 * Turns the drawer's pull into the alpha of its own canvas group each frame, retrying both lookups
 * until they resolve.
 */
#include "Scripts/UI/Ingame/UIIngameSlidingMenuShroud.h"

#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/UIDraggableRect.h"

TAVRIN_REGISTER_COMPONENT(UIIngameSlidingMenuShroud);

void UIIngameSlidingMenuShroud::Update() {
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!topSlider) {
        if (const UIIngameMenu* menu = UIIngameMenu::Instance()) {
            if (Engine::Transform* panel = menu->transform->Find("Commands/SlidingPanel"))
                topSlider = panel->gameObject->GetComponent<UIDraggableRect>();
        }
    }
    Engine::CanvasGroup* group = canvasGroup.Get();
    const UIDraggableRect* slider = topSlider.Get();
    if (group == nullptr || slider == nullptr)
        return;
    float k = 1.0f - slider->yDelta();
    // A yDelta of 0.995 leaves 0.005, under ShowFrom, so alpha snaps to 0 and the group stops
    // blocking taps.
    if (k < ShowFrom)
        k = 0.0f;
    group->alpha = k;
    group->interactable = group->blocksRaycasts = k > 0.0f;
}

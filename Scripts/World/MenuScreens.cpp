/*
 * Casts the main dialog container to a menu container and sets the canvas groups of other panels
 * to shown or hidden, with their input flags changed only on request.
 */
#include "Scripts/World/MenuScreens.h"

MenuScreens* MenuScreens::Main() {
    // Null both without a container and when the container is of another kind.
    return dynamic_cast<MenuScreens*>(PlayerDialogs::Main());
}

void MenuScreens::ShowCanvasGroup(Engine::CanvasGroup& canvasGroup, bool blocks) {
    canvasGroup.alpha = 1.0f;
    if (blocks) {
        canvasGroup.interactable = true;
        canvasGroup.blocksRaycasts = true;
    }
}

void MenuScreens::HideCanvasGroup(Engine::CanvasGroup& canvasGroup, bool blocks, float fadeLimit) {
    // A fadeLimit above 0 leaves the hidden panel faintly visible.
    canvasGroup.alpha = fadeLimit;
    if (blocks) {
        canvasGroup.interactable = false;
        canvasGroup.blocksRaycasts = false;
    }
}

void MenuScreens::ToggleCanvasGroup(Engine::CanvasGroup& canvasGroup, bool enabled,
                                    float fadeLimit) {
    if (enabled)
        ShowCanvasGroup(canvasGroup, true);
    else
        HideCanvasGroup(canvasGroup, true, fadeLimit);
}

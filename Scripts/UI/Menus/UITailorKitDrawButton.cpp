/*
 * Tints a tool button while the painting surface of the linked menu is in this button's mode.
 * Start keeps the image's own colour and the menu's canvas group; Update then asks the menu for
 * its current surface each frame and sets one of the two colours.
 */
#include "Scripts/UI/Menus/UITailorKitDrawButton.h"

#include "Scripts/Presentation/BracPaint.h"
#include "Scripts/UI/Menus/UITailorKitMenu.h"

void UITailorKitDrawButton::Reflect(Engine::TypeBuilder<UITailorKitDrawButton>& t) {
    t.Field("tailorKitMenu", &UITailorKitDrawButton::tailorKitMenu)
        .Field("drawMode", &UITailorKitDrawButton::drawMode)
        .Field("selectedColor", &UITailorKitDrawButton::selectedColor);
}

void UITailorKitDrawButton::Start() {
    if (UITailorKitMenu* menu = tailorKitMenu.Get())
        mainCg = menu->GetComponent<Engine::CanvasGroup>();
    buttonImage = GetComponent<Engine::Image>();
    if (const Engine::Image* image = buttonImage.Get())
        normalColor = image->color;
}

void UITailorKitDrawButton::Update() {
    const Engine::CanvasGroup* group = mainCg.Get();
    Engine::Image* image = buttonImage.Get();
    const UITailorKitMenu* menu = tailorKitMenu.Get();
    // While the menu is not fully opaque the button keeps its last colour.
    if (group == nullptr || image == nullptr || menu == nullptr || group->alpha < 1)
        return;
    const Kelm::Draw::BracPaint* paint = menu->Paint();
    const bool selected = paint != nullptr && static_cast<int>(paint->drawMode) == drawMode;
    image->color = selected ? selectedColor : normalColor;
}

TAVRIN_REGISTER_COMPONENT(UITailorKitDrawButton);

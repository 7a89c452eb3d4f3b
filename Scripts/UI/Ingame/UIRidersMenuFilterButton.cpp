/*
 * Ties one button to the filter of the riders list. A tap only sets the list's filter; the colour
 * follows from Update, which compares that filter with the button's own every frame, so changes
 * made elsewhere show too.
 */
#include "Scripts/UI/Ingame/UIRidersMenuFilterButton.h"

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"

TAVRIN_REGISTER_COMPONENT(UIRidersMenuFilterButton);

void UIRidersMenuFilterButton::Reflect(Engine::TypeBuilder<UIRidersMenuFilterButton>& t) {
    t.Field("filterMode", &UIRidersMenuFilterButton::filterMode)
        .Field("darkerColor", &UIRidersMenuFilterButton::darkerColor)
        .Message("SelectFilterTap", &UIRidersMenuFilterButton::SelectFilterTap);
}

void UIRidersMenuFilterButton::Start() {
    button = gameObject->GetComponent<Engine::Button>();
    buttonImage = gameObject->GetComponent<Engine::Image>();
    // The original colour is read before Update first tints the image; read later, it could be the
    // darker one.
    if (const Engine::Image* image = buttonImage.Get())
        originColor = image->color;
    FindRidersList();
}

void UIRidersMenuFilterButton::FindRidersList() {
    // A found list is kept; until then each frame and each tap searches again.
    if (uiIngameRidersMenu)
        return;
    GameUI* ui = GameUI::Instance();
    Engine::Transform* list = ui ? ui->transform->Find(UIIngameRidersMenu::LayoutPath) : nullptr;
    if (list != nullptr)
        uiIngameRidersMenu = list->gameObject->GetComponent<UIIngameRidersMenu>();
}

void UIRidersMenuFilterButton::Update() {
    FindRidersList();
    const UIIngameRidersMenu* list = uiIngameRidersMenu.Get();
    Engine::Image* image = buttonImage.Get();
    if (list == nullptr || image == nullptr)
        return;
    image->color = list->Filter() == filterMode ? darkerColor : originColor;
}

void UIRidersMenuFilterButton::SelectFilterTap() {
    if (GameUI* ui = GameUI::Instance())
        ui->Click();
    FindRidersList();
    if (UIIngameRidersMenu* list = uiIngameRidersMenu.Get())
        list->SetFilter(filterMode);
}

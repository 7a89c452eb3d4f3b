/*
 * Keeps the kit switches, the picker, the category menu and the preview rider on one shared value,
 * currentCategory. SelectCatTab changes that value and then pushes it to each of them.
 * UpdateStudio opens the preview when there is no rider yet and otherwise only has
 * UpdateStudioPlayer dress the existing one again.
 */
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/UIKitPicker.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/Menus/UITailorKitsMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/World/Player.h"

// The Kit tab: the road and time-trial switch, the category menus the kit picker fills, the
// painted-kit designer and the preview rider wearing the kit of the current category.
namespace {

const Engine::Color SelectedSwitch{0.5f, 0.5f, 0.5f, 1};

}  // namespace

void UITeamMenu::SelectCatTab(const std::string& category) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    // An unknown category is turned away before anything is assigned, so the previous choice stays
    // in force everywhere.
    if (category != RoadCategory && category != TTCategory) {
        Engine::Log::Warning("Team editor: no kit category '{}'", category);
        return;
    }
    // This has to be set before the updates below, because the switches and the category menu read
    // the member and not the argument.
    currentCategory = category;
    if (UIKitPicker* picker = uiKitPicker.Get())
        picker->currentCategory = category;
    UpdateStudioPlayer();
    UpdateCategorySwitches();
    ShowKitCategory();
}

void UITeamMenu::ShowKitCategory() {
    // The category strings double as menu names here, so "road" and "TT" must match the names of
    // the menus under kitCategoriesUI.
    if (GameUI* categories = kitCategoriesUI.Get())
        categories->ShowMenuImmediate(currentCategory);
}

void UITeamMenu::UpdateCategorySwitches() {
    TintCategorySwitches(roadCatTabBtn.Get(), ttCatTabBtn.Get(), currentCategory);
}

void UITeamMenu::TintCategorySwitches(Engine::Button* road, Engine::Button* tt,
                                      const std::string& current) {
    // Only the resting tint marks the choice; the other state tints stay the layout's.
    const auto tint = [](Engine::Button* button, bool selected) {
        if (button != nullptr)
            button->colors.normalColor = selected ? SelectedSwitch : Engine::Color::white;
    };
    // With current "TT", the road button turns white and the time-trial button grey at 0.5.
    tint(road, current == RoadCategory);
    tint(tt, current == TTCategory);
}

void UITeamMenu::SelectTailorButton() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    SetTip(TailorTipPath, false);
    // The search starts at the root of the hierarchy, since the designer is not looked for under
    // this screen.
    Engine::Transform* found = transform->Root().Find("TailorKits");
    auto* designer =
        found != nullptr ? found->gameObject->GetComponent<UITailorKitsMenu>().Get() : nullptr;
    if (designer == nullptr) {
        Engine::Log::Warning("Team editor: no kit designer to start a painted kit in");
        return;
    }
    designer->CreateNewTailorKit("Team", isTutorial, AllowAllTailorKitTypesOverride);
}

Player* UITeamMenu::GetStudioPlayer() const {
    return studioPlayer.Get();
}

void UITeamMenu::UpdateStudio() {
    if (studioPlayer) {
        UpdateStudioPlayer();
        return;
    }
    auto* preview = ScreenChildren::Get<ModelRenderTexture>(*gameObject, RiderImagePath);
    if (preview == nullptr)
        return;
    // Stored before the studio opens, because the callback below runs UpdateStudioPlayer, which
    // refreshes the picture through this handle.
    mrt = preview->SelfAs<ModelRenderTexture>();
    UIRiderMenu::OpenStudioRider(*preview, *gameObject, miniStudioTemplate,
                                 Engine::Vector3(100, -200, 0),
                                 GetComponent<Engine::CanvasGroup>().Get(), [this](Player& player) {
                                     studioPlayer = player.SelfAs<Player>();
                                     UpdateStudioPlayer();
                                 });
}

// Does nothing until there is both a preview rider and a team, so it can be called at any stage of
// opening. Each call builds a new demo rider, so nothing from the previous team or category
// carries over in that record.
void UITeamMenu::UpdateStudioPlayer() {
    Player* player = studioPlayer.Get();
    if (player == nullptr || !team)
        return;
    // A stand-in wearing the team's kit; never registered in the store.
    auto demo = std::make_shared<Kelm::Rider>();
    demo->cadence = 75;
    const Vendor* store = vendor.Get();
    if (store != nullptr && store->myPlayerData)
        demo->gender = store->myPlayerData->gender;
    demo->SetNewName("Team", "Demo");
    demo->SetTeam(*team);
    // Depends on the gender copied from the player data above, so it must stay after that step.
    if (demo->gender == Kelm::Gender::Female)
        demo->SetMorph("hair", 16);
    player->IdentifyAs(demo, team, Discipline(), {});
    if (ModelRenderTexture* preview = mrt.Get())
        preview->TriggerUpdateSubjectLayers();
}

/*
 * Shows the screen on which a bankrupt team ends, and dissolves that team once the player
 * confirms. ShowTeam has to run first, because both the show message and the confirming tap work
 * on the team it stores. The tap empties that field, dissolves the team through the Vendor and
 * leads on to the "Teams" menu or, for the career team, to a reset campaign.
 */
#include "Scripts/UI/Menus/UIBankruptedMenu.h"

#include "Scripts/Content/Campaign.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIBankruptcyMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Core/Singleton.h"

void UIBankruptedMenu::Reflect(Engine::TypeBuilder<UIBankruptedMenu>& t) {
    t.Message("OnShowMenuBankrupted", &UIBankruptedMenu::OnShowMenuBankrupted)
        .Message("GoBankruptTap", &UIBankruptedMenu::GoBankruptTap);
}

std::vector<ScreenPath> UIBankruptedMenu::RequiredPaths(const UIBankruptedMenu&) {
    std::vector<ScreenPath> paths = UIBankruptcyMenu::GaugePaths();
    paths.push_back(Requires<Engine::Text>(TeamNamePath));
    paths.push_back(ScreenPath{JerseysPath});
    return paths;
}

void UIBankruptedMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIBankruptedMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, uiStart, ui);
}

void UIBankruptedMenu::ShowTeam(const std::shared_ptr<Kelm::Team>& bankruptTeam) {
    LookUp();
    team = bankruptTeam;
    GameUI* start = uiStart.Get();
    // The team is stored before the menu is shown, since OnShowMenuBankrupted reads it and fills
    // in nothing without one.
    if (start != nullptr && start->GetCurrentPrimaryMenu() != MenuName)
        start->ShowMenu(MenuName);
}

void UIBankruptedMenu::OnShowMenuBankrupted() {
    if (!team)
        return;
    UIBankruptcyMenu::FillGauge(*gameObject, team->kredos);
    ScreenChildren::SetText(*gameObject, TeamNamePath, "RIP " + team->name);
    if (Engine::GameObject* mask = ScreenChildren::Find(*gameObject, JerseysPath))
        GameUI::DecorateClothingMask(*mask, team.get());
}

void UIBankruptedMenu::GoBankruptTap() {
    LookUp();
    Vendor* store = vendor.Get();
    // A second tap, or a team deleted meanwhile, has nothing left to dissolve.
    if (!team || store == nullptr || store->GetTeam(team->id) != team)
        return;
    // Moving the team out of the field makes a second tap stop at the check above, while this
    // local pointer keeps the object alive for the steps below.
    const std::shared_ptr<Kelm::Team> dissolved = std::move(team);
    team.reset();
    Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    // Decided before the team is dissolved, so the answer cannot depend on what dissolving does to
    // the campaign.
    const bool career = campaign != nullptr && campaign->teamId == dissolved->id;
    // Staff deleted, riders saved teamless, then the team's own file (its sponsorships with it).
    store->DissolveTeam(dissolved);
    GameUI* start = uiStart.Get();
    if (!career) {
        if (start != nullptr)
            start->ShowMenuTap("Teams");
        return;
    }
    campaign->Reset();
    if (start == nullptr)
        return;
    start->ShowMenuTap("CampaignStart");
    // The wizard's inner pages return to their default, so a new career does not open on a step
    // left showing earlier.
    if (Engine::GameObject* wizard = start->GetMenu("CampaignStart")) {
        if (auto* steps = ScreenChildren::Get<GameUI>(*wizard, "Panel/Steps"))
            steps->ShowDefault();
    }
}

TAVRIN_REGISTER_COMPONENT(UIBankruptedMenu);
TAVRIN_SCREEN_CONTRACT(UIBankruptedMenu);

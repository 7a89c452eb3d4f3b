/*
 * Leads the player from the dashboard into the campaign or online play, and runs the new-team
 * wizard. The wizard's state is newTeam: StartNewTeamCampaignTap creates it, and the step handlers
 * reopen the team editor on it through OpenStep. OpenStep locks the tabs a step does not need and
 * leaves a callback in the editor that shows the next step page, whose own handler carries on from
 * there. Links to other interface objects are found on demand by LookUp, so a missing one usually
 * makes an action do less rather than fail.
 */
#include "Scripts/UI/Menus/UIDashboard.h"

#include <utility>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/World.h"
#include "engine/Core/Log.h"
#include "engine/Core/Singleton.h"

void UIDashboard::Reflect(Engine::TypeBuilder<UIDashboard>& t) {
    t.Message("OnShowMenuDashboard", &UIDashboard::OnShowMenuDashboard)
        .Message("SelectCampaign", &UIDashboard::SelectCampaign)
        .Message("SelectMultiplayer", &UIDashboard::SelectMultiplayer)
        .Message("SelectMultiplayerInstant", &UIDashboard::SelectMultiplayerInstant)
        .Message("StartNewTeamCampaignTap", &UIDashboard::StartNewTeamCampaignTap)
        .Message("Step_HireStaff", &UIDashboard::Step_HireStaff)
        .Message("Step_SignRiders", &UIDashboard::Step_SignRiders)
        .Message("Step_DesignKit", &UIDashboard::Step_DesignKit)
        .Message("Step_DesignKitFinal", &UIDashboard::Step_DesignKitFinal)
        .Message("Step_Finish", &UIDashboard::Step_Finish);
}

std::vector<ScreenPath> UIDashboard::RequiredPaths(const UIDashboard&) {
    return {Requires<Engine::CanvasGroup>(OfflineLabelPath)};
}

void UIDashboard::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

// The step pages and the team editor hang below the start interface, so its handle must be filled
// first. Links that cannot be found stay empty and are tried again on the next call.
void UIDashboard::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    if (!offlineLabelCg) {
        if (Engine::GameObject* label = ScreenChildren::Find(*gameObject, OfflineLabelPath))
            offlineLabelCg = label->GetComponent<Engine::CanvasGroup>();
    }
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    if (!startCampaignUI) {
        if (Engine::Transform* steps = start->transform->Find(StepsPath))
            startCampaignUI = steps->gameObject->GetComponent<GameUI>();
    }
    if (!uiTeamMenu) {
        if (Engine::Transform* editor = start->transform->Find("Team"))
            uiTeamMenu = editor->gameObject->GetComponent<UITeamMenu>();
    }
}

// Does no lookup of its own: before the first LookUp has filled the handle, this does nothing.
void UIDashboard::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

void UIDashboard::OnShowMenuDashboard() {
    LookUp();
    Engine::CanvasGroup* label = offlineLabelCg.Get();
    if (label == nullptr)
        return;
    // Without a store the label is hidden, the same as when online.
    const Vendor* store = vendor.Get();
    if (store != nullptr && store->OfflineMode())
        GameUI::ShowCanvasGroup(*label, false);
    else
        GameUI::HideCanvasGroup(*label, false, 0.0f);
}

void UIDashboard::SelectCampaign() {
    LookUp();
    Click();
    const Vendor* store = vendor.Get();
    // A missing store or missing player data counts as having no team, which leads to the wizard.
    const bool hasTeam =
        store != nullptr && store->myPlayerData && store->myPlayerData->campaign.team() != nullptr;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(hasTeam ? "DashboardCampaign" : WizardMenu);
    if (World* w = world.Get())
        w->gameMode = GameMode::Campaign;
}

void UIDashboard::SelectMultiplayer() {
    LookUp();
    Click();
    StartRoutine(ConnectAfterDelay());
}

// The wait keeps the connecting text on screen for 2 seconds before the hub is asked.
// SelectMultiplayerInstant looks its links up again afterwards, since they may have changed
// meanwhile.
Engine::Routine UIDashboard::ConnectAfterDelay() {
    if (GameUI* global = ui.Get())
        global->LoadingMini(ConnectingText);
    co_await Engine::WaitForSeconds{ConnectDelay};
    SelectMultiplayerInstant();
}

void UIDashboard::SelectMultiplayerInstant() {
    LookUp();
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (hub == nullptr) {
        Engine::Log::Warning("Online play was asked for, but there is no online hub");
        // The loading text may still be up from ConnectAfterDelay, so it is taken down before the
        // notice appears. The game mode stays as it was.
        if (GameUI* global = ui.Get()) {
            global->HideLoadingMini();
            global->Notice(OnlineUnavailableText);
        }
        return;
    }
    // The hub shows "DashboardMultiplayer" once the login server has sent the profile, or
    // says why not.
    hub->InitialConnectFromUI();
    if (World* w = world.Get())
        w->gameMode = GameMode::Multiplayer;
}

// --- New-team wizard --------------------------------------------------------------------

void UIDashboard::SetTabButton(const char* path, bool visible, bool interactable) const {
    const UITeamMenu* editor = uiTeamMenu.Get();
    if (editor == nullptr)
        return;
    // The path is relative to the team editor, not to this screen.
    auto* group = ScreenChildren::Get<Engine::CanvasGroup>(*editor->gameObject, path);
    if (group == nullptr)
        return;
    // Sight and use are set apart: a locked tab can stay visible at alpha 1 and yet take no taps,
    // or vanish at alpha 0.
    group->alpha = visible ? 1.0f : 0.0f;
    group->interactable = interactable;
    group->blocksRaycasts = interactable;
}

// The step pages lie inside the wizard menu, so that menu is shown first and the page within it
// second.
void UIDashboard::ShowStepPage(const std::string& step) {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(WizardMenu);
    if (GameUI* steps = startCampaignUI.Get())
        steps->ShowMenu(step);
}

// Returns false when the wizard had to start over, so callers can skip work that needs the editor
// open on the team. Only the tabs in the locked list are changed here; the tab a step works in is
// not touched. A null tab or tip leaves that part out.
bool UIDashboard::OpenStep(const std::vector<const char*>& locked, bool hideLocked, const char* tab,
                           const char* tip, const char* nextStep) {
    LookUp();
    UITeamMenu* editor = uiTeamMenu.Get();
    if (editor == nullptr || !newTeam) {
        // The wizard's later steps need the team of its first; after the start interface was
        // loaded anew they begin the wizard again instead.
        Engine::Log::Warning("The new-team wizard has no team to continue with; it starts again");
        ShowStepPage("Step1");
        return false;
    }
    editor->ShowTeam(newTeam, "", true);
    for (const char* path : locked)
        SetTabButton(path, !hideLocked, false);
    if (tab != nullptr)
        editor->ShowTabMenu(tab);
    if (tip != nullptr) {
        if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(*editor->gameObject, tip))
            GameUI::ShowCanvasGroup(*group, false);
    }
    // The editor calls this back later, on a save, so it captures a handle that can be tested and
    // its own copy of the step name instead of a bare this and a pointer.
    Engine::Handle<UIDashboard> self = SelfAs<UIDashboard>();
    const std::string next = nextStep;
    editor->onBackButtonPressedOverride = [self, next] {
        if (UIDashboard* dashboard = self.Get())
            dashboard->ShowStepPage(next);
    };
    return true;
}

void UIDashboard::StartNewTeamCampaignTap() {
    LookUp();
    Click();
    Vendor* store = vendor.Get();
    if (store == nullptr || !store->myPlayerData)
        return;
    // The team must be stored before OpenStep, which starts the wizard over when newTeam is empty.
    // Tapping again replaces it with another new team.
    newTeam = store->NewTeam();
    store->myPlayerData->campaign.SetTeam(*newTeam);
    // Hides the kit, staff and roster tabs, which leaves the identity tab for the name. Saving and
    // the tutorial follow only once the editor is open.
    if (!OpenStep({UITeamMenu::TabKitPath, UITeamMenu::TabStaffPath, UITeamMenu::TabRosterPath},
                  true, nullptr, UITeamMenu::NameTipPath, "Step2"))
        return;
    store->SavePlayerData(true);
    if (UITeamMenu* editor = uiTeamMenu.Get())
        editor->SetTutorial(true);
}

// Each step names its successor: staff leads to Step3, riders to Step4, the kit to Step5 and the
// final kit to Step6.
void UIDashboard::Step_HireStaff() {
    Click();
    OpenStep({UITeamMenu::TabKitPath, UITeamMenu::TabRosterPath, UITeamMenu::TabIdentityPath},
             false, "Staff", UITeamMenu::StaffAddTipPath, "Step3");
}

void UIDashboard::Step_SignRiders() {
    Click();
    OpenStep({UITeamMenu::TabKitPath, UITeamMenu::TabStaffPath, UITeamMenu::TabIdentityPath}, false,
             "Roster", UITeamMenu::RosterAddTipPath, "Step4");
}

void UIDashboard::Step_DesignKit() {
    Click();
    // The kit designer is not built yet, so only the team editor's save leads on; the kit tab
    // still lets the player pick the team's kit.
    OpenStep({UITeamMenu::TabRosterPath, UITeamMenu::TabStaffPath, UITeamMenu::TabIdentityPath},
             false, "Kit", UITeamMenu::TailorTipPath, "Step5");
}

void UIDashboard::Step_DesignKitFinal() {
    Click();
    // Set before OpenStep shows the team and opens the kit tab, so that the editor already has it
    // by then.
    if (UITeamMenu* editor = uiTeamMenu.Get())
        editor->AllowAllTailorKitTypesOverride = true;
    if (OpenStep({UITeamMenu::TabRosterPath, UITeamMenu::TabStaffPath, UITeamMenu::TabIdentityPath},
                 false, "Kit", nullptr, "Step6")) {
        if (UITeamMenu* editor = uiTeamMenu.Get())
            editor->ShowSaveTip();
    }
}

// The team is attached and saved only if the wizard still holds one; the team page opens in either
// case.
void UIDashboard::Step_Finish() {
    LookUp();
    Click();
    Vendor* store = vendor.Get();
    if (store != nullptr && store->myPlayerData && newTeam) {
        if (Kelm::Campaign* campaign = Kelm::Campaign::Instance())
            campaign->SetTeam(*newTeam);
        store->SavePlayerData(true);
    }
    if (GameUI* start = startUI.Get())
        start->ShowMenu("MyTeam");
}

TAVRIN_REGISTER_COMPONENT(UIDashboard);

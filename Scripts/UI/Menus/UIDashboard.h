#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace Kelm {
class Team;
}
class GameUI;
class UITeamMenu;
class Vendor;
class World;

// The screen shown after login (menu "Dashboard"): the way into the career, online play, a
// quick race, the races and team tables and the account screens. It also holds the handlers
// of the new-team wizard ("CampaignStart"), which builds a player's first team step by step in
// the team editor and moves to the next step page whenever the editor saves.
class UIDashboard : public Engine::Component {
    TAVRIN_COMPONENT(UIDashboard, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIDashboard>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIDashboard& screen);
    static UIDashboard* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "Dashboard";
    static constexpr const char* WizardMenu = "CampaignStart";
    static constexpr const char* StepsPath = "CampaignStart/Panel/Steps";
    static constexpr const char* OfflineLabelPath = "Panel/OfflineLabel";
    static constexpr const char* ConnectingText = "Connecting";
    static constexpr float ConnectDelay = 2.0f;
    // Shown when there is no online hub to connect through.
    static constexpr const char* OnlineUnavailableText = "Online play is not available.";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> startCampaignUI;
    Engine::Handle<UITeamMenu> uiTeamMenu;
    Engine::Handle<Engine::CanvasGroup> offlineLabelCg;
    // The team the wizard builds, set by its first step.
    std::shared_ptr<Kelm::Team> newTeam;

    void OnShowMenuDashboard();
    void SelectCampaign();
    void SelectMultiplayer();
    void SelectMultiplayerInstant();

    void StartNewTeamCampaignTap();
    void Step_HireStaff();
    void Step_SignRiders();
    void Step_DesignKit();
    void Step_DesignKitFinal();
    void Step_Finish();

protected:
    void Awake() override;

private:
    void LookUp();
    void Click() const;
    Engine::Routine ConnectAfterDelay();
    // Reopens the team editor on the new team with only `open` usable (`hidden` tabs are made
    // invisible as well), opens the tab, shows the tip and sets the step that follows a save.
    bool OpenStep(const std::vector<const char*>& locked, bool hideLocked, const char* tab,
                  const char* tip, const char* nextStep);
    void ShowStepPage(const std::string& step);
    void SetTabButton(const char* path, bool visible, bool interactable) const;

    static inline Engine::Handle<UIDashboard> instance;
};

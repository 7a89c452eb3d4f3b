#pragma once

#include <memory>
#include <string>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "engine/Engine.h"

class UISignRiderMenu;
class UITerminateContractMenu;

// The team editor of the menu "Team". So far only what the roster, signing and termination
// screens reach through it: the team being edited and the hand-offs between those screens.
// The editor's tabs, saving and deleting come with the team screens.
class UITeamMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITeamMenu, Engine::Component)
public:
    static UITeamMenu* Instance() { return instance.Get(); }

    // The record being edited: a live record of the store, not a copy.
    std::shared_ptr<Kelm::Team> team;
    // least interface until the screen lands
    // The start-interface menu shown after saving a team that already existed.
    std::string returnMenu;
    void ShowTeam(std::shared_ptr<Kelm::Team> shown, const std::string& returnTo, bool tutorial);
    // The start interface's "SignRider" and "TerminateContract" screens, found at first use.
    Engine::Handle<UISignRiderMenu> uiSignRiderMenu;
    Engine::Handle<UITerminateContractMenu> uiTerminateContractMenu;
    bool IsTutorial() const { return isTutorial; }
    void SetTutorial(bool tutorial) { isTutorial = tutorial; }

    // Prepares the roster screen's two tables for the team and shows it.
    void EditTeamRoster();
    // Open the signing and termination screens for a rider of the roster screen.
    void ShowSignRiderFromRoster(const std::shared_ptr<Kelm::Rider>& rider);
    void ShowTerminateRiderFromRoster(const std::shared_ptr<Kelm::Rider>& rider);
    // Redraw the editor's own tabs and money label; nothing to redraw until those tabs exist.
    void Refresh() {}
    void UpdateKredosLabel() {}

    // The roster screen ("Roster" of the start interface) and its two tables: the riders to
    // sign ("Panel/Riders") and the team's roster ("Panel/Roster"); found when first needed.
    Engine::Handle<UIRidersMenu> uiRidersMenuRosterLeft;
    Engine::Handle<UIRidersMenu> uiRidersMenuRosterRight;
    Engine::Handle<Engine::GameObject> rosterMenu;
    // Shows the reminder to save the team ("Panel/TipSave").
    void ShowSaveTip();

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    bool isTutorial = false;
    static inline Engine::Handle<UITeamMenu> instance;
};

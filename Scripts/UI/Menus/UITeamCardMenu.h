#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class UIRidersMenu;
class UITeamMenu;
class Vendor;
class World;

// The read-only card of one team on the menu "TeamCard": identity, ranking, staff score,
// season placing, country and roster, with an edit button for teams the player may edit.
class UITeamCardMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITeamCardMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITeamCardMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITeamCardMenu& screen);

    static constexpr const char* RosterPath = "Panel/Roster";
    static constexpr const char* EditPath = "Panel/ButtonEdit";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIRidersMenu> rosterMenu;
    Engine::Handle<UITeamMenu> uiTeamMenu;
    std::shared_ptr<Kelm::Team> team;
    // Handed on to the team editor as the menu it returns to after saving.
    std::string fromMenu;

    void ShowTeam(std::shared_ptr<Kelm::Team> shown, const std::string& returnTo);
    void OnShowMenuTeamCard();
    void EditTeamTap();
    // Back to the menu the card came from, else to the one shown before it.
    void CloseTap();

    // A normalized staff score as a whole percentage, rounded down.
    static std::string StaffScoreText(float score);

protected:
    void Awake() override;

private:
    void LookUp();
};

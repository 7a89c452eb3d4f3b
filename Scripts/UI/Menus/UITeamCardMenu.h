#pragma once

#include <memory>
#include <string>

#include "Scripts/Content/Team.h"
#include "engine/Engine.h"

// The read-only team card of the menu "TeamCard". So far ShowTeam keeps the team and the menu
// to return to and shows the menu; the card's contents come with the team screens.
class UITeamCardMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITeamCardMenu, Engine::Component)
public:
    std::shared_ptr<Kelm::Team> team;
    std::string fromMenu;

    void ShowTeam(std::shared_ptr<Kelm::Team> shown, const std::string& returnTo);
};

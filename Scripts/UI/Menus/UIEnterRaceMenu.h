#pragma once

#include <memory>

#include "Scripts/Content/Race.h"
#include "engine/Engine.h"

// The start-list screen of the menu "EnterRace". So far it holds the race whose entrants are
// chosen, set by UIService::ShowEnterRaceMenu before the menu shows.
class UIEnterRaceMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIEnterRaceMenu, Engine::Component)
public:
    std::shared_ptr<Kelm::Race> race;
};

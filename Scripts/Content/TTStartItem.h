#pragma once

#include <memory>
#include <string>

#include "Scripts/Content/Country.h"
#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"

namespace Kelm {

class Team;

enum class TTStartType {
    Player = 0,
    Team = 1,
};

// One row of a time trial's start sheet; built by the start-sheet screen, never stored.
struct TTStartItem {
    int raceNumber = 0;
    Kelm::Country country;
    std::string name;
    TTStartType type = TTStartType::Player;
};

// A rider's start: the rider object of the ride.
struct TTStartPlayer : TTStartItem {
    Engine::Handle<Engine::GameObject> player;
};

// A team's start in a team time trial.
struct TTStartTeam : TTStartItem {
    std::shared_ptr<Kelm::Team> team;
};

}  // namespace Kelm

#pragma once

#include <memory>

#include "engine/Engine.h"

namespace Kelm {
class Team;
}
class GameUI;
class Vendor;
class World;

// The collaborators every screen of the start interface keeps: the store, the world, the
// start interface's container and the global one. Each handle is filled once it can be.
class StartScreenLinks {
public:
    static void Fill(Engine::Handle<Vendor>& vendor, Engine::Handle<World>* world,
                     Engine::Handle<GameUI>& startUI, Engine::Handle<GameUI>& ui);

    // The career team, or none. Screens that work on it refuse to open without one: a notice
    // on the global container and the start interface back on the menu it showed before, rather
    // than a screen that fails later on a missing team.
    static std::shared_ptr<Kelm::Team> CareerTeamOrRefuse(GameUI* startUI, GameUI* ui);

    static constexpr const char* NoCareerTeamNotice =
        "This needs a career team. Start a career first.";
};

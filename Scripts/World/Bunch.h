#pragma once

#include <vector>

#include "engine/Engine.h"

class Player;

namespace Kelm {

// STAND-IN for a group of riders riding together, as far as the session's queries read it:
// its riders from the front. The session worker fills it in once it exists.
struct Bunch {
    std::vector<Engine::Handle<Player>> players;
};

}  // namespace Kelm

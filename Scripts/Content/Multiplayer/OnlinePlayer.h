#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Kit.h"

namespace Kelm {

class Rider;

// STAND-IN for the player's online profile, exchanged with the game server: only what the
// in-game store and the podium read. The online work fills it from the server's messages.
struct OnlinePlayer {
    int kredos = 0;                      // the online balance
    std::vector<std::string> inventory;  // kit item ids owned online
    int rank = 1;                        // 1..100, from the profile's experience points
    std::shared_ptr<Rider> rider;        // the player's online rider
    Kit kit, ttKit;                      // the road and time-trial kits worn online

    int Rank() const { return rank; }
};

}  // namespace Kelm

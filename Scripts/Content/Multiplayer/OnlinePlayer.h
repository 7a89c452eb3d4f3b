#pragma once

#include <string>
#include <vector>

namespace Kelm {

// STAND-IN for the player's online profile, exchanged with the game server: only what the
// in-game store reads. The online work fills it from the server's messages.
struct OnlinePlayer {
    int kredos = 0;                      // the online balance
    std::vector<std::string> inventory;  // kit item ids owned online
    int rank = 1;                        // 1..100, from the profile's experience points

    int Rank() const { return rank; }
};

}  // namespace Kelm

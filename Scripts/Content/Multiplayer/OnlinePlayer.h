#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Kit.h"

namespace Kelm {

class Rider;

// STAND-IN for an online profile, exchanged with the game server: only what the in-game
// store, the podium, the riders list and the name tags read. The online work fills it from
// the server's messages.
struct OnlinePlayer {
    int id = 0;                          // the profile's id on the game server
    std::string clantag;                 // shown in brackets before the name; may be empty
    std::string categoryLetter;          // the rider category icon's name
    int position = 0;                    // place in an online race; 0 until the server says
    float ping = 0;                      // the link's round trip, seconds
    std::vector<int> friends;            // ids of the profile's friends
    int kredos = 0;                      // the online balance
    std::vector<std::string> inventory;  // kit item ids owned online
    int rank = 1;                        // 1..100, from the profile's experience points
    std::shared_ptr<Rider> rider;        // the player's online rider
    Kit kit, ttKit;                      // the road and time-trial kits worn online

    int Rank() const { return rank; }
    const std::string& CategoryLetter() const { return categoryLetter; }
};

}  // namespace Kelm

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/Kit.h"
#include "Scripts/Content/Multiplayer/RiderCategory.h"
#include "engine/Core/Handle.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"

class GameSpline;

namespace Kelm {

class Rider;

// The online profile of one user, exchanged with the servers as JSON. The signed-in player's
// own is the store's myOnlinePlayer; each online rider carries the one the server sent.
struct OnlinePlayer {
    static constexpr float RankGrowthRate = 100;
    static constexpr int MaxRank = 100;

    int id = 0;  // the user's id on the servers
    std::shared_ptr<Rider> rider;
    std::string bio;
    std::string clantag;  // shown in brackets before the name; may be empty
    std::vector<int> friends;
    int medalsGold = 0, medalsSilver = 0, medalsBronze = 0;
    RiderCategory category = RiderCategory::D;
    int xp = 0;
    int kredos = 0;                      // the online balance
    std::vector<std::string> inventory;  // kit item ids owned online
    Kit kit = Kit::DefaultKit();
    Kit ttKit = Kit::DefaultTTKit();
    float anaerobicThreshold = 0;
    std::string splineChecksum;  // the spline the rider rides on
    Discipline discipline = Discipline::Road;
    float tf = 0;                               // position along that spline, 0..1
    float speed = 0;                            // m/s
    std::optional<Engine::DateTime> startSlot;  // local start time in an event
    float ping = 0;                             // the link's delay as the game server reports it
    int power = 0, cadence = 0, bpm = 0;
    float roadOffset = 0;
    int position = 0;  // place in the session; 0 until the server says
    bool fwd = true;   // rides in the spline's own direction
    bool rolledOut = false;

    // The run-time spline the rider rides; never exchanged.
    Engine::Handle<GameSpline> Spline;

    // 1 .. 100, from the experience points.
    int Rank() const;
    // "P", "A", "B", "C" or "D".
    std::string CategoryLetter() const;
    static int XPRequiredForRank(int rank);
    // The rank the experience gives, without the cap of Rank().
    static int RankForXP(int xp);

    // A deep copy of every exchanged field (the run-time spline is not copied).
    OnlinePlayer Clone() const;

    static void Describe(Engine::JsonFields<OnlinePlayer>& f);
};

}  // namespace Kelm

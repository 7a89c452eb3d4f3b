#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/World/Session.h"

// Groups at the finish by the chain rule of road-race timing: finishers in time order, and
// a new group wherever a rider crosses more than `maxGap` seconds after the rider just ahead.
struct FinishGroups {
    std::vector<int> sizes;  // the winner's group first
    float spread = 0;        // first to last finisher
    float firstGap = -1;     // winner to the head of the second group; -1 with one group
};
FinishGroups GroupFinishers(std::vector<float> times, float maxGap = 1.0f);

// The riders up the road of the race's largest bunch (the peloton), and how far it rides
// behind the front; nothing when the largest bunch leads. Of equal bunches the front one is
// the peloton.
struct BreakAway {
    float gap = 0;  // seconds
    int riders = 0;
};
BreakAway BreakAhead(const Kelm::Session::BunchList& bunches);

// What one race came to, as the tactics report reads it.
struct RaceSummary {
    std::uint64_t seed = 0;
    std::string race;
    int riders = 0;
    int finishers = 0;
    std::string winner;      // "" when nobody finished
    std::string winnerType;  // the winner's discipline type
    std::string winnerTeam;
    FinishGroups groups;
    int attacks = 0;         // attacks started more than a kilometre from the line
    int finaleAttacks = 0;   // attacks and sprints started in the last kilometre
    int attackers = 0;       // riders who attacked at all
    BreakAway biggestBreak;  // the largest gap a break took on the peloton
    // Riders of the field by discipline type, in the type's order.
    std::array<int, 6> fieldTypes{};
};

// One line of key=value pairs after "summary:"; texts are quoted, times in seconds.
std::string FormatSummary(const RaceSummary& summary);

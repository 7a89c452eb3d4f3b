#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "RaceSummary.h"

class Player;

// Follows a race frame by frame from the riders' own state, the way a commentator would:
// every attack as it starts (a rider's tactics going into their attacking state), every
// rider crossing the line, and the biggest gap a break takes on the peloton in the bunches
// the session publishes. Riders who finished may leave the road long before the race ends,
// so what they did is kept here as it happens.
class RaceWatch {
public:
    // Attacks started closer to the line than this count as the finale.
    static constexpr float FinaleMeters = 1000;

    void Frame(const Kelm::Session& session);

    int attacks = 0;
    int finaleAttacks = 0;
    BreakAway biggestBreak;
    int Attackers() const { return static_cast<int>(attackers.size()); }
    // Rider ids of those who crossed the line.
    const std::set<std::string>& Finished() const { return finished; }

private:
    std::unordered_map<const Player*, bool> attacking;
    std::set<std::string> attackers;
    std::set<std::string> finished;
    std::shared_ptr<const Kelm::Session::BunchList> lastBunches;
};

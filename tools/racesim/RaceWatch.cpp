/*
 * Samples the riders and the published bunches once per call and adds what changed to running
 * totals. Attacks are found by comparing each rider's state with the previous call, so Frame has
 * to run every frame or a short attack can be missed. One watch serves one race, since nothing
 * here resets the totals.
 */
#include "RaceWatch.h"

#include "Scripts/Content/Rider.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"

void RaceWatch::Frame(const Kelm::Session& session) {
    for (const Engine::Handle<Player>& handle : session.players) {
        const Player* player = handle.Get();
        const RiderAI* ai = player != nullptr ? player->riderAI.Get() : nullptr;
        if (ai == nullptr || !player->rider)
            continue;
        if (ai->finished)
            finished.insert(player->rider->id);
        // A rider seen for the first time starts as false, so one already attacking then is
        // counted.
        bool& was = attacking[player];
        if (ai->Attacking && !was && !ai->finished) {
            // Without a controller the distance becomes FinaleMeters, which fails the test below
            // and counts as an ordinary attack; so does a negative distance.
            const RiderController* c = player->riderController.Get();
            // The controller keeps its distance to the line in world units.
            const float toFinish = c != nullptr
                                       ? c->_distanceFromFinish.load() * World::WorldMeterFactor
                                       : FinaleMeters;
            if (toFinish >= 0 && toFinish < FinaleMeters)
                ++finaleAttacks;
            else
                ++attacks;
            attackers.insert(player->rider->id);
        }
        was = ai->Attacking;
    }
    // The worker publishes a new list about once a second; each is looked at once.
    const std::shared_ptr<const Kelm::Session::BunchList> bunches = session.Bunches();
    // Comparing pointers is enough: `lastBunches` keeps the old list alive, so a new one cannot
    // have its address.
    if (!bunches || bunches == lastBunches)
        return;
    lastBunches = bunches;
    const BreakAway ahead = BreakAhead(*bunches);
    if (ahead.gap > biggestBreak.gap)
        biggestBreak = ahead;
}

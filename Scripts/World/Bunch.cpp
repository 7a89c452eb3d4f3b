/*
 * Answers questions about one group of riders: its distances, the rider to show for it, and who
 * belongs to it. The times and the poster rider come from the front rider's controller and from
 * the inputs published by the session, while the team lists are built from the players on first
 * request and then kept.
 */
#include "Scripts/World/Bunch.h"

#include <algorithm>

#include "Scripts/Content/Team.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

namespace Kelm {

void Bunch::UpdateTimes(const Session&) {
    if (players.empty())
        return;
    // Locking keeps the front rider and its controller alive while the fields are copied. If
    // either is gone, the earlier values stay.
    const std::shared_ptr<Player> front = players.front().Lock();
    const std::shared_ptr<RiderController> controller =
        front ? front->riderController.Lock() : nullptr;
    if (!controller)
        return;
    distanceFromStart = controller->_distanceFromStart;
    distanceFromFinish = controller->_distanceFromFinish;
    distanceFromFront = controller->_distanceFromFront;
    timeFromFinish = controller->_timeFromFinish;
    timeFromFront = controller->_timeFromFront;
}

Engine::Handle<Player> Bunch::GetPosterPlayer(const Session& session) const {
    const std::shared_ptr<const Session::WorkerInputs> inputs = session.PublishedWorkerInputs();
    if (!inputs)
        return {};
    // The classification is the outer loop, so rank beats road order: with a ranking of A, B and a
    // bunch riding B, A, the result is A.
    for (const std::string& riderId : inputs->previousStageGC) {
        for (const Engine::Handle<Player>& player : players) {
            const Session::WorkerRider* entry = inputs->Find(player);
            if (entry != nullptr && entry->riderId == riderId)
                return player;
        }
    }
    // Strictly above the best so far: the first of equally paid riders wins.
    int best = 0;
    // With best starting at 0, a rider whose salary is 0 is never chosen.
    Engine::Handle<Player> poster;
    for (const Engine::Handle<Player>& player : players) {
        const Session::WorkerRider* entry = inputs->Find(player);
        if (entry != nullptr && entry->salaryValue > best) {
            best = entry->salaryValue;
            poster = player;
        }
    }
    return poster;
}

bool Bunch::Contains(const Engine::Handle<Player>& player) const {
    // An empty handle is never contained, so a session with no watched rider gives false.
    return player && std::find(players.begin(), players.end(), player) != players.end();
}

const std::vector<Engine::Handle<Player>>& Bunch::RidersOfTeam(const std::string& teamId) const {
    if (!teamsGrouped) {
        for (const Engine::Handle<Player>& handle : players) {
            const Player* player = handle.Get();
            // Riders who are gone or have no team are left out of every list.
            if (player != nullptr && player->team)
                teams[player->team->id].push_back(handle);
        }
        teamsGrouped = true;
    }
    // One shared empty list lets the method return a reference for an unknown team without adding
    // an entry to the map.
    static const std::vector<Engine::Handle<Player>> none;
    const auto found = teams.find(teamId);
    return found == teams.end() ? none : found->second;
}

bool Bunch::ContainsActivePlayer() const {
    const World* world = World::Instance();
    return world != nullptr && world->session && Contains(world->session->ActivePlayer());
}

bool Bunch::ContainsMyPlayer() const {
    const World* world = World::Instance();
    return world != nullptr && world->session && Contains(world->session->myPlayer);
}

}  // namespace Kelm

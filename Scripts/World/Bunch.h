#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"

class Player;

namespace Kelm {

class Session;

// A group of riders riding together. The session worker builds a new set every second, fills
// each bunch completely and only then publishes it, so a bunch is never changed once the main
// thread can see it (except `weight`, which only the main thread touches).
struct Bunch {
    Bunch() = default;
    explicit Bunch(std::vector<Engine::Handle<Player>> riders) : players(std::move(riders)) {}

    // In course order, front rider first.
    std::vector<Engine::Handle<Player>> players;
    // The front rider's distances and times (as its controller last computed them); -1 until
    // the bunch's first time update.
    float distanceFromStart = -1;
    float distanceFromFinish = -1;
    float distanceFromFront = -1;
    float timeFromFinish = -1;
    float timeFromFront = -1;
    // Layout weight of the metrics panel, for its own use on the main thread.
    mutable float weight = 0;
    // The rider shown for the bunch; may be none.
    Engine::Handle<Player> posterPlayer;

    // Copies the distances and times of the front rider's controller.
    void UpdateTimes(const Session& session);
    // The first rider of the previous stage's general classification riding in the bunch,
    // else its best-paid rider; none when nobody is paid. Reads only what the session
    // published for its worker, so it is safe on the worker thread.
    Engine::Handle<Player> GetPosterPlayer(const Session& session) const;
    // Main thread: whether the current session's watched rider (own rider) rides here.
    bool ContainsActivePlayer() const;
    bool ContainsMyPlayer() const;
    bool Contains(const Engine::Handle<Player>& player) const;
    // Main thread: the bunch's riders of the team with this id, in bunch order, as they rode
    // when first asked. Grouped once per bunch, so a rider's look for his team-mates costs his
    // team's size rather than the bunch's.
    const std::vector<Engine::Handle<Player>>& RidersOfTeam(const std::string& teamId) const;

private:
    // Filled on the first RidersOfTeam, by the main thread only (the worker never reads it).
    mutable std::unordered_map<std::string, std::vector<Engine::Handle<Player>>> teams;
    mutable bool teamsGrouped = false;
};

}  // namespace Kelm

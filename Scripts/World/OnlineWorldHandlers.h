#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Scripts/Content/RemoteSessionResult.h"
#include "Scripts/Online/GameMessages.h"

namespace Kelm {
struct OnlinePlayer;
}

// Where the online hub hands the game server's messages that move riders in the world: the
// room that starts a session, riders added and removed, their states, readings and splines,
// the objects and weather the server sets. Each call comes decoded, on the main thread, and
// only while the session it belongs to is open; `session` names that session so that work
// which waits (a rider waiting for its route) can tell when its session has ended. Without
// a world side every message is logged and dropped.
class OnlineWorldHandlers {
public:
    virtual ~OnlineWorldHandlers() = default;

    virtual void JoinRoom(const GameMessages::JoinRoom& room, std::uint64_t session);
    virtual void AddPlayer(std::shared_ptr<Kelm::OnlinePlayer> profile, std::uint64_t session);
    virtual void RemovePlayer(int playerId);
    virtual void RiderState(const GameMessages::RiderState& state);
    virtual void Reading(const GameMessages::ReadingRelayed& reading);
    virtual void PlayerSplineUpdate(const GameMessages::PlayerSplineUpdate& update,
                                    std::uint64_t session);
    // A spline the server sent, as it came: the world side checks it before it stores it.
    virtual void SplineData(const GameMessages::SplineData& data);
    virtual void Transform(const GameMessages::Transform& transform);
    virtual void WeatherConditions(const GameMessages::WeatherConditions& weather);
    virtual void Rollout(int playerId);
    virtual void StartRamp();
    virtual void PlayersTotal(std::int64_t total);
    // A finishing row of the session (the event's own list already has it).
    virtual void SessionResult(const Kelm::RemoteSessionResult& row, int playerId);

protected:
    static void Dropped(const char* message);
};

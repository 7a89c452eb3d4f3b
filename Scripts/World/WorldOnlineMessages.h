#pragma once

#include <memory>

#include "Scripts/World/World.h"

namespace GameMessages {
struct JoinRoom;
struct PlayerSplineUpdate;
struct ReadingRelayed;
struct RiderState;
struct SplineData;
struct Transform;
struct WeatherConditions;
}  // namespace GameMessages
namespace Kelm {
struct FreeRideMeta;
struct OnlineEvent;
struct OnlinePlayer;
class RemoteSessionResult;
}  // namespace Kelm

// What the game server's messages that move riders do to the ride, each from its decoded
// payload: the online hub's handlers hand them over once they have read them. A message for
// a rider that is not in the session changes nothing.
class WorldOnlineMessages {
public:
    explicit WorldOnlineMessages(World& world) : world(world) {}

    // Starts the online ride the room is for: the event's race or group ride, or the free
    // ride with the player's choices. An unknown session type starts nothing (false).
    bool JoinRoom(const GameMessages::JoinRoom& room,
                  const std::shared_ptr<Kelm::OnlineEvent>& onlineEvent,
                  const Kelm::FreeRideMeta& freeRide);
    // A player joins: its rider once the session's route spline exists. Nothing without a
    // session.
    void AddPlayer(std::shared_ptr<Kelm::OnlinePlayer> profile);
    void RemovePlayer(int playerId);
    void RiderState(const GameMessages::RiderState& state);
    void Reading(const GameMessages::ReadingRelayed& reading);
    void PlayerSplineUpdate(const GameMessages::PlayerSplineUpdate& update);
    World::ReceivedSpline SplineData(const GameMessages::SplineData& data);
    void Transform(const GameMessages::Transform& transform);
    // The rider has rolled out: it rides from now.
    void Rollout(int playerId);
    void WeatherConditions(const GameMessages::WeatherConditions& conditions);
    void StartRamp();
    void PlayersTotal(int total);
    // A finishing row the server sent joins the session's results, with the rider's object
    // and a copy of its online profile when the rider is in the ride (the podium dresses
    // riders from it); a row of a rider not here is kept by its names alone.
    void SessionResult(const Kelm::RemoteSessionResult& row, int playerId);

private:
    World& world;
};

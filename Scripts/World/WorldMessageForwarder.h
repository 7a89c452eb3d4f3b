/*
 * Adapts the online hub's handler interface to the world: the hub's side calls it through
 * OnlineWorldHandlers, and it finds its target again for each message. Its only state is a handle
 * to the hub, read when a room is joined. The session argument that some handlers take is not used
 * by this class.
 */
#pragma once

#include "Scripts/World/OnlineWorldHandlers.h"
#include "engine/Engine.h"

// The forward declaration is enough for the handle member; the source file includes the full type
// because it reads the hub's fields.
class GameServerClientUtility;

// The online hub's world side: each rider-moving message goes to the running world, applied
// by WorldOnlineMessages. With no world the message is logged and dropped.
class WorldMessageForwarder final : public OnlineWorldHandlers {
public:
    explicit WorldMessageForwarder(Engine::Handle<GameServerClientUtility> hub)
        : hub(std::move(hub)) {}

    void JoinRoom(const GameMessages::JoinRoom& room, std::uint64_t session) override;
    void AddPlayer(std::shared_ptr<Kelm::OnlinePlayer> profile, std::uint64_t session) override;
    void RemovePlayer(int playerId) override;
    void RiderState(const GameMessages::RiderState& state) override;
    void Reading(const GameMessages::ReadingRelayed& reading) override;
    void PlayerSplineUpdate(const GameMessages::PlayerSplineUpdate& update,
                            std::uint64_t session) override;
    void SplineData(const GameMessages::SplineData& data) override;
    void Transform(const GameMessages::Transform& transform) override;
    void WeatherConditions(const GameMessages::WeatherConditions& weather) override;
    void Rollout(int playerId) override;
    void StartRamp() override;
    void PlayersTotal(std::int64_t total) override;
    void SessionResult(const Kelm::RemoteSessionResult& row, int playerId) override;

private:
    // JoinRoom tests the result of Get for null before it reads the hub through this handle.
    Engine::Handle<GameServerClientUtility> hub;
};

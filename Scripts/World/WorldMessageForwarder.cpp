/*
 * Hands decoded online messages to the world that is running when each one arrives. Every handler
 * asks the Messages helper for a WorldOnlineMessages, which looks the world up anew, and makes the
 * matching call on it if there is one. Nothing about the world is kept between messages, so a
 * world that is replaced needs no registering here. Joining a room also reads the hub, which
 * supplies the joined event and the free ride choices.
 */
#include "Scripts/World/WorldMessageForwarder.h"

#include <algorithm>
#include <limits>

#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/World.h"
#include "Scripts/World/WorldOnlineMessages.h"

namespace {

// The messages of the running world; none (the message logged) without one.
std::optional<WorldOnlineMessages> Messages(const char* message) {
    World* world = World::Instance();
    if (world == nullptr) {
        Engine::Log::Warning("No world for the online message {}: dropped", message);
        return std::nullopt;
    }
    // The returned object holds a reference to the world, so it is used within one handler call
    // and not stored.
    return WorldOnlineMessages(*world);
}

}  // namespace

void WorldMessageForwarder::JoinRoom(const GameMessages::JoinRoom& room, std::uint64_t) {
    // Messages runs first, in the if's initializer, so a missing world is logged even when the hub
    // is gone as well. In a free ride the event is passed as null, so an event still held by the
    // hub has no part in the start.
    const GameServerClientUtility* owner = hub.Get();
    if (auto messages = Messages("JoinRoom"); messages && owner != nullptr)
        messages->JoinRoom(room, owner->InFreeRide ? nullptr : owner->MyOnlineEvent,
                           owner->FreeRide);
}

void WorldMessageForwarder::AddPlayer(std::shared_ptr<Kelm::OnlinePlayer> profile, std::uint64_t) {
    if (auto messages = Messages("AddPlayer"))
        messages->AddPlayer(std::move(profile));
}

void WorldMessageForwarder::RemovePlayer(int playerId) {
    if (auto messages = Messages("RemovePlayer"))
        messages->RemovePlayer(playerId);
}

void WorldMessageForwarder::RiderState(const GameMessages::RiderState& state) {
    if (auto messages = Messages("RiderState"))
        messages->RiderState(state);
}

void WorldMessageForwarder::Reading(const GameMessages::ReadingRelayed& reading) {
    if (auto messages = Messages("Reading"))
        messages->Reading(reading);
}

void WorldMessageForwarder::PlayerSplineUpdate(const GameMessages::PlayerSplineUpdate& update,
                                               std::uint64_t) {
    if (auto messages = Messages("PlayerSplineUpdate"))
        messages->PlayerSplineUpdate(update);
}

// The outcome returned for the spline is not passed on; bad data is logged where it is found, in
// World::ReceiveSplineData.
void WorldMessageForwarder::SplineData(const GameMessages::SplineData& data) {
    if (auto messages = Messages("SplineData"))
        messages->SplineData(data);
}

void WorldMessageForwarder::Transform(const GameMessages::Transform& transform) {
    if (auto messages = Messages("Transform"))
        messages->Transform(transform);
}

void WorldMessageForwarder::WeatherConditions(const GameMessages::WeatherConditions& weather) {
    if (auto messages = Messages("WeatherConditions"))
        messages->WeatherConditions(weather);
}

void WorldMessageForwarder::Rollout(int playerId) {
    if (auto messages = Messages("Rollout"))
        messages->Rollout(playerId);
}

void WorldMessageForwarder::StartRamp() {
    if (auto messages = Messages("StartRamp"))
        messages->StartRamp();
}

// With a 32-bit int a total of 3000000000 arrives as 2147483647 and a total of 12 unchanged; a
// plain cast could make the first one negative.
void WorldMessageForwarder::PlayersTotal(std::int64_t total) {
    // The session counts in int; a count past it is held at the largest.
    if (auto messages = Messages("PlayersTotal"))
        messages->PlayersTotal(
            static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max())));
}

void WorldMessageForwarder::SessionResult(const Kelm::RemoteSessionResult& row, int playerId) {
    if (auto messages = Messages("SessionResult"))
        messages->SessionResult(row, playerId);
}

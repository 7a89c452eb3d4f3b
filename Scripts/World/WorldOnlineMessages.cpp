/*
 * Applies the game server's decoded messages to the world: it starts the ride for a room, adds and
 * removes riders, and updates their motion, readings, splines and weather. The object holds only a
 * reference to the world; riders, results and counts live in the world's session. Messages about
 * one rider look it up by player id and stop when it is not found. Apart from joining a room, the
 * messages change nothing in the ride while the world has no session.
 */
#include "Scripts/World/WorldOnlineMessages.h"

#include <stdexcept>

#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Multiplayer/RiderCategory.h"
#include "Scripts/Content/RemoteSessionResult.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameMessages.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemoteMetrics.h"
#include "Scripts/World/RemotePlayer.h"

namespace {

// The weather arrives as a plain number, and one outside the range from 0 to Snow becomes Clear
// instead of being cast to a value the enum does not name. Both -1 and Snow plus one give Clear. A
// weather placed after Snow in the enum would need this bound raised.
Kelm::Weather WeatherOf(int value) {
    return value >= 0 && value <= static_cast<int>(Kelm::Weather::Snow)
               ? static_cast<Kelm::Weather>(value)
               : Kelm::Weather::Clear;
}

}  // namespace

// The session type decides which start method of the world is called. Only a free ride can start
// without an event. True means that the start method returned something other than null.
bool WorldOnlineMessages::JoinRoom(const GameMessages::JoinRoom& room,
                                   const std::shared_ptr<Kelm::OnlineEvent>& onlineEvent,
                                   const Kelm::FreeRideMeta& freeRide) {
    Kelm::OnlineSessionType type{};
    try {
        // An unknown name makes ParseEnum throw; the catch turns that into false, so a type this
        // client does not know does not escape the handler as an exception.
        type = Vendor::ParseEnum<Kelm::OnlineSessionType>(room.sessionType);
    } catch (const std::invalid_argument&) {
        Engine::Log::Warning("Unknown online session type {}", room.sessionType);
        return false;
    }
    const Vendor* store = Vendor::Instance();
    if (store == nullptr)
        return false;
    const auto timeOfDay = static_cast<float>(room.timeOfDay);
    const Kelm::Weather weather = WeatherOf(room.weather);
    if (type == Kelm::OnlineSessionType::FreeRide)
        return world.StartFreeRide(freeRide.Workout, freeRide.Map(*store), freeRide.Route(*store),
                                   freeRide.Discpline, timeOfDay, weather) != nullptr;
    if (!onlineEvent) {
        Engine::Log::Warning("No online event joined for the room of {}", room.mapId);
        return false;
    }
    if (type == Kelm::OnlineSessionType::Race)
        return world.StartOnlineRacing(std::make_shared<Kelm::Race>(onlineEvent->Race()), timeOfDay,
                                       weather, onlineEvent->runinLength) != nullptr;
    // Free rides and races have returned by now, so each remaining type starts as an online ride.
    // The map comes from the room, while the route, run-in and discipline come from the event.
    std::shared_ptr<Kelm::Map> map = store->maps.Get(room.mapId);
    return world.StartOnlineRide(nullptr, map, onlineEvent->Route(*store), onlineEvent->runinLength,
                                 onlineEvent->Discipline(), timeOfDay, weather) != nullptr;
}

void WorldOnlineMessages::AddPlayer(std::shared_ptr<Kelm::OnlinePlayer> profile) {
    if (world.session)
        world.AddRemotePlayerWhenReady(std::move(profile));
}

void WorldOnlineMessages::RemovePlayer(int playerId) {
    Engine::Log::Info("Remove player: {}", playerId);
    world.RemoveRemotePlayer(playerId);
}

void WorldOnlineMessages::RiderState(const GameMessages::RiderState& state) {
    RemotePlayer* rider = world.GetRemotePlayerById(state.playerId).Get();
    if (rider == nullptr)
        return;
    RemotePlayer::ServerState s;
    s.ping = state.ping;
    s.speed = state.speed;
    // What the message calls position is the place along the spline that the rider code calls tf.
    s.tf = state.position;
    s.gradient = state.gradient;
    s.distance = state.distance;
    s.roadOffset = state.roadOffset;
    s.pedalMode = state.pedalMode;
    s.place = state.place;
    s.forward = state.forward;
    // A state that arrives late, after a newer one was applied, is dropped here so that it cannot
    // set the rider back.
    if (rider->OlderThanApplied(s))
        return;
    rider->ApplyServerState(s);
}

// Without the rider or its metrics component the reading is dropped silently. The fourth value is
// a fixed zero and not taken from the message.
void WorldOnlineMessages::Reading(const GameMessages::ReadingRelayed& reading) {
    RemotePlayer* rider = world.GetRemotePlayerById(reading.playerId).Get();
    RemoteMetrics* metrics = rider != nullptr ? rider->RemoteMetrics.Get() : nullptr;
    if (metrics != nullptr)
        metrics->Receive({reading.power, reading.cadence, reading.heartRate, 0.0f});
}

void WorldOnlineMessages::PlayerSplineUpdate(const GameMessages::PlayerSplineUpdate& update) {
    world.PutRemotePlayerOnSpline(update.playerId, update.checksum, update.position,
                                  update.forward);
}

World::ReceivedSpline WorldOnlineMessages::SplineData(const GameMessages::SplineData& data) {
    return world.ReceiveSplineData(data.gzip, data.checksum);
}

void WorldOnlineMessages::Transform(const GameMessages::Transform& transform) {
    world.MoveObjectForServer(transform.objectName, {transform.x, transform.y, transform.z});
}

// The AI is reached through the rider's controller, and a missing link on the way ends the call
// without effect. The start time is this client's clock when the message is handled, not a time
// sent by the server.
void WorldOnlineMessages::Rollout(int playerId) {
    RemotePlayer* rider = world.GetRemotePlayerById(playerId).Get();
    RiderController* controller = rider != nullptr ? rider->riderController.Get() : nullptr;
    RiderAI* ai = controller != nullptr ? controller->riderAI.Get() : nullptr;
    if (ai == nullptr)
        return;
    ai->StartTime = Engine::Time::TimeSinceStart();
    ai->SetStartedRiding(true);
}

void WorldOnlineMessages::WeatherConditions(const GameMessages::WeatherConditions& conditions) {
    world.ApplyServerWeather(
        WeatherOf(conditions.weather), static_cast<float>(conditions.timeOfDay),
        static_cast<float>(conditions.windSpeed), static_cast<float>(conditions.windAngle));
}

// The message names no rider, so each one that arrives during a session adds one to the count.
void WorldOnlineMessages::StartRamp() {
    if (world.session)
        ++world.session->ridersStartedRamp;
}

void WorldOnlineMessages::SessionResult(const Kelm::RemoteSessionResult& row, int playerId) {
    if (!world.session)
        return;
    Kelm::SessionResult finisher(row);
    if (const Engine::Handle<RemotePlayer> rider = world.GetRemotePlayerById(playerId)) {
        if (rider->player)
            finisher.player = rider->player->gameObject->Self();
        // The copy is a separate object, so a later change to the live profile, such as the spline
        // and tf that AddRemoteSpline writes, does not replace those members in the result.
        if (rider->onlinePlayer)
            finisher.onlinePlayer =
                std::make_shared<Kelm::OnlinePlayer>(rider->onlinePlayer->Clone());
    }
    // Rows are kept in order of arrival, with no test for a row that is already there.
    world.session->results.push_back(std::move(finisher));
}

void WorldOnlineMessages::PlayersTotal(int total) {
    if (world.session)
        world.session->playersTotal = total;
}

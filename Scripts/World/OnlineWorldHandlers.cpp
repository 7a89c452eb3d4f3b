/*
 * Gives every online message a default body that only logs its name as a warning through Dropped,
 * so a world side overrides just the messages it handles. The payloads are left unread, and no
 * state is kept between calls.
 */
#include "Scripts/World/OnlineWorldHandlers.h"

#include "engine/Engine.h"

// The text goes straight into the log line, so each caller passes the name of its own message.
void OnlineWorldHandlers::Dropped(const char* message) {
    Engine::Log::Warning("No world side for the online message {}: dropped", message);
}

void OnlineWorldHandlers::JoinRoom(const GameMessages::JoinRoom&, std::uint64_t) {
    Dropped("JoinRoom");
}
// The shared pointer arrives by value and is released on return, so a dropped player is not kept
// alive from here.
void OnlineWorldHandlers::AddPlayer(std::shared_ptr<Kelm::OnlinePlayer>, std::uint64_t) {
    Dropped("AddPlayer");
}
void OnlineWorldHandlers::RemovePlayer(int) {
    Dropped("RemovePlayer");
}
void OnlineWorldHandlers::RiderState(const GameMessages::RiderState&) {
    Dropped("RiderState");
}
void OnlineWorldHandlers::Reading(const GameMessages::ReadingRelayed&) {
    Dropped("Reading");
}
void OnlineWorldHandlers::PlayerSplineUpdate(const GameMessages::PlayerSplineUpdate&,
                                             std::uint64_t) {
    Dropped("PlayerSplineUpdate");
}
void OnlineWorldHandlers::SplineData(const GameMessages::SplineData&) {
    Dropped("SplineData");
}
void OnlineWorldHandlers::Transform(const GameMessages::Transform&) {
    Dropped("Transform");
}
void OnlineWorldHandlers::WeatherConditions(const GameMessages::WeatherConditions&) {
    Dropped("WeatherConditions");
}
void OnlineWorldHandlers::Rollout(int) {
    Dropped("Rollout");
}
void OnlineWorldHandlers::StartRamp() {
    Dropped("StartRamp");
}
void OnlineWorldHandlers::PlayersTotal(std::int64_t) {
    Dropped("PlayersTotal");
}
void OnlineWorldHandlers::SessionResult(const Kelm::RemoteSessionResult&, int) {
    Dropped("SessionResult");
}

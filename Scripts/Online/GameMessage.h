#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The message types of the game-server protocol, as written in a frame's 2-byte type field.
enum class GameMessage : std::uint16_t {
    Login = 1,
    PlayerData = 2,
    SavePlayer = 3,
    Notice = 4,
    SavePlayerError = 5,
    Events = 6,
    EventEntries = 7,
    EnterEvent = 8,
    Purchase = 9,
    AddItem = 10,
    RemoveItem = 11,
    SetKredos = 12,
    JoinEvent = 13,
    JoinServer = 14,
    FreeRideMeta = 15,
    JoinRoom = 16,
    SplineData = 17,
    SplineMatch = 18,
    Sortie = 19,
    RemovePlayer = 20,
    AddPlayer = 21,
    RequestSpline = 22,
    UDPTicket = 23,
    Reading = 24,
    RiderState = 25,
    PlayerSplineUpdate = 26,
    Transform = 27,
    SessionResult = 28,
    StartSlot = 29,
    StartRamp = 30,
    EventFinished = 31,
    ChatMessage = 33,
    News = 34,
    Rollout = 35,
    Quit = 36,
    QuitStats = 37,
    JoinSpline = 38,
    JoinSplineQueue = 39,
    WeatherConditions = 40,
    Ping = 41,
    PlayersTotal = 42,
    LoadRemoteAssets = 43,
    Friends = 44,
    AddFriend = 45,
    RemoveFriend = 46,
    ThumbsUp = 47,
    TPRequest = 48,
    Ready = 49,
};

// The member name of a known type ("RiderState"); none for a number that names no type.
std::optional<std::string> GameMessageName(std::uint16_t type);
// A type name for the logs: the member name, or "unknown (<number>)".
std::string GameMessageLabel(std::uint16_t type);
// The types that travel as datagrams: the readings a client sends and the riders' states
// and relayed readings the game server streams. Anything else arriving by UDP is dropped.
bool TravelsByUdp(std::uint16_t type);

/*
 * Turns message type numbers into names by a constant table, and picks out the types that go by
 * UDP. The label function falls back to the number itself where the lookup finds no name.
 */
#include "Scripts/Online/GameMessage.h"

#include <array>
#include <string_view>

namespace {

// The index is the type number, so order matters; the empty texts at 0 and 32 hold the places of
// numbers the enum leaves out.
constexpr std::array<std::string_view, 50> Names = {
    "",
    "Login",
    "PlayerData",
    "SavePlayer",
    "Notice",
    "SavePlayerError",
    "Events",
    "EventEntries",
    "EnterEvent",
    "Purchase",
    "AddItem",
    "RemoveItem",
    "SetKredos",
    "JoinEvent",
    "JoinServer",
    "FreeRideMeta",
    "JoinRoom",
    "SplineData",
    "SplineMatch",
    "Sortie",
    "RemovePlayer",
    "AddPlayer",
    "RequestSpline",
    "UDPTicket",
    "Reading",
    "RiderState",
    "PlayerSplineUpdate",
    "Transform",
    "SessionResult",
    "StartSlot",
    "StartRamp",
    "EventFinished",
    "",
    "ChatMessage",
    "News",
    "Rollout",
    "Quit",
    "QuitStats",
    "JoinSpline",
    "JoinSplineQueue",
    "WeatherConditions",
    "Ping",
    "PlayersTotal",
    "LoadRemoteAssets",
    "Friends",
    "AddFriend",
    "RemoveFriend",
    "ThumbsUp",
    "TPRequest",
    "Ready",
};

}  // namespace

std::optional<std::string> GameMessageName(std::uint16_t type) {
    // The size test must come first, since it guards the indexing: 50 stops there, 32 at the empty
    // name.
    if (type >= Names.size() || Names[type].empty()) {
        return std::nullopt;
    }
    return std::string(Names[type]);
}

std::string GameMessageLabel(std::uint16_t type) {
    return GameMessageName(type).value_or("unknown (" + std::to_string(type) + ")");
}

bool TravelsByUdp(std::uint16_t type) {
    return type == static_cast<std::uint16_t>(GameMessage::Reading) ||
           type == static_cast<std::uint16_t>(GameMessage::RiderState);
}

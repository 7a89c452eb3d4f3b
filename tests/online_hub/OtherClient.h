#pragma once

#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameFrame.h"
#include "Scripts/Online/GameMessages.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/Routes/SplineMaker.h"
#include "engine/Engine.h"
#include "engine/Services/Json.h"
#include "peers/ServiceAccounts.h"
#include "support/FrameWait.h"

// A new account on the web service at `baseUrl`, logged in there: its user id and login key.
inline std::pair<int, std::string> Enrol(Engine::Runtime& game, const std::string& baseUrl,
                                         const std::string& email, const std::string& firstName) {
    return EnrolOnWebService(game, baseUrl, email, firstName);
}

// Another player's client outside the game: its own login and game connections, as a
// client speaks them, and the states the server streamed of its own rider.
struct OtherClient : GameServerListener {
    using Frames = std::function<bool(const std::function<bool()>&)>;

    int userId = 0;
    std::string email, key;
    std::shared_ptr<Kelm::Rider> rider;
    GameServerClient login{*this};
    GameServerClient game{*this};
    std::multimap<GameMessage, Bytes> fromLogin, fromGame;
    std::optional<GameMessages::RiderState> ownState;

    void HandleData(GameServerClient& connection, const GameFrame& frame) override {
        (&connection == &login ? fromLogin : fromGame).emplace(frame.Message(), frame.payload);
    }
    void HandleUDPData(GameServerClient&, const GameFrame& datagram) override {
        if (datagram.Message() != GameMessage::RiderState)
            return;
        const auto state = GameMessages::RiderState::Decode(datagram.payload);
        if (state.playerId == userId)
            ownState = state;
    }
    void HandleConnectionLost(GameServerClient&) override {}
    void Pump() {
        login.UpdateReadByFrame();
        game.UpdateReadByFrame();
    }
    // Puts its rider on the route of `spline` at its start, as a client does once the route is
    // matched.
    void JoinRouteOf(const GameSpline* spline) {
        const std::string route = Vendor::GetMD5checksum(SplineMaker::SplineToJSON(spline));
        game.SendGameMessage(GameMessage::JoinSpline,
                             GameMessages::JoinSpline{route, 0.0f, true}.Encode());
    }
    // A reading of `watts` when a quarter second has passed since the last, as a trainer's
    // client sends them.
    void Ride(int watts) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReading <= std::chrono::milliseconds(250))
            return;
        game.SendUDPGameMessage(GameMessage::Reading,
                                GameMessages::ReadingSent{watts, 90, 140, 0}.Encode());
        lastReading = now;
    }
    std::chrono::steady_clock::time_point lastReading;

    static const Bytes* Last(const std::multimap<GameMessage, Bytes>& from, GameMessage type) {
        const auto range = from.equal_range(type);
        return range.first == range.second ? nullptr : &std::prev(range.second)->second;
    }

    // Logs in, saves its rider, enters and joins the event and is in its room on the game
    // server, with its ticket. `frames` runs the frame loop (pumping this client) until the
    // condition holds.
    bool JoinEvent(int eventId, int loginPort, int gamePort, const Frames& frames) {
        namespace M = GameMessages;
        auto connect = [&](GameServerClient& connection, int port) {
            std::optional<bool> outcome;
            connection.Connect("127.0.0.1", port, [&](bool ok) { outcome = ok; });
            return frames([&] { return outcome.has_value(); }) && *outcome;
        };
        const Bytes loginPayload = M::Login{0.1, email, key, "device-2"}.Encode();
        if (!connect(login, loginPort))
            return false;
        login.SendGameMessage(GameMessage::Login, loginPayload);
        // The rider it rides on, as a client saves it before it rides online.
        Engine::JsonNode edit = Engine::JsonNode::object();
        edit["rider"] = Engine::Json::ToJson(*rider);
        login.SendGameMessage(GameMessage::SavePlayer, M::Json{Engine::Json::Dump(edit)}.Encode());
        login.SendGameMessage(GameMessage::EnterEvent, M::Id{eventId}.Encode());
        login.SendGameMessage(GameMessage::JoinEvent, M::Id{eventId}.Encode());
        if (!frames([&] { return Last(fromLogin, GameMessage::JoinEvent) != nullptr; }))
            return false;
        if (!connect(game, gamePort))
            return false;
        game.SendGameMessage(GameMessage::Login, loginPayload);
        game.SendGameMessage(GameMessage::JoinServer,
                             M::JoinServer{eventId, std::nullopt, 0}.Encode());
        if (!frames([&] { return Last(fromGame, GameMessage::UDPTicket) != nullptr; }))
            return false;
        game.SetUDPTicket(M::UdpTicket::Decode(*Last(fromGame, GameMessage::UDPTicket)).ticket);
        return true;
    }
};

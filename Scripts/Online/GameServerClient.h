#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Online/GameFrame.h"
#include "engine/Engine.h"
#include "engine/Net/FormEncoding.h"

namespace Engine {
class HttpRequest;
}
class GameServerClient;
class GameServerLink;

// Who takes what a game-server connection receives; every call comes on the main thread,
// from the connection's per-frame pump.
class GameServerListener {
public:
    virtual ~GameServerListener() = default;
    virtual void HandleData(GameServerClient& connection, const GameFrame& frame) = 0;
    virtual void HandleUDPData(GameServerClient& connection, const GameFrame& datagram) = 0;
    // The link ended without this side asking for it; told once per connect.
    virtual void HandleConnectionLost(GameServerClient& connection) = 0;
};

// The callback of every web request: success, the HTTP status (408 for a time-out) and the
// reply body.
using ReqDeligate = std::function<void(bool result, std::int64_t responseCode, std::string data)>;

// Form fields in the order they were added.
using WebForm = Engine::FormFields;

// One connection to one game server: a TCP stream and a UDP socket to the same host and
// port, each read by a thread of its own into an inbox that the main thread drains once per
// frame (UpdateReadByFrame). Handlers run after the inbox was taken out, with no lock held,
// so a handler may send, connect or disconnect. Every connect is a generation of its own: a
// reader of an earlier one can never report a lost link for a later one.
//
// It also carries the web requests to the web service. Each call returns a routine that the caller
// runs on one of its components: it sends the request, looks at it once per frame and calls back
// exactly once, with the reply or with the time-out counted on the game clock. Destroying the
// component abandons the request without a callback.
class GameServerClient {
public:
    // Told the received and the announced byte counts while a reply comes in (the count
    // announced is 0 while unknown).
    using ProgressDelegate = std::function<void(std::uint64_t received, std::uint64_t expected)>;

    // The reply that the time-out reports, and the status it carries.
    static constexpr std::int64_t TimeoutStatus = 408;
    static constexpr const char* TimeoutText = "Request Timed Out";

    static constexpr double ConnectTimeoutSeconds = 10;

    explicit GameServerClient(GameServerListener& listener);
    ~GameServerClient();
    GameServerClient(const GameServerClient&) = delete;
    GameServerClient& operator=(const GameServerClient&) = delete;

    // Closes any earlier link and connects; the callback runs once, from a later pump, with
    // the outcome (false after the time-out or an error, both logged).
    void Connect(const std::string& host, int port, std::function<void(bool)> callback,
                 double timeoutSeconds = ConnectTimeoutSeconds);
    // Closes both sockets and stops both readers; no lost-link report follows.
    void Disconnect();
    // One frame, written whole and in call order; nothing before a connect succeeded.
    void SendGameMessage(GameMessage type, std::span<const std::uint8_t> payload);
    // One datagram behind the UDP ticket; without a ticket nothing is sent.
    void SendUDPGameMessage(GameMessage type, std::span<const std::uint8_t> payload);
    // The ticket the game server handed out; never logged.
    void SetUDPTicket(std::string ticket) { udpTicket = std::move(ticket); }
    // The per-frame pump: the connect's outcome, then the TCP and UDP inboxes, then a lost
    // link of this connect, if any.
    void UpdateReadByFrame();

    bool Connected() const;
    bool DisconnectedByChoice() const { return disconnectedByChoice; }
    std::uint64_t Generation() const { return generation; }

    static Engine::Routine PostURL(std::string url, WebForm form, ReqDeligate callback,
                                   float timeout, ProgressDelegate progress = {});
    static Engine::Routine GetURL(std::string url, ReqDeligate callback, float timeout);

private:
    using InboxHandler = void (GameServerListener::*)(GameServerClient&, const GameFrame&);
    void ReportConnect();
    // Hands each message to the listener; false once a handler replaced or closed the link.
    bool HandleInbox(const std::vector<GameFrame>& inbox, InboxHandler handler,
                     std::uint64_t current);

    GameServerListener& listener;
    std::unique_ptr<GameServerLink> link;
    std::uint64_t generation = 0;
    std::function<void(bool)> connectCallback;
    std::string udpTicket;
    bool disconnectedByChoice = false;

    static Engine::Routine Run(const char* method, std::shared_ptr<Engine::HttpRequest> request,
                               ReqDeligate callback, float timeout, ProgressDelegate progress);
};

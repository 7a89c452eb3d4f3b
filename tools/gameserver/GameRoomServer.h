#pragma once

#include <array>
#include <asio.hpp>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "tools/gameserver/Accounts.h"
#include "tools/gameserver/Room.h"
#include "tools/gameserver/ServerSetup.h"
#include "tools/gameserver/TickCadence.h"

namespace GameServer {

// The game server: a TCP port for each client's session traffic and a UDP socket on the same
// port number for readings in and riders' states out. A datagram counts only when its ticket
// is one this server handed out and it comes from the address of that ticket's TCP client;
// only readings are taken by UDP.
class GameRoomServer {
public:
    // Riders' states go out this many times a second, as often as readings come in.
    static constexpr double TickSeconds = 0.25;

    GameRoomServer(ServerSetup& setup, const asio::ip::tcp::endpoint& where);
    int Port() const { return acceptor.local_endpoint().port(); }
    void Stop();

private:
    void Accept();
    void Handle(PeerConnection& peer, const GameFrame& frame);
    void Closed(PeerConnection& peer);
    void JoinServer(PeerConnection& peer, const GameMessages::JoinServer& join);
    void Quit(PeerConnection& peer);
    void Receive();
    void Datagram(std::span<const std::uint8_t> bytes);
    void Tick();
    void SendDatagram(const asio::ip::udp::endpoint& to, const Bytes& bytes);
    std::string NewTicket();
    Room* RoomOf(const PeerConnection& peer);
    // An event's finish and lines on its route, or on the shortened course of the set-up.
    EventClassification ClassificationFor(const RouteProfile& route) const;

    ServerSetup& setup;
    asio::ip::tcp::acceptor acceptor;
    asio::ip::udp::socket udp;
    asio::steady_timer ticker;
    TickCadence cadence;
    Accounts accounts;
    RiderMotion motion;
    std::map<int, std::unique_ptr<Room>> rooms;  // by event id; 0 is the free ride
    std::map<int, int> roomOf;                   // connection id to room
    std::map<std::string, int> tickets;          // ticket to connection id
    std::map<std::string, GameMessages::SplineData> knownSplines;
    std::array<std::uint8_t, 2048> datagram{};
    asio::ip::udp::endpoint sender;
    std::mt19937 random{std::random_device{}()};
    int nextId = 1;
    // Datagrams sent and refused by the socket, logged when the server stops.
    long long datagramsSent = 0;
    long long datagramsFailed = 0;
    asio::error_code lastSendError;
    bool stopped = false;
};

}  // namespace GameServer

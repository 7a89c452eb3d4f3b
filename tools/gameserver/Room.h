#pragma once

#include <asio.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Online/GameMessages.h"
#include "tools/gameserver/EventClassification.h"
#include "tools/gameserver/PeerConnection.h"
#include "tools/gameserver/RiderMotion.h"
#include "tools/gameserver/RouteProfile.h"

namespace GameServer {

// One session of the game server, run authoritatively: riders join and leave, their
// readings come in by UDP, and each tick the server moves every rider by the game's speed
// model and streams every rider's state to every rider by UDP. Everything else goes by TCP.
class Room {
public:
    using SendDatagram = std::function<void(const asio::ip::udp::endpoint&, const Bytes&)>;

    struct Rider {
        std::shared_ptr<PeerConnection> peer;
        Kelm::OnlinePlayer profile;
        std::string ticket;
        std::optional<asio::ip::udp::endpoint> udp;
        GameMessages::ReadingSent reading;
        bool freshReading = false;  // a reading came in since the last tick relayed one
        RiderSpeedModel::Terms terms;
        float speed = 0;     // world units per second
        float distance = 0;  // world units ridden
        float gradient = 0;
        int place = 0;
        int xpStart = 0;
        int kredosStart = 0;
    };

    // An event room is given its classification; the free ride has none.
    Room(std::string name, std::string mapId, std::string sessionType, RouteProfile route,
         const RiderMotion& motion, SendDatagram sendDatagram,
         std::optional<EventClassification> classification = std::nullopt);

    // Adds the rider and tells everyone: the newcomer gets the room, its ticket and every
    // rider (itself included), the others get the newcomer.
    void Join(const std::shared_ptr<PeerConnection>& peer, Kelm::OnlinePlayer profile,
              std::string ticket);
    // Removes the rider and tells the others; returns the quit statistics of its ride: in an
    // event its finishing place among the event's starters and, in a race, the prize of a
    // podium place.
    std::optional<GameMessages::QuitStats> Leave(int connectionId);
    Rider* Find(int connectionId);
    bool Empty() const { return riders.empty(); }
    // Moves every rider by dt seconds and streams every rider's state. In an event each
    // rider that reaches the finish gets its finishing row sent to everyone; once every rider
    // still there has finished, a race's classifications and the end of the event follow.
    void Tick(float dt);
    void Chat(int connectionId, const GameMessages::ChatSent& chat);
    void Relay(int connectionId, GameMessage type, const Bytes& payload);
    // The prize, in kredos, of a race's finishing place (1-based); 0 off the podium.
    static int PrizeFor(int place);

private:
    GameMessages::RiderState StateOf(const Rider& rider) const;
    void SendToAll(GameMessage type, const Bytes& payload);
    // Every rider still in the room has finished: the classifications and the end go out once.
    void EndWhenAllFinished();

    const std::string name;
    const std::string mapId;
    const std::string sessionType;
    const RouteProfile route;
    const RiderMotion& motion;
    SendDatagram sendDatagram;
    std::optional<EventClassification> classification;
    std::set<int> starters;  // user ids that joined
    bool eventOver = false;
    // Seconds since the room opened: the race clock, one for all, so that the finishing
    // order and the order of the times agree.
    double clock = 0;
    std::map<int, Rider> riders;  // by connection id
};

}  // namespace GameServer

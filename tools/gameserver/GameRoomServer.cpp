/*
 * Runs rides for logged-in players over two channels on one port number: TCP carries the messages
 * that log in, join and quit, UDP carries readings in and rider states out. Accept, Receive and
 * Tick each start their own next round on the I/O context until Stop. After Login, JoinServer ties
 * ticket, connection and room together; Datagram follows that chain for each reading, and Quit
 * undoes it, whether asked for or reached through Closed. Rooms are made on the first join and
 * dropped when empty.
 */
#include "tools/gameserver/GameRoomServer.h"

#include "engine/Core/Log.h"
#include "engine/Services/Json.h"

namespace GameServer {

namespace M = GameMessages;

namespace {

// Limits on uploaded splines: one holds at most 4 MiB (4194304 bytes) of compressed data, and none
// is taken once 256 are kept.
constexpr std::size_t MaxSplineBytes = 4u * 1024u * 1024u;
constexpr std::size_t MaxKnownSplines = 256;

}  // namespace

// udp takes the port the acceptor really got, so a requested port 0 still gives both sockets the
// same number; acceptor must be declared before udp for this.
GameRoomServer::GameRoomServer(ServerSetup& setup, const asio::ip::tcp::endpoint& where)
    : setup(setup),
      acceptor(setup.io, where),
      udp(setup.io, asio::ip::udp::endpoint(where.address(), acceptor.local_endpoint().port())),
      ticker(setup.io),
      cadence(std::chrono::milliseconds(static_cast<int>(TickSeconds * 1000)),
              TickCadence::Clock::now()),
      accounts(setup.io, setup.checks, setup.keys, "Game"),
      motion(setup.contentDir) {
    // States are sent straight from the tick: a datagram the socket cannot take now is
    // dropped and counted rather than queued, as the next tick's state supersedes it.
    udp.non_blocking(true);
    Accept();
    Receive();
    Tick();
}

void GameRoomServer::Stop() {
    // Set before anything is closed, since a handler whose operation had already completed can
    // still run afterwards and must not start another round.
    stopped = true;
    Engine::Log::Info("Game server sent {} datagrams", datagramsSent);
    if (datagramsFailed > 0) {
        Engine::Log::Warning("Game server could not send {} datagrams (last: {})", datagramsFailed,
                             lastSendError.message());
    }
    asio::error_code ignored;
    acceptor.close(ignored);
    udp.close(ignored);
    ticker.cancel();
}

void GameRoomServer::Accept() {
    acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (error) {
            return;
        }
        // nextId gives each connection its own number, the key for roomOf and tickets. A user id
        // would not do, as an account's old and new connections can exist side by side for a
        // moment.
        auto peer = std::make_shared<PeerConnection>(std::move(socket), nextId++);
        peer->Start([this](PeerConnection& p, const GameFrame& frame) { Handle(p, frame); },
                    [this](PeerConnection& p, const std::string& why) {
                        Engine::Log::Info("Game connection {} ended: {}", p.Id(), why);
                        Closed(p);
                    });
        Accept();
    });
}

EventClassification GameRoomServer::ClassificationFor(const RouteProfile& route) const {
    // A shortened course keeps its lines where they are along it.
    const float finish = setup.courseLength > 0 ? setup.courseLength : route.Length();
    std::vector<EventClassification::Line> lines;
    for (float tf : route.SprintLines())
        lines.push_back({tf * finish, EventClassification::LineType::Sprint});
    for (float tf : route.MountainLines())
        lines.push_back({tf * finish, EventClassification::LineType::Mountains});
    return EventClassification(finish, std::move(lines));
}

Room* GameRoomServer::RoomOf(const PeerConnection& peer) {
    const auto found = roomOf.find(peer.Id());
    if (found == roomOf.end()) {
        return nullptr;
    }
    const auto room = rooms.find(found->second);
    return room == rooms.end() ? nullptr : room->second.get();
}

std::string GameRoomServer::NewTicket() {
    static constexpr char Letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // The bounds are inclusive and sizeof counts the closing zero byte: 57 characters give a size
    // of 58 and a last index of 56.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(Letters) - 2);
    for (;;) {
        std::string ticket;
        for (int i = 0; i < 6; ++i) {
            ticket.push_back(Letters[pick(random)]);
        }
        // Datagram finds the connection by ticket alone, so two live tickets must not be equal.
        if (!tickets.contains(ticket)) {
            return ticket;
        }
    }
}

// The order of the tests matters: Login is taken first, then frames arriving during a key check
// are put aside, then frames of anyone not logged in are dropped. What reaches the switch comes
// from a logged-in player.
void GameRoomServer::Handle(PeerConnection& peer, const GameFrame& frame) {
    try {
        if (frame.Message() == GameMessage::Login) {
            const M::Login login = M::Login::Decode(frame.payload);
            auto shared = peer.shared_from_this();
            accounts.Login(shared, login, [this, shared] {
                auto profile = setup.storage.LoadProfile(shared->userId);
                if (!profile) {
                    profile.emplace();
                    profile->id = shared->userId;
                }
                shared->Send(GameMessage::PlayerData,
                             M::Json{Engine::Json::ToText(*profile)}.Encode());
                // Frames sent behind the Login are handled now, after PlayerData has been sent.
                // Handling one can close the connection, hence the check before each.
                for (const GameFrame& frame : shared->TakeHeld()) {
                    if (!shared->Open()) {
                        return;
                    }
                    Handle(*shared, frame);
                }
            });
            return;
        }
        if (peer.HoldWhileLoginPending(frame)) {
            return;
        }
        if (peer.userId == 0) {
            return;
        }
        // Null while the player is in no room. Quit can destroy the room, so this pointer must not
        // be used after that call.
        Room* room = RoomOf(peer);
        switch (frame.Message()) {
            case GameMessage::JoinServer:
                JoinServer(peer, M::JoinServer::Decode(frame.payload));
                break;
            case GameMessage::Quit:
                Quit(peer);
                break;
            case GameMessage::ChatMessage:
                if (room != nullptr) {
                    room->Chat(peer.Id(), M::ChatSent::Decode(frame.payload));
                }
                break;
            case GameMessage::SplineMatch: {
                const std::string checksum = M::Text::Decode(frame.payload).text;
                peer.Send(GameMessage::SplineMatch,
                          M::SplineMatchAnswer{knownSplines.contains(checksum)}.Encode());
                break;
            }
            case GameMessage::SplineData: {
                M::SplineData spline = M::SplineData::Decode(frame.payload);
                if (spline.gzip.size() <= MaxSplineBytes && !spline.checksum.empty() &&
                    knownSplines.size() < MaxKnownSplines) {
                    spline.padded = true;  // sent on as the server sends checksums
                    knownSplines[spline.checksum] = std::move(spline);
                }
                break;
            }
            case GameMessage::RequestSpline: {
                const auto found = knownSplines.find(M::Text::Decode(frame.payload).text);
                if (found != knownSplines.end()) {
                    peer.Send(GameMessage::SplineData, found->second.Encode());
                }
                break;
            }
            case GameMessage::JoinSpline:
            case GameMessage::JoinSplineQueue: {
                const M::JoinSpline join = M::JoinSpline::Decode(frame.payload);
                if (room != nullptr) {
                    if (Room::Rider* rider = room->Find(peer.Id())) {
                        rider->profile.splineChecksum = join.checksum;
                        rider->profile.tf = join.position;
                        rider->profile.fwd = join.forward;
                        room->Relay(peer.Id(), GameMessage::PlayerSplineUpdate,
                                    M::PlayerSplineUpdate{rider->profile.id, join.checksum,
                                                          join.position, join.forward}
                                        .Encode());
                    }
                }
                break;
            }
            case GameMessage::AddFriend:
            case GameMessage::RemoveFriend: {
                const int friendId = M::Id::Decode(frame.payload).value;
                auto profile = setup.storage.LoadProfile(peer.userId);
                if (profile && friendId != peer.userId && friendId > 0) {
                    auto& friends = profile->friends;
                    // Removing first serves both messages and keeps the list free of doubles:
                    // adding 5 to 5, 7 gives 7, 5.
                    std::erase(friends, friendId);
                    if (frame.Message() == GameMessage::AddFriend) {
                        friends.push_back(friendId);
                    }
                    setup.storage.SaveProfile(*profile);
                    peer.Send(frame.Message(), M::Id{friendId}.Encode());
                }
                break;
            }
            case GameMessage::ThumbsUp: {
                const int target = M::Id::Decode(frame.payload).value;
                if (const auto other = accounts.Find(target); other && room != nullptr) {
                    other->Send(GameMessage::ThumbsUp,
                                M::Text{"A rider gave you a thumbs up"}.Encode());
                }
                break;
            }
            default:
                break;  // Ping answers, Ready, teleport requests: nothing to do
        }
    } catch (const PayloadTooShort& error) {
        // Only the connection that sent the short payload is closed. Held frames are covered too,
        // as they are replayed through Handle.
        peer.Close(std::string("malformed ") + GameMessageLabel(frame.type) + ": " + error.what());
    }
}

void GameRoomServer::JoinServer(PeerConnection& peer, const M::JoinServer& join) {
    if (RoomOf(peer) != nullptr) {
        return;  // one session at a time
    }
    // operator[] puts an empty pointer in the map for a new event, so an unknown event has to be
    // erased again below; Tick would otherwise call through a null room.
    auto& room = rooms[join.eventId];
    if (!room) {
        std::string name = "Free ride";
        std::string mapId = "RidersParadise";
        std::string routeId = "RidersParadise-Short";
        std::string type = "FreeRide";
        if (join.eventId != 0) {
            const auto event = setup.storage.FindEvent(join.eventId);
            if (!event) {
                rooms.erase(join.eventId);
                peer.Send(GameMessage::Notice,
                          M::Text{"This event is not on the calendar."}.Encode());
                return;
            }
            name = event->name;
            mapId = event->mapId;
            routeId = event->routeId;
            type = event->type == Kelm::OnlineEventType::Race ? "Race" : "Ride";
        }
        const auto loaded = RouteProfile::Load(setup.contentDir, routeId);
        const RouteProfile route = loaded ? *loaded : RouteProfile::Flat(4000);
        std::optional<EventClassification> classification;
        if (join.eventId != 0)
            classification.emplace(ClassificationFor(route));
        room = std::make_unique<Room>(
            name, mapId, type, route, motion,
            [this](const asio::ip::udp::endpoint& to, const Bytes& bytes) {
                SendDatagram(to, bytes);
            },
            std::move(classification));
    }
    auto profile = setup.storage.LoadProfile(peer.userId);
    if (!profile) {
        profile.emplace();
        profile->id = peer.userId;
    }
    const std::string ticket = NewTicket();
    // Ticket to connection id, then connection id to room id: Datagram needs both entries to find
    // the rider, and Quit removes both.
    tickets[ticket] = peer.Id();
    roomOf[peer.Id()] = join.eventId;
    room->Join(peer.shared_from_this(), *profile, ticket);
}

void GameRoomServer::Quit(PeerConnection& peer) {
    Room* room = RoomOf(peer);
    if (room == nullptr) {
        return;
    }
    // The ticket and the room id are read before Leave and the erasures take away what they come
    // from. stats is a value of its own and outlives the room.
    const Room::Rider* rider = room->Find(peer.Id());
    if (rider != nullptr) {
        tickets.erase(rider->ticket);
    }
    const int roomId = roomOf[peer.Id()];
    const auto stats = room->Leave(peer.Id());
    roomOf.erase(peer.Id());
    if (room->Empty()) {
        rooms.erase(roomId);
    }
    if (stats) {
        if (auto profile = setup.storage.LoadProfile(peer.userId)) {
            // The profile was loaded afresh, so friends added during the ride are kept. xpTotal
            // replaces the old figure, while kredosEarnt is added: 100 and 20 earnt make 120.
            profile->xp = stats->xpTotal;
            profile->kredos += stats->kredosEarnt;
            setup.storage.SaveProfile(*profile);
        }
        peer.Send(GameMessage::QuitStats, stats->Encode());
    }
}

void GameRoomServer::Closed(PeerConnection& peer) {
    if (RoomOf(peer) != nullptr) {
        Quit(peer);
    }
    accounts.Closed(peer);
}

void GameRoomServer::Receive() {
    // Every receive uses the same datagram and sender, so one datagram is handled to the end
    // before the next receive starts. A receive that fails for a reason other than being cancelled
    // does not end the chain.
    udp.async_receive_from(asio::buffer(datagram), sender,
                           [this](const asio::error_code& error, std::size_t count) {
                               if (stopped || error == asio::error::operation_aborted) {
                                   return;
                               }
                               if (!error) {
                                   Datagram(std::span(datagram).first(count));
                               }
                               Receive();
                           });
}

void GameRoomServer::Datagram(std::span<const std::uint8_t> bytes) {
    const auto parts = GameFraming::ReadClientDatagram(bytes);
    if (!parts || parts->frame.Message() != GameMessage::Reading) {
        return;
    }
    const auto ticket = tickets.find(parts->ticket);
    if (ticket == tickets.end()) {
        return;
    }
    const auto roomId = roomOf.find(ticket->second);
    if (roomId == roomOf.end()) {
        return;
    }
    // Relies on roomOf naming only rooms that exist, which JoinServer and Quit keep true;
    // operator[] would otherwise add a null room.
    Room::Rider* rider = rooms[roomId->second]->Find(ticket->second);
    // A ticket is good only from the address of its own TCP client.
    if (rider == nullptr || rider->peer->Address() != sender.address()) {
        return;
    }
    try {
        // Decode throws before the assignment, so a short payload leaves the last reading in
        // place.
        rider->reading = M::ReadingSent::Decode(parts->frame.payload);
    } catch (const PayloadTooShort&) {
        return;
    }
    // The client's UDP port is learned from its datagrams, so it is updated with each one
    // accepted.
    rider->udp = sender;
    rider->freshReading = true;
}

void GameRoomServer::SendDatagram(const asio::ip::udp::endpoint& to, const Bytes& bytes) {
    asio::error_code error;
    // With an error code send_to does not throw; a full socket buffer counts as a failed datagram
    // and the tick goes on.
    udp.send_to(asio::buffer(bytes), to, 0, error);
    if (error) {
        ++datagramsFailed;
        lastSendError = error;
    } else {
        ++datagramsSent;
    }
}

void GameRoomServer::Tick() {
    if (stopped) {
        return;
    }
    // Due on a fixed cadence, so a costly tick does not stretch the time to the next one.
    const TickCadence::Step step = cadence.Advance(TickCadence::Clock::now());
    for (auto& [id, room] : rooms) {
        room->Tick(static_cast<float>(step.seconds));
    }
    ticker.expires_at(step.next);
    ticker.async_wait([this](const asio::error_code& error) {
        // Cancelling the timer in Stop arrives here as an error and ends the chain; a wait that
        // had already run out is caught by the stopped test at the top.
        if (!error) {
            Tick();
        }
    });
}

}  // namespace GameServer

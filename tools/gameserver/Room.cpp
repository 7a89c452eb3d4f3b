/*
 * Runs one session: riders are kept by connection id, moved on each tick and described to one
 * another. Join and Leave change the rider map and announce the new total, while Tick moves the
 * riders, updates the classification, ranks them and then sends the states. The steps of a tick
 * depend on that order, since a state carries the speed, distance and place worked out just before
 * it. An event ends at most once, either from a tick or from a departure, guarded by a shared
 * flag.
 */
#include "tools/gameserver/Room.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "engine/Services/Json.h"

namespace GameServer {

namespace M = GameMessages;

namespace {

constexpr float DefaultWeightKg = 75;
// Speeds here are in world units per second, but the speed model takes the last speed in mph. 10
// units per second are 15 m/s, or about 33.6 mph.
constexpr float MphPerWorldUnitPerSecond = 1.5f * 2.23694f;
constexpr std::size_t MaxChatBytes = 500;
// Experience for each kilometre ridden (a world unit is 1.5 m).
constexpr float XpPerWorldUnit = 1.5f / 1000.0f * 10.0f;
constexpr int YouthAge = 26;

// Who a result row names: the rider the player saved, or the player's number without one.
EventClassification::Entrant EntrantOf(const Kelm::OnlinePlayer& profile) {
    EventClassification::Entrant entrant;
    entrant.playerId = profile.id;
    if (profile.rider) {
        entrant.firstName = profile.rider->firstName;
        entrant.lastName = profile.rider->lastName;
        entrant.country = profile.rider->countryCode;
        // The age is rounded down first, so a rider of 26.9 still counts as youth and one of 27.0
        // does not.
        entrant.youth = std::floor(profile.rider->Age()) <= YouthAge;
    }
    // The number stands in only when both names are empty; a rider with just one of them keeps it.
    if (entrant.firstName.empty() && entrant.lastName.empty())
        entrant.lastName = "Rider " + std::to_string(profile.id);
    return entrant;
}

}  // namespace

Room::Room(std::string name, std::string mapId, std::string sessionType, RouteProfile route,
           const RiderMotion& motion, SendDatagram sendDatagram,
           std::optional<EventClassification> classification)
    : name(std::move(name)),
      mapId(std::move(mapId)),
      sessionType(std::move(sessionType)),
      route(std::move(route)),
      motion(motion),
      sendDatagram(std::move(sendDatagram)),
      classification(std::move(classification)) {}

// Place 1 gives 300, 2 gives 200 and 3 gives 100. Place 0, which means not placed, gives 0 like
// any place from 4 on.
int Room::PrizeFor(int place) {
    return place >= 1 && place <= 3 ? (4 - place) * 100 : 0;
}

void Room::SendToAll(GameMessage type, const Bytes& payload) {
    for (auto& [id, other] : riders)
        other.peer->Send(type, payload);
}

void Room::EndWhenAllFinished() {
    // Without riders the loop below would find nobody unfinished and declare the event over, so an
    // empty room is turned away here.
    if (!classification || eventOver || riders.empty())
        return;
    for (const auto& [id, rider] : riders) {
        // Place 0 means this rider has not finished, and one such rider is enough to keep the
        // event open.
        if (classification->PlaceOf(rider.profile.id) == 0)
            return;
    }
    // Once this is set, Tick stops feeding the classification and later calls return early, so the
    // closing messages are not repeated.
    eventOver = true;
    // A one-day race's general classification is its finishing order; a group ride has none.
    if (sessionType == "Race") {
        for (const M::SessionResult& row : classification->Standings())
            SendToAll(GameMessage::SessionResult, row.Encode());
    }
    SendToAll(GameMessage::EventFinished, {});
}

// The pointer leads into the map itself. It stays valid while others join or leave, but not after
// this rider has left.
Room::Rider* Room::Find(int connectionId) {
    const auto found = riders.find(connectionId);
    return found == riders.end() ? nullptr : &found->second;
}

void Room::Join(const std::shared_ptr<PeerConnection>& peer, Kelm::OnlinePlayer profile,
                std::string ticket) {
    Rider rider;
    rider.peer = peer;
    // The starting balances are read before the profile is moved away; Leave reports earnings on
    // top of them.
    rider.xpStart = profile.xp;
    rider.kredosStart = profile.kredos;
    rider.profile = std::move(profile);
    rider.ticket = std::move(ticket);
    // This is a set of user ids that Leave does not shrink, so a rider who drops out and rejoins
    // counts as one starter.
    starters.insert(rider.profile.id);
    // Encoded once for all receivers, and before the rider is moved into the map.
    const std::string joinerJson = Engine::Json::ToText(rider.profile);

    peer->Send(GameMessage::JoinServer, {});
    peer->Send(GameMessage::JoinRoom, M::JoinRoom{mapId, sessionType, 12 * 3600, 1}.Encode());
    peer->Send(GameMessage::UDPTicket, M::UdpTicket{rider.ticket}.Encode());
    // The newcomer is not in the map yet, so this loop meets only the others; its own AddPlayer
    // follows separately.
    for (auto& [id, other] : riders) {
        peer->Send(GameMessage::AddPlayer, M::Json{Engine::Json::ToText(other.profile)}.Encode());
        other.peer->Send(GameMessage::AddPlayer, M::Json{joinerJson}.Encode());
    }
    peer->Send(GameMessage::AddPlayer, M::Json{joinerJson}.Encode());
    riders.emplace(peer->Id(), std::move(rider));
    // Counted after the insertion, so the total includes the newcomer.
    const Bytes total = M::Id{static_cast<int>(riders.size())}.Encode();
    for (auto& [id, other] : riders) {
        other.peer->Send(GameMessage::PlayersTotal, total);
    }
}

std::optional<M::QuitStats> Room::Leave(int connectionId) {
    const auto found = riders.find(connectionId);
    if (found == riders.end()) {
        return std::nullopt;
    }
    // This refers into the map, so everything needed from the rider must be read before the erase
    // below.
    const Rider& rider = found->second;
    M::QuitStats stats;
    stats.sessionName = name;
    stats.xpStart = rider.xpStart;
    // Fractions are dropped: 1100 world units are 1.65 km, worth 16.5, and give 16.
    stats.xpEarnt = static_cast<int>(rider.distance * XpPerWorldUnit);
    stats.xpTotal = stats.xpStart + stats.xpEarnt;
    stats.kredosStart = rider.kredosStart;
    // Only an event places its riders: a rider who left before the finish has no place.
    const int place = classification ? classification->PlaceOf(rider.profile.id) : 0;
    stats.kredosEarnt = sessionType == "Race" ? PrizeFor(place) : 0;
    stats.kredosTotal = stats.kredosStart + stats.kredosEarnt;
    stats.eventPosition = place;
    // An event counts everyone who ever joined. A free ride counts those present, including the
    // one leaving, who has not been erased yet.
    stats.totalEventStarters = static_cast<int>(classification ? starters.size() : riders.size());
    const int playerId = rider.profile.id;
    riders.erase(found);
    const Bytes removed = M::Id{playerId}.Encode();
    const Bytes total = M::Id{static_cast<int>(riders.size())}.Encode();
    for (auto& [id, other] : riders) {
        other.peer->Send(GameMessage::RemovePlayer, removed);
        other.peer->Send(GameMessage::PlayersTotal, total);
    }
    // The last rider still on the course leaving ends the event for those at the finish.
    EndWhenAllFinished();
    return stats;
}

M::RiderState Room::StateOf(const Rider& rider) const {
    M::RiderState state;
    state.playerId = rider.profile.id;
    state.speed = rider.speed;
    // The position is the fraction of the current lap: 2500 units on a route of 1000 give 500 /
    // 1000 = 0.5. The distance itself keeps growing over the laps.
    state.position = std::fmod(rider.distance, route.Length()) / route.Length();
    state.gradient = rider.gradient;
    state.distance = rider.distance;
    state.roadOffset = rider.profile.roadOffset;
    state.pedalMode = rider.speed > 0 ? 1 : 0;
    state.place = rider.place;
    state.forward = rider.profile.fwd;
    return state;
}

void Room::Tick(float dt) {
    for (auto& [id, rider] : riders) {
        // A profile without a saved rider, or with a weight of 0 or less, rides at the default
        // weight, which also keeps the model from dividing by zero.
        const float weight = rider.profile.rider && rider.profile.rider->weight > 0
                                 ? static_cast<float>(rider.profile.rider->weight)
                                 : DefaultWeightKg;
        // The slope is taken where the rider stands before this step moves it.
        rider.gradient = route.GradientAt(rider.distance);
        rider.speed = motion.Step(static_cast<float>(rider.reading.power), weight, rider.gradient,
                                  rider.speed * MphPerWorldUnitPerSecond, dt, rider.terms);
        rider.distance += rider.speed * dt;
    }
    // The clock moves on before the classification is asked, so a finish is offered with the time
    // at the end of this tick.
    clock += dt;
    if (classification && !eventOver) {
        for (auto& [id, rider] : riders) {
            const auto row = classification->Ride(EntrantOf(rider.profile), rider.distance, clock);
            if (row)
                SendToAll(GameMessage::SessionResult, row->Encode());
        }
        EndWhenAllFinished();
    }
    std::vector<Rider*> order;
    for (auto& [id, rider] : riders) {
        order.push_back(&rider);
    }
    // Riders at equal distance keep their order by connection id. Distances 120, 300 and 120 give
    // places 2, 1 and 3.
    std::stable_sort(order.begin(), order.end(),
                     [](const Rider* a, const Rider* b) { return a->distance > b->distance; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i]->place = static_cast<int>(i) + 1;
    }
    // Each datagram is encoded once and then sent to every rider with a known address, the rider
    // it describes included.
    std::vector<Bytes> states;
    for (auto& [id, rider] : riders) {
        states.push_back(
            GameFraming::ServerDatagram(GameMessage::RiderState, StateOf(rider).Encode()));
        // A reading is relayed once, at the tick after it came in.
        if (rider.freshReading) {
            const M::ReadingRelayed relayed{rider.profile.id, rider.reading.power,
                                            rider.reading.cadence, rider.reading.heartRate};
            states.push_back(GameFraming::ServerDatagram(GameMessage::Reading, relayed.Encode()));
            rider.freshReading = false;
        }
    }
    for (const auto& [id, rider] : riders) {
        if (!rider.udp) {
            continue;  // no datagram from it yet: its address is not known
        }
        for (const Bytes& state : states) {
            sendDatagram(*rider.udp, state);
        }
    }
}

void Room::Chat(int connectionId, const M::ChatSent& chat) {
    const Rider* sender = Find(connectionId);
    if (sender == nullptr || chat.text.empty()) {
        return;
    }
    const std::string text = chat.text.substr(0, MaxChatBytes);
    // Recipient 0 means the whole room; any other value is matched against profile ids, not
    // connection ids.
    const bool direct = chat.recipient != 0;
    const Bytes line = M::ChatReceived{sender->profile.id, direct, text}.Encode();
    for (auto& [id, other] : riders) {
        // The sender gets no copy of its own line, and a direct line passes over everyone but its
        // recipient.
        if (id == connectionId || (direct && other.profile.id != chat.recipient)) {
            continue;
        }
        other.peer->Send(GameMessage::ChatMessage, line);
    }
}

// Passes a message on unchanged to everyone but the connection it came from.
void Room::Relay(int connectionId, GameMessage type, const Bytes& payload) {
    for (auto& [id, other] : riders) {
        if (id != connectionId) {
            other.peer->Send(type, payload);
        }
    }
}

}  // namespace GameServer

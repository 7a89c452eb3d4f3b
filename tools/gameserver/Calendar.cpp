/*
 * Builds a starting calendar of three fixed events whose start times are counted from the moment
 * passed in. Each seed row supplies what differs between the events; the loop adds the pace range,
 * categories and run-in they share.
 */
#include "tools/gameserver/Calendar.h"

#include "engine/Services/DateTime.h"

namespace GameServer {

std::vector<Kelm::OnlineEvent> SeedCalendar(long long nowUnixSeconds) {
    struct Seed {
        int id;
        const char* name;
        const char* mapId;
        const char* routeId;
        Kelm::OnlineEventType type;
        Kelm::RaceFormat format;
        int startsInMinutes;
    };
    // Ids must differ from each other and from 0, which GameRoomServer::JoinServer takes as the
    // free ride.
    const Seed seeds[] = {
        {1, "Paradise Loop Race", "RidersParadise", "RidersParadise-Short",
         Kelm::OnlineEventType::Race, Kelm::RaceFormat::Road, 30},
        {2, "High Ridge Group Ride", "HighRidge", "HighRidge-Flat", Kelm::OnlineEventType::Ride,
         Kelm::RaceFormat::Road, 60},
        {3, "High Ridge Summit Time Trial", "HighRidge", "HighRidge-Summit",
         Kelm::OnlineEventType::Race, Kelm::RaceFormat::IndividualTimeTrial, 90},
    };
    std::vector<Kelm::OnlineEvent> events;
    for (const Seed& seed : seeds) {
        Kelm::OnlineEvent event;
        event.id = seed.id;
        event.name = seed.name;
        event.type = seed.type;
        event.format = seed.format;
        event.mapId = seed.mapId;
        event.routeId = seed.routeId;
        event.minPaceWPKG = 2.0f;
        event.maxPaceWPKG = 4.5f;
        event.runinLength = 100.0f / 1.5f;
        event.categories = {"P", "A", "B", "C", "D"};
        event.timestamp = static_cast<int>(nowUnixSeconds + seed.startsInMinutes * 60LL);
        // Made from the timestamp just set, so both name the same moment; for a seed of 30 minutes
        // that is 1800 seconds after nowUnixSeconds.
        event.datetime =
            Engine::DateTime::FromUnixSeconds(static_cast<std::int64_t>(event.timestamp))
                .ToIsoString();
        event.description = "An open event of the local game server.";
        events.push_back(std::move(event));
    }
    return events;
}

}  // namespace GameServer

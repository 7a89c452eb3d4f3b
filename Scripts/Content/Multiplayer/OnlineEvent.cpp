/*
 * Turns an event record from the server into the objects and times the rest of the game works
 * with. Race builds a one-day race from the event's fields, and RaceResult wraps that race
 * together with the event's result lists. Map and Route look their ids up in the store passed in.
 * The timing methods start from Date, which parses the datetime text anew on each call, so they
 * follow changes to that text.
 */
#include "Scripts/Content/Multiplayer/OnlineEvent.h"

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/ImageLoader.h"
#include "Scripts/Core/Vendor.h"
#include "engine/UI/RawImage.h"

namespace Kelm {

Kelm::Race OnlineEvent::Race() const {
    Kelm::Race race;
    // The prefix turns the numeric event id into a text id: event 42 becomes "RaceEvent_42".
    race.id = "RaceEvent_" + std::to_string(id);
    race.name = name;
    race.mapId = mapId;
    race.routeId = routeId;
    race.type = RaceTypes::OneDayRace;
    race.format = format;
    return race;
}

void OnlineEvent::SetRawImage(Engine::RawImage& image) const {
    // Without a URL no load is started and the image keeps what it shows.
    if (imageURL.empty())
        return;
    image.StartRoutine(ImageLoader::LoadServerImageAsync(imageURL, image));
}

RemoteRaceResult OnlineEvent::RaceResult() const {
    RemoteRaceResult result;
    result.name = name;
    result.timestamp = static_cast<double>(timestamp);
    result.race = Race();
    result.results = resultsStage;
    result.gcResults = resultsGC;
    result.mountainsResults = resultsKOM;
    result.sprintResults = resultsSprint;
    result.youthResults = resultsYouth;
    return result;
}

std::shared_ptr<Kelm::Map> OnlineEvent::Map(const Vendor& store) const {
    return store.maps.Get(mapId);
}

std::shared_ptr<Kelm::Route> OnlineEvent::Route(const Vendor& store) const {
    const auto map = Map(store);
    // With an unknown map the scene part is empty, so route "r7" is looked up as "r7#".
    return store.routes.Get(routeId + "#" + (map ? map->sceneId : std::string()));
}

Engine::DateTime OnlineEvent::Date() const {
    const auto parsed = Engine::DateTime::ParseIso(datetime);
    // Text that doesn't parse gives the earliest possible date, which Started counts as past.
    if (!parsed) {
        return Engine::DateTime::MinValue();
    }
    // A zone designator makes it a UTC reading, shown as local time.
    return parsed->Kind() == Engine::DateTimeKind::Utc ? parsed->ToLocalTime() : *parsed;
}

// A reading without a zone is taken as UTC here, while Date returns it unchanged. For 18:00
// without a zone on a device two hours ahead of UTC, Date gives 18:00 and this gives 20:00.
Engine::DateTime OnlineEvent::DateLocal() const {
    const Engine::DateTime date = Date();
    if (date.Kind() == Engine::DateTimeKind::Local) {
        return date;
    }
    return Engine::DateTime::SpecifyKind(date, Engine::DateTimeKind::Utc).ToLocalTime();
}

// Positive before the start and negative after it.
Engine::TimeSpan OnlineEvent::TimeFromNow() const {
    return Date() - Engine::DateTime::Now();
}

bool OnlineEvent::Started() const {
    return Engine::DateTime::Now() > Date();
}

// There is a limit on how early but none on how late: after the start the span is negative and
// still below the window.
bool OnlineEvent::JoinAvailable() const {
    return TimeFromNow() < Engine::TimeSpan(0, JoinWindowMinutes, 0);
}

void OnlineEvent::Describe(Engine::JsonFields<OnlineEvent>& f) {
    f.Add("id", &OnlineEvent::id);
    f.Add("name", &OnlineEvent::name);
    f.Add("datetime", &OnlineEvent::datetime);
    f.Add("description", &OnlineEvent::description);
    f.Add("type", &OnlineEvent::type);
    f.Add("format", &OnlineEvent::format);
    f.Add("entrants", &OnlineEvent::entrants);
    f.Add("imageURL", &OnlineEvent::imageURL);
    f.Add("mapId", &OnlineEvent::mapId);
    f.Add("routeId", &OnlineEvent::routeId);
    f.Add("minPaceWPKG", &OnlineEvent::minPaceWPKG);
    f.Add("maxPaceWPKG", &OnlineEvent::maxPaceWPKG);
    f.Add("runinLength", &OnlineEvent::runinLength);
    f.Add("timestamp", &OnlineEvent::timestamp);
    f.Add("entries", &OnlineEvent::entries);
    f.Add("categories", &OnlineEvent::categories);
    f.Add("Server", &OnlineEvent::Server);
    f.Add("resultsStage", &OnlineEvent::resultsStage);
    f.Add("resultsGC", &OnlineEvent::resultsGC);
    f.Add("resultsKOM", &OnlineEvent::resultsKOM);
    f.Add("resultsSprint", &OnlineEvent::resultsSprint);
    f.Add("resultsYouth", &OnlineEvent::resultsYouth);
}

}  // namespace Kelm

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/Multiplayer/OnlineEventType.h"
#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceFormat.h"
#include "Scripts/Content/RemoteRaceResult.h"
#include "Scripts/Content/RemoteSessionResult.h"
#include "Scripts/Content/TimeResult.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"
#include "engine/Services/TimeSpan.h"

class Vendor;
namespace Engine {
class RawImage;
}

namespace Kelm {

class Map;
class Route;

// The game server that runs an event.
struct OnlineServer {
    std::string Host;
    int Port = 0;
    int Users = 0;  // riders on that server

    static void Describe(Engine::JsonFields<OnlineServer>& f) {
        f.Add("Host", &OnlineServer::Host);
        f.Add("Port", &OnlineServer::Port);
        f.Add("Users", &OnlineServer::Users);
    }
};

// A scheduled online event as the login server lists it.
struct OnlineEvent {
    // A join is offered this long before the start (and at any time after it).
    static constexpr int JoinWindowMinutes = 120;

    int id = 0;
    std::string name;
    std::string datetime;  // start, as date-time text
    std::string description;
    OnlineEventType type = OnlineEventType::Race;
    RaceFormat format = RaceFormat::Road;
    int entrants = 0;
    std::string imageURL;
    std::string mapId;
    std::string routeId;
    float minPaceWPKG = 0, maxPaceWPKG = 0;
    float runinLength = 0;  // world units along the route spline
    int timestamp = 0;      // Unix seconds
    std::vector<int> entries;
    std::vector<std::string> categories;  // letters admitted
    OnlineServer Server;
    // Rows received while the event runs.
    std::vector<RemoteSessionResult> resultsStage;
    std::vector<TimeResult> resultsGC;
    std::vector<PointsResult> resultsKOM;
    std::vector<PointsResult> resultsSprint;
    std::vector<TimeResult> resultsYouth;

    // A one-day race record "RaceEvent_<id>" of the event's map, route and format.
    Kelm::Race Race() const;
    RemoteRaceResult RaceResult() const;
    std::shared_ptr<Kelm::Map> Map(const Vendor& store) const;
    std::shared_ptr<Kelm::Route> Route(const Vendor& store) const;
    // The start; text that does not parse gives the minimum date (so the event has started).
    Engine::DateTime Date() const;
    Engine::DateTime DateLocal() const;
    Engine::TimeSpan TimeFromNow() const;
    bool Started() const;
    bool JoinAvailable() const;
    Kelm::Discipline Discipline() const {
        return format == RaceFormat::Road ? Kelm::Discipline::Road : Kelm::Discipline::TimeTrial;
    }

    // Fetches the event's picture into the image when it names one (over https or from the
    // web service only); a picture that cannot be had leaves the image as it was.
    void SetRawImage(Engine::RawImage& image) const;

    static void Describe(Engine::JsonFields<OnlineEvent>& f);
};

}  // namespace Kelm

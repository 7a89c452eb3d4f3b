#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/Discipline.h"
#include "engine/Services/JsonFields.h"

class Vendor;

namespace Kelm {

class Map;
class Route;
class Workout;

// One rider on the free ride, as the login server advertises it.
struct Population {
    int id = 0;
    std::string name;
    std::string country;  // country code
    int rank = 0;
    bool tp = false;

    // The country of the code (the store's fallback country for an unknown one).
    Kelm::Country Country() const;

    static void Describe(Engine::JsonFields<Population>& f) {
        f.Add("id", &Population::id);
        f.Add("name", &Population::name);
        f.Add("country", &Population::country);
        f.Add("rank", &Population::rank);
        f.Add("tp", &Population::tp);
    }
};

// The open-world ride the login server advertises, and the player's choices for it.
struct FreeRideMeta {
    std::string host;
    int port = 0;
    std::string mapId;
    std::string routeId;  // "" = no route chosen
    std::vector<Population> population;
    std::shared_ptr<Workout> Workout;
    Kelm::Discipline Discpline = Kelm::Discipline::Road;  // spelled as the records spell it
    int RideWith = 0;                                     // user id to ride with; 0 = nobody

    std::shared_ptr<Kelm::Map> Map(const Vendor& store) const;
    // None while no route is chosen or the map is unknown.
    std::shared_ptr<Kelm::Route> Route(const Vendor& store) const;
    void SetRoute(const Kelm::Route& route);
};

// What the game server reports when the player leaves a session.
struct OnlineQuitStats {
    std::string sessionName;
    int xpStart = 0, xpEarnt = 0, xpTotal = 0;
    int kredosStart = 0, kredosEarnt = 0, kredosTotal = 0;
    int eventPosition = 0, totalEventStarters = 0;
};

// One set of live trainer values relayed for an online rider.
struct RemoteMetricsReading {
    int Power = 0;      // W
    int Cadence = 0;    // rpm
    int Heartrate = 0;  // bpm
    float Speed = 0;    // km/h as the trainer reports it; 0 when not known
};

}  // namespace Kelm

#pragma once

#include <memory>
#include <string>

#include "CareerFixture.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Route.h"

// A career fixture with one map "m" whose routes are made to measure.
struct RaceFixture : CareerFixture {
    std::shared_ptr<Kelm::Map> map = MakeMap();

    std::shared_ptr<Kelm::Map> MakeMap() {
        auto made = std::make_shared<Kelm::Map>();
        made->id = made->sceneId = "m";
        made->name = "Hills";
        store.maps.Set("m", made);
        return made;
    }

    // A route of that length and climbing (km and m, as the race rules read them).
    std::shared_ptr<Kelm::Route> AddRoute(const std::string& id, float km, float climbM,
                                          bool circuit = false) {
        auto route = std::make_shared<Kelm::Route>();
        route->id = id;
        route->name = "Route " + id;
        route->mapId = "m";
        route->length = km * 1000.0f / 1.5f;
        route->elevation = climbM / 1.5f;
        route->circuit = circuit;
        map->routes.Set(id, route);
        return route;
    }

    Kelm::Race RaceOn(const std::string& routeId, Kelm::TeamRanking ranking,
                      Kelm::RaceFormat format = Kelm::RaceFormat::Road) {
        Kelm::Race race;
        race.name = "Classic";
        race.mapId = "m";
        race.routeId = routeId;
        race.ranking = ranking;
        race.format = format;
        return race;
    }

    // A stored result with rows for the riders, in order.
    std::shared_ptr<Kelm::RaceResult> AddResult(const std::string& id) {
        auto result = std::make_shared<Kelm::RaceResult>();
        result->id = id;
        store.raceResults.Set(id, result);
        return result;
    }

    template <typename Row>
    static Row RowFor(const std::string& riderId, const std::string& teamId = "") {
        Row row;
        row.riderId = riderId;
        row.teamId = teamId;
        return row;
    }
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/OrderedTable.h"

namespace Kelm {

// One world the game can load, with the routes defined on its roads.
class Map : public DataItem {
public:
    std::string id;  // the file name = the scene id; not stored
    std::string sceneId;
    std::string name;
    std::string description;
    // The map's routes by route id; not stored: the store fills it as it loads routes.
    OrderedTable<std::string, std::shared_ptr<Route>> routes;

    static void Describe(Engine::JsonFields<Map>& f) {
        f.Base<DataItem>();
        f.Add("sceneId", &Map::sceneId);
        f.Add("name", &Map::name);
        f.Add("description", &Map::description);
    }

    // The routes by their number of points, fewest first.
    std::vector<std::shared_ptr<Route>> RoutesSortedByLength() const;
    std::shared_ptr<Route> GetFirstRoute() const;
    // The first read-only route of that order, else the first route.
    std::shared_ptr<Route> GetDefaultRoute() const;
};

}  // namespace Kelm

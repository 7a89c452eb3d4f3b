#pragma once

#include <memory>
#include <string>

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
    // The map's routes by route id; not stored: the store fills it as it loads routes.
    OrderedTable<std::string, std::shared_ptr<Route>> routes;

    static void Describe(Engine::JsonFields<Map>& f) {
        f.Base<DataItem>();
        f.Add("sceneId", &Map::sceneId);
        f.Add("name", &Map::name);
    }
};

}  // namespace Kelm

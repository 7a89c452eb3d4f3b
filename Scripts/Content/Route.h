#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// A path over a map's roads.
class Route : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string name;
    std::string mapId;

    static void Describe(Engine::JsonFields<Route>& f) {
        f.Base<DataItem>();
        f.Add("name", &Route::name);
        f.Add("mapId", &Route::mapId);
    }
};

}  // namespace Kelm

#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// One cycling team of the career world.
class Team : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string name;
    int seasonPoints = 0;

    static void Describe(Engine::JsonFields<Team>& f) {
        f.Base<DataItem>();
        f.Add("name", &Team::name);
        f.Add("seasonPoints", &Team::seasonPoints);
    }
};

}  // namespace Kelm

#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/RiderStats.h"
#include "Scripts/Content/TeamRole.h"

namespace Kelm {

// One cyclist of the career world.
class Rider : public DataItem {
public:
    std::string id;      // the file name; not stored
    std::string teamId;  // "" when teamless
    RiderStats stats;
    TeamRole role = TeamRole::Domestique;

    static void Describe(Engine::JsonFields<Rider>& f) {
        f.Base<DataItem>();
        f.Add("teamId", &Rider::teamId);
        f.Add("stats", &Rider::stats);
        f.Add("role", &Rider::role);
    }
};

}  // namespace Kelm

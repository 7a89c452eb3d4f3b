#pragma once

#include "engine/Services/JsonFields.h"

namespace Kelm {

// One award of season points in a team's log.
struct SeasonPointEntry {
    double time = 0;  // Unix seconds (UTC) of the award
    int points = 0;

    SeasonPointEntry() = default;
    SeasonPointEntry(double time, int points) : time(time), points(points) {}

    static void Describe(Engine::JsonFields<SeasonPointEntry>& f) {
        f.Add("time", &SeasonPointEntry::time);
        f.Add("points", &SeasonPointEntry::points);
    }
};

}  // namespace Kelm

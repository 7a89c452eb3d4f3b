#pragma once

#include <string>

#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// One stage of a stage race, stored inside its race.
struct RaceStage {
    std::string mapId;
    Engine::DateTime date;
    std::string resultsId;  // "" before the stage is run

    static void Describe(Engine::JsonFields<RaceStage>& f) {
        f.Add("mapId", &RaceStage::mapId);
        f.Add("date", &RaceStage::date);
        f.Add("resultsId", &RaceStage::resultsId);
    }
};

}  // namespace Kelm

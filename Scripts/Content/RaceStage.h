#pragma once

#include <string>

#include "engine/Services/JsonFields.h"

namespace Kelm {

// One stage of a stage race, stored inside its race.
struct RaceStage {
    std::string mapId;

    static void Describe(Engine::JsonFields<RaceStage>& f) { f.Add("mapId", &RaceStage::mapId); }
};

}  // namespace Kelm

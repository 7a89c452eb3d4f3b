#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/RaceTypes.h"

namespace Kelm {

// A one-day race or a stage race of the calendar.
class Race : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string name;
    std::string mapId;
    std::vector<RaceStage> stages;
    RaceTypes type = RaceTypes::OneDayRace;

    static void Describe(Engine::JsonFields<Race>& f) {
        f.Base<DataItem>();
        f.Add("name", &Race::name);
        f.Add("mapId", &Race::mapId);
        f.Add("stages", &Race::stages);
        f.Add("type", &Race::type);
    }
};

}  // namespace Kelm

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/RaceTypes.h"
#include "engine/Services/DateTime.h"

namespace Kelm {

class RaceResult;

// A one-day race or a stage race of the calendar.
class Race : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string name;
    std::string mapId;
    std::string resultsId;     // the race result once run
    std::string parentRaceId;  // for a race made from a stage: the stage race
    std::vector<RaceStage> stages;
    std::vector<std::string> entrants;  // rider ids, in order of entry
    RaceTypes type = RaceTypes::OneDayRace;
    Engine::DateTime date;  // start of a one-day race
    // For a race of type Stage: the stage it stands for; not stored.
    std::shared_ptr<RaceStage> Stage;

    static void Describe(Engine::JsonFields<Race>& f) {
        f.Base<DataItem>();
        f.Add("name", &Race::name);
        f.Add("mapId", &Race::mapId);
        f.Add("resultsId", &Race::resultsId);
        f.Add("parentRaceId", &Race::parentRaceId);
        f.Add("stages", &Race::stages);
        f.Add("entrants", &Race::entrants);
        f.Add("type", &Race::type);
        f.Add("date", &Race::date);
    }

    // STAND-IN members until the race rules are built: dates, the end test and the root id.
    std::string RootID() const { return parentRaceId.empty() ? id : parentRaceId; }
    Engine::DateTime StartDate() const;
    Engine::DateTime EndDate() const;
    std::shared_ptr<RaceResult> Results() const;
    bool HasEnded() const;
};

}  // namespace Kelm

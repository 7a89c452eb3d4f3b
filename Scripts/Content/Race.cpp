#include "Scripts/Content/Race.h"

#include "Scripts/Content/RaceResult.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

namespace {

bool ResultExists(const std::string& resultId) {
    const Vendor* store = Vendor::Instance();
    return store && !resultId.empty() && store->raceResults.Contains(resultId);
}

}  // namespace

Engine::DateTime Race::StartDate() const {
    if (type == RaceTypes::Stage && Stage) {
        return Stage->date;
    }
    if (type == RaceTypes::StageRace && !stages.empty()) {
        return stages.front().date;
    }
    return date;
}

Engine::DateTime Race::EndDate() const {
    if (type == RaceTypes::Stage && Stage) {
        return Stage->date;
    }
    if (type == RaceTypes::StageRace && !stages.empty()) {
        return stages.back().date;
    }
    return date;
}

std::shared_ptr<RaceResult> Race::Results() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->raceResults.Get(resultsId) : nullptr;
}

bool Race::HasEnded() const {
    if (type == RaceTypes::Stage) {
        return Stage && ResultExists(Stage->resultsId);
    }
    if (type == RaceTypes::StageRace) {
        if (stages.empty()) {
            return false;
        }
        for (const RaceStage& stage : stages) {
            if (!ResultExists(stage.resultsId)) {
                return false;
            }
        }
        return true;
    }
    return ResultExists(resultsId);
}

}  // namespace Kelm

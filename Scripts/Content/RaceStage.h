#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/RaceFormat.h"
#include "Scripts/Content/TimeResult.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

class Map;
class Race;
class RaceResult;
class Rider;
class Route;

// One stage of a stage race, stored inside its race and always reached through the race's
// Stages(), which points parentRace at the race.
class RaceStage {
public:
    std::string mapId;
    std::string routeId;
    RaceFormat format = RaceFormat::Road;
    Engine::DateTime date;
    std::string resultsId;  // "" before the stage is run
    int laps = 1;

    // A pointer to the race holding the stage that a copied stage does not take along (a
    // copy of a race, or of a result's race, must not point at the original), and that an
    // assignment into a stage leaves as it was.
    class RaceLink {
    public:
        RaceLink() = default;
        RaceLink(const RaceLink&) noexcept {}
        RaceLink& operator=(const RaceLink&) noexcept { return *this; }
        RaceLink& operator=(const Race* race) noexcept {
            target = race;
            return *this;
        }
        operator const Race*() const noexcept { return target; }
        const Race* operator->() const noexcept { return target; }
        const Race& operator*() const noexcept { return *target; }

    private:
        const Race* target = nullptr;
    };
    // The race holding the stage; not stored. Set by Race::Stages() each time it is read.
    mutable RaceLink parentRace;

    static void Describe(Engine::JsonFields<RaceStage>& f) {
        f.Add("mapId", &RaceStage::mapId);
        f.Add("routeId", &RaceStage::routeId);
        f.Add("format", &RaceStage::format);
        f.Add("date", &RaceStage::date);
        f.Add("resultsId", &RaceStage::resultsId);
        f.Add("laps", &RaceStage::laps);
    }

    // The same object, or a copy with the same stored values.
    bool SameStage(const RaceStage& other) const;
    // 1-based; throws std::runtime_error("Stage does not exist") when the race lacks it.
    int StageNumber() const;
    // The stage before this one; none for stage 1.
    const RaceStage* LastStage() const;
    std::shared_ptr<Kelm::Map> map() const;
    std::shared_ptr<Kelm::Route> route() const;
    // Route name + ", " + map name.
    std::string Name() const;
    std::shared_ptr<RaceResult> Results() const;
    bool HasEnded() const { return Results() != nullptr; }

    // The stage result's lists; none without a result.
    std::optional<std::vector<TimeResult>> ClassificationGC() const;
    std::optional<std::vector<PointsResult>> ClassificationSprint() const;
    std::optional<std::vector<PointsResult>> ClassificationKOM() const;
    std::optional<std::vector<TimeResult>> ClassificationYouth() const;
    // The riders of those lists in order; an entry whose rider is not stored is null.
    using RiderList = std::vector<std::shared_ptr<Rider>>;
    std::optional<RiderList> ClassificationGCRiders() const;
    std::optional<RiderList> ClassificationSprintRiders() const;
    std::optional<RiderList> ClassificationKOMRiders() const;
    std::optional<RiderList> ClassificationYouthRiders() const;

    // The leaders after the previous stage, who wear the jerseys; null when there is none.
    std::shared_ptr<Rider> LeaderGC() const;
    std::shared_ptr<Rider> LeaderSprint() const;
    std::shared_ptr<Rider> LeaderKOM() const;
    std::shared_ptr<Rider> LeaderYouth() const;

    // Sets format from a member name of RaceFormat; throws std::invalid_argument otherwise.
    void UpdateFormat(const std::string& formatName);

    // The stage as a race of type Stage (see Race::FromStage).
    std::shared_ptr<Race> ToRace() const;

private:
    template <typename Row>
    std::shared_ptr<Rider> LeaderOf(int competition, std::vector<Row> RaceResult::*list) const;
};

}  // namespace Kelm

/*
 * Answers questions about one stage by following its ids to a map, a route and a result, and by
 * finding its place in the parent race. StageNumber is the base of the jersey look-ups: LastStage
 * steps back from it, and the leader methods read the lists of that earlier stage's result.
 * StageNumber, LastStage and LeaderGC throw while parentRace is unset. A missing result gives null
 * or an empty optional, which is not the same as an empty list.
 */
#include "Scripts/Content/RaceStage.h"

#include <stdexcept>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

namespace {

// The member pointer picks the list, so one function serves all four classifications. The caller
// gets a copy, which stays valid whatever happens to the result afterwards.
template <typename Row>
std::optional<std::vector<Row>> ListOf(const std::shared_ptr<RaceResult>& result,
                                       std::vector<Row> RaceResult::*list) {
    if (!result) {
        return std::nullopt;
    }
    return (*result).*list;
}

template <typename Row>
std::optional<RaceStage::RiderList> RidersOf(const std::optional<std::vector<Row>>& rows) {
    if (!rows) {
        return std::nullopt;
    }
    RaceStage::RiderList riders;
    for (const Row& row : *rows) {
        // Null riders are kept so that index + 1 still matches the row's position.
        riders.push_back(row.Rider());
    }
    return riders;
}

// Sprint and mountains rows lead only with points; youth rows always.
bool CanLead(const PointsResult& row) {
    return row.points > 0.0f;
}
bool CanLead(const TimeResult&) {
    return true;
}

}  // namespace

// parentRace is left out because a copied stage does not carry it; comparing it would make a copy
// differ from its original.
bool RaceStage::SameStage(const RaceStage& other) const {
    return &other == this ||
           (mapId == other.mapId && routeId == other.routeId && format == other.format &&
            date == other.date && resultsId == other.resultsId && laps == other.laps);
}

int RaceStage::StageNumber() const {
    if (parentRace != nullptr) {
        // A copy of a stage (the one a race of type Stage carries) finds its original.
        const auto& all = parentRace->stages;
        // Identity is tried over the whole list before values. Two stages with equal values would
        // otherwise both get the number of the first; only a copy needs the second pass.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (pass == 0 ? &all[i] == this : SameStage(all[i])) {
                    return static_cast<int>(i) + 1;
                }
            }
        }
    }
    throw std::runtime_error("Stage does not exist");
}

const RaceStage* RaceStage::LastStage() const {
    const int number = StageNumber();
    if (number < 2) {
        return nullptr;
    }
    // Stage 2 gives index 0. The pointer leads into the race's own vector, so it must not be kept
    // across a change to the stages.
    return &parentRace->stages[static_cast<std::size_t>(number) - 2];
}

std::shared_ptr<Map> RaceStage::map() const {
    return Race::FindMap(mapId);
}

std::shared_ptr<Route> RaceStage::route() const {
    return Race::FindRoute(mapId, routeId);
}

std::string RaceStage::Name() const {
    const auto stageRoute = route();
    const auto stageMap = map();
    // A missing route or map leaves its half empty, but the separator stays.
    return (stageRoute ? stageRoute->name : "") + ", " + (stageMap ? stageMap->name : "");
}

std::shared_ptr<RaceResult> RaceStage::Results() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->raceResults.Get(resultsId) : nullptr;
}

std::optional<std::vector<TimeResult>> RaceStage::ClassificationGC() const {
    return ListOf(Results(), &RaceResult::gcResults);
}

std::optional<std::vector<PointsResult>> RaceStage::ClassificationSprint() const {
    return ListOf(Results(), &RaceResult::sprintResults);
}

std::optional<std::vector<PointsResult>> RaceStage::ClassificationKOM() const {
    return ListOf(Results(), &RaceResult::mountainsResults);
}

std::optional<std::vector<TimeResult>> RaceStage::ClassificationYouth() const {
    return ListOf(Results(), &RaceResult::youthResults);
}

std::optional<RaceStage::RiderList> RaceStage::ClassificationGCRiders() const {
    return RidersOf(ClassificationGC());
}

std::optional<RaceStage::RiderList> RaceStage::ClassificationSprintRiders() const {
    return RidersOf(ClassificationSprint());
}

std::optional<RaceStage::RiderList> RaceStage::ClassificationKOMRiders() const {
    return RidersOf(ClassificationKOM());
}

std::optional<RaceStage::RiderList> RaceStage::ClassificationYouthRiders() const {
    return RidersOf(ClassificationYouth());
}

// Throws, through LastStage, for a stage its race does not hold; null covers stage 1, a previous
// stage without a list, and a deleted leader.
std::shared_ptr<Rider> RaceStage::LeaderGC() const {
    const RaceStage* previous = LastStage();
    if (previous == nullptr) {
        return nullptr;
    }
    const auto list = previous->ClassificationGC();
    if (!list || list->empty()) {
        return nullptr;
    }
    return list->front().Rider();
}

template <typename Row>
std::shared_ptr<Rider> RaceStage::LeaderOf(int competition,
                                           std::vector<Row> RaceResult::*list) const {
    // Without a parent race the list is empty, so the range check below returns null before
    // LastStage could throw.
    const auto& competitions =
        parentRace != nullptr ? parentRace->competitions : std::vector<Competition>{};
    if (static_cast<std::size_t>(competition) >= competitions.size() ||
        !competitions[static_cast<std::size_t>(competition)].enabled) {
        return nullptr;
    }
    const RaceStage* previous = LastStage();
    if (previous == nullptr) {
        return nullptr;
    }
    const auto rows = ListOf(previous->Results(), list);
    if (!rows || rows->empty()) {
        return nullptr;
    }
    // The general leader wears his own jersey: the next row leads this competition.
    const Row* leading = &rows->front();
    const auto gcLeader = LeaderGC();
    // Only the first row is compared and at most one is skipped. With sprint rows A 50 and B 32, B
    // leads if A also leads the general classification; if B had 0 points, nobody would.
    if (gcLeader && leading->riderId == gcLeader->id) {
        if (rows->size() < 2) {
            return nullptr;
        }
        leading = &(*rows)[1];
    }
    return CanLead(*leading) ? leading->Rider() : nullptr;
}

std::shared_ptr<Rider> RaceStage::LeaderSprint() const {
    // The numbers 1, 2 and 3 in these three methods are indexes into the race's competitions, so
    // reordering that list changes which switch each jersey obeys.
    return LeaderOf(1, &RaceResult::sprintResults);
}

std::shared_ptr<Rider> RaceStage::LeaderKOM() const {
    return LeaderOf(2, &RaceResult::mountainsResults);
}

std::shared_ptr<Rider> RaceStage::LeaderYouth() const {
    return LeaderOf(3, &RaceResult::youthResults);
}

void RaceStage::UpdateFormat(const std::string& formatName) {
    format = Vendor::ParseEnum<RaceFormat>(formatName);
}

std::shared_ptr<Race> RaceStage::ToRace() const {
    return Race::FromStage(*this);
}

}  // namespace Kelm

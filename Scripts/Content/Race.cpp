/*
 * Works out what a race record implies: its dates, its field, whether it has been run, and what
 * each finishing position earns. Map, route, riders and results are kept as ids and looked up in
 * the Vendor store on each call, so without a store these lookups give null or an empty list.
 * Rewards run from the route through ProfileScore to a pool, which ShareAt divides over the
 * entrants. Dates and results depend on the type: a stage race answers from its stages, which must
 * stay sorted by date, and a race made by FromStage answers from its linked Stage.
 */
#include "Scripts/Content/Race.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

namespace {

constexpr double PrizeShareBase = 1.5;
constexpr double PointsShareBase = 1.25;

// An empty id, an id the store does not hold and a missing store all count as not yet run.
bool ResultExists(const std::string& resultId) {
    const Vendor* store = Vendor::Instance();
    return store && !resultId.empty() && store->raceResults.Contains(resultId);
}

// The bench divides the pools: a delivered bench that is not above zero would make them
// infinite or negative, so the pools keep the default bench then.
float EntrantsBench(const Tuner& tuner) {
    return tuner.rewardsEntrantsBench > 0.0f ? tuner.rewardsEntrantsBench
                                             : Tuner{}.rewardsEntrantsBench;
}

}  // namespace

Race::Race(const std::string& defaultName, const Map& defaultMap) {
    // Must come first, because it also presets mapId and routeId, which the lines below replace
    // with those of the given map.
    SetNewRaceDefaults();
    name = defaultName;
    mapId = defaultMap.id;
    const auto defaultRoute = defaultMap.GetDefaultRoute();
    // A map without a default route clears the preset route id, which belongs to another map.
    routeId = defaultRoute ? defaultRoute->id : "";
}

void Race::SetNewRaceDefaults() {
    mapId = "RidersParadise";
    routeId = "RidersParadise-Short";
    competitions = {
        Competition(GeneralClassification, Engine::Color::blue, true),
        Competition(SprintClassification, Engine::Color::green, true),
        Competition(MountainsClassification, Engine::Color::red, true),
        Competition(YouthClassification, Engine::Color::white, true),
    };
    date = Vendor::RoundUpDate(Engine::DateTime::UtcNow().AddDays(1), Vendor::QuarterHour);
}

// --- Queries --------------------------------------------------------------------------

std::vector<RaceStage>& Race::Stages() {
    // Called for its side effect: the const overload points each stage at this race before the
    // list is handed out.
    static_cast<const Race&>(*this).Stages();
    return stages;
}

const std::vector<RaceStage>& Race::Stages() const {
    for (const RaceStage& stage : stages) {
        // Set again on each call because a copied race has stages that do not yet point at the
        // copy. Code that reads the stages field directly gets no such refresh.
        stage.parentRace = this;
    }
    return stages;
}

Discipline Race::Discipline() const {
    return format == RaceFormat::Road ? Kelm::Discipline::Road : Kelm::Discipline::TimeTrial;
}

std::shared_ptr<Map> Race::FindMap(const std::string& mapId) {
    const Vendor* store = Vendor::Instance();
    return store ? store->maps.Get(mapId) : nullptr;
}

std::shared_ptr<Route> Race::FindRoute(const std::string& mapId, const std::string& routeId) {
    const auto found = FindMap(mapId);
    // Route ids are looked up within their map, so an unknown map gives null whatever the route
    // id.
    return found ? found->routes.Get(routeId) : nullptr;
}

std::shared_ptr<Map> Race::map() const {
    return FindMap(mapId);
}

std::shared_ptr<Route> Race::route() const {
    return FindRoute(mapId, routeId);
}

float Race::LengthKm() const {
    const auto found = route();
    if (!found) {
        return 0.0f;
    }
    // With laps at 3, a 10 km circuit counts as 30 km, while a 10 km route that is not a circuit
    // stays at 10 km.
    return found->circuit ? found->LengthKm() * static_cast<float>(laps) : found->LengthKm();
}

float Race::ElevationM() const {
    const auto found = route();
    if (!found) {
        return 0.0f;
    }
    return found->circuit ? found->ElevationM() * static_cast<float>(laps) : found->ElevationM();
}

std::vector<std::shared_ptr<Rider>> Race::Entrants() const {
    std::vector<std::shared_ptr<Rider>> riders;
    const Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        return riders;
    }
    for (const std::string& riderId : entrants) {
        if (auto rider = store->riders.Get(riderId)) {
            riders.push_back(std::move(rider));
        }
    }
    return riders;
}

// Replaces the whole field and skips null riders. Unlike AddEntrant it does not look for
// duplicates, so the list passed in should hold each rider once.
void Race::SetEntrants(const std::vector<std::shared_ptr<Rider>>& riders) {
    entrants.clear();
    for (const auto& rider : riders) {
        if (rider) {
            entrants.push_back(rider->id);
        }
    }
}

std::vector<std::shared_ptr<Rider>> Race::MyTeamEntrants() const {
    const Vendor* store = Vendor::Instance();
    if (store == nullptr || !store->myPlayerData) {
        return {};
    }
    const std::string& careerTeam = store->myPlayerData->campaign.teamId;
    std::vector<std::shared_ptr<Rider>> mine;
    for (auto& rider : Entrants()) {
        // Without the check for an empty team id, a player who has no team would be matched with
        // entrants whose teamId is empty as well.
        if (!careerTeam.empty() && rider->teamId == careerTeam) {
            mine.push_back(std::move(rider));
        }
    }
    return mine;
}

bool Race::GetTeamEntered(const Team& team) const {
    return !GetTeamEntrants(team).empty();
}

std::vector<std::shared_ptr<Rider>> Race::GetTeamEntrants(const Team& team) const {
    std::vector<std::shared_ptr<Rider>> members;
    for (auto& rider : Entrants()) {
        if (rider->teamId == team.id) {
            members.push_back(std::move(rider));
        }
    }
    return members;
}

std::shared_ptr<RaceResult> Race::Results() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->raceResults.Get(resultsId) : nullptr;
}

std::shared_ptr<Race> Race::ParentRace() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->races.Get(parentRaceId) : nullptr;
}

std::string Race::PresentationName() const {
    // The year comes from StartDate, so a stage race is named after the year of its first stage. A
    // stage is left out because FromStage has already built the parent's presentation name into
    // its name.
    if (isAnnual && type != RaceTypes::Stage) {
        return name + " " + std::to_string(StartDate().Year());
    }
    return name;
}

Engine::DateTime Race::StartDate() const {
    if (type == RaceTypes::Stage) {
        return Stage ? Stage->date : date;
    }
    // Relies on the order kept by SortStages: the first element is the earliest stage, as the last
    // one is the latest in EndDate. A stage race without stages falls back to its own date.
    if (type == RaceTypes::StageRace && !stages.empty()) {
        return stages.front().date;
    }
    return date;
}

Engine::DateTime Race::EndDate() const {
    if (type == RaceTypes::Stage) {
        return Stage ? Stage->date : date;
    }
    if (type == RaceTypes::StageRace && !stages.empty()) {
        return stages.back().date;
    }
    return date;
}

bool Race::HasEnded() const {
    if (type == RaceTypes::Stage) {
        return Stage && ResultExists(Stage->resultsId);
    }
    if (type == RaceTypes::StageRace) {
        // The check for an empty list is needed because all_of is true for an empty range, which
        // would report a stage race without stages as finished.
        return !stages.empty() && std::all_of(stages.begin(), stages.end(), [](const auto& s) {
            return ResultExists(s.resultsId);
        });
    }
    return ResultExists(resultsId);
}

const RaceStage* Race::LastStage() const {
    // Goes through Stages() so that the returned stage has its parentRace set. The pointer leads
    // into the vector, so adding, removing or sorting stages can invalidate it or leave it on
    // another stage.
    return stages.empty() ? nullptr : &Stages().back();
}

int Race::MaxEntrants() const {
    switch (ranking) {
        case TeamRanking::WorldTour:
            return 120;
        case TeamRanking::ProTeam:
            return 80;
        default:
            return 50;
    }
}

int Race::SquadSize() const {
    // An override above 0 wins over the ranking; 0 or a negative value leaves the choice to the
    // ranking.
    if (squadSizeOverride > 0) {
        return squadSizeOverride;
    }
    switch (ranking) {
        case TeamRanking::WorldTour:
            return 8;
        case TeamRanking::ProTeam:
            return 6;
        default:
            return 5;
    }
}

int Race::ProfileScore() const {
    const auto found = route();
    if (!found) {
        return 0;
    }
    // One lap, whatever the number of laps.
    float a = found->LengthKm() + 0.08f * found->ElevationM();
    if (ranking == TeamRanking::Unranked) {
        a *= 0.25f;
    } else if (ranking == TeamRanking::ProTeam) {
        a *= 0.75f;
    }
    if (format != RaceFormat::Road) {
        a *= 4.0f;
    }
    return TruncateToInt(std::ceil(a * Tuner::Instance()->profileScoreMult));
}

// The pool grows with the square of the field: multiplier * score * n * n / bench. Twice the
// entrants give about four times the pool, and no entrants give 0. The count is of stored ids,
// including those that Entrants() would skip as unknown.
int Race::PrizePool() const {
    const auto tuner = Tuner::Instance();
    const auto n = static_cast<float>(entrants.size());
    return TruncateToInt(tuner->prizeMoneyMult * static_cast<float>(ProfileScore()) *
                         (n / EntrantsBench(*tuner)) * n);
}

// The same formula as PrizePool, with the season points multiplier in place of the prize money
// one.
int Race::PointsPool() const {
    const auto tuner = Tuner::Instance();
    const auto n = static_cast<float>(entrants.size());
    return TruncateToInt(tuner->seasonPointsMult * static_cast<float>(ProfileScore()) *
                         (n / EntrantsBench(*tuner)) * n);
}

int Race::ShareAt(int position, int pool, double base) const {
    const auto n = static_cast<int>(entrants.size());
    // Also covers an empty field, for which the sum of weights below would be 0 and the division
    // meaningless.
    if (position < 0 || position >= n) {
        return 0;
    }
    // Each position gets 1/base of the share of the one before it.
    double sum = 0.0;
    // With base 1.5 and three entrants the weights are 2.25, 1.5 and 1, in total 4.75, so a pool
    // of 475 is split into 225, 150 and 100.
    for (int i = 0; i < n; ++i) {
        sum += std::pow(base, n - 1 - i);
    }
    double share = std::pow(base, n - 1 - position) * pool / sum;
    if (!std::isfinite(share)) {
        // A field so large that the weights overflow: the same shares scaled by the winner's.
        sum = 0.0;
        for (int i = 0; i < n; ++i) {
            sum += std::pow(base, -i);
        }
        share = std::pow(base, -position) * pool / sum;
    }
    // Each share is rounded on its own, so the shares may not add up exactly to the pool.
    return RoundHalfEvenToInt(share);
}

int Race::GetPrizeMoneyAt(int position) const {
    return ShareAt(position, PrizePool(), PrizeShareBase);
}

int Race::GetPointsAt(int position) const {
    return ShareAt(position, PointsPool(), PointsShareBase);
}

bool Race::GetCompetitionEnabled(const std::string& competitionName) const {
    // The type decides before the stored list does, because SetNewRaceDefaults enables all four
    // competitions whatever the type.
    if (type == RaceTypes::OneDayRace) {
        return false;
    }
    for (const Competition& competition : competitions) {
        if (competition.name == competitionName) {
            return competition.enabled;
        }
    }
    return false;
}

bool Race::GetCanStartStage(int stageNumber) const {
    // stageNumber counts from 1: stage 3 needs results for indexes 0 and 1, and stage 1 needs
    // none. The second bound keeps a number beyond the last stage from reading past the list; all
    // stages must then have results.
    for (int i = 0; i + 1 < stageNumber && i < StageCount(); ++i) {
        if (!ResultExists(stages[static_cast<std::size_t>(i)].resultsId)) {
            return false;
        }
    }
    return true;
}

Engine::DateTime Race::GetLatestDate() const {
    if (type != RaceTypes::StageRace) {
        return date;
    }
    // Starting from the present means a stage race never gives a past date, even when its stages
    // are over. The other types return their date as it stands.
    Engine::DateTime latest = Engine::DateTime::UtcNow();
    for (const RaceStage& stage : stages) {
        latest = std::max(latest, stage.date);
    }
    return latest;
}

const std::vector<std::string>& Race::Types() {
    // Display names for a choice of type. "Stage" is absent, though GetTypeByName accepts it,
    // since such a race is made by FromStage and not stored.
    static const std::vector<std::string> names = {"One Day Race", "Stage Race"};
    return names;
}

const std::vector<std::string>& Race::Formats() {
    static const std::vector<std::string> names = {"Road", "Individual Time Trial",
                                                   "Team Time Trial"};
    return names;
}

// Takes the display names of Types(), with a space in "Stage Race", whereas UpdateType takes enum
// member names. Unknown text quietly becomes a one-day race instead of throwing.
RaceTypes Race::GetTypeByName(const std::string& typeName) {
    if (typeName == "Stage Race") {
        return RaceTypes::StageRace;
    }
    if (typeName == "Stage") {
        return RaceTypes::Stage;
    }
    return RaceTypes::OneDayRace;
}

RaceFormat Race::GetFormatByName(const std::string& formatName) {
    if (formatName == "Individual Time Trial") {
        return RaceFormat::IndividualTimeTrial;
    }
    if (formatName == "Team Time Trial") {
        return RaceFormat::TeamTimeTrial;
    }
    return RaceFormat::Road;
}

// --- Operations -----------------------------------------------------------------------

void Race::AddEntrant(const Rider& rider) {
    // Keeps rider ids unique within the field. The limits of MaxEntrants and SquadSize are not
    // applied here.
    if (std::find(entrants.begin(), entrants.end(), rider.id) != entrants.end()) {
        throw std::runtime_error(rider.FullName() + " is already entered into race " + name);
    }
    entrants.push_back(rider.id);
}

void Race::AddEntrants(const std::vector<std::shared_ptr<Rider>>& riders) {
    for (const auto& rider : riders) {
        if (rider) {
            AddEntrant(*rider);
        }
    }
}

void Race::RemoveEntrant(const Rider& rider) {
    auto found = std::find(entrants.begin(), entrants.end(), rider.id);
    if (found == entrants.end()) {
        throw std::runtime_error(rider.FullName() + " is not entered into race " + name);
    }
    entrants.erase(found);
}

void Race::AddStage(const RaceStage& stage) {
    stages.push_back(stage);
    // StartDate, EndDate and GetCanStartStage read the stages by position, so the order is
    // restored after each change.
    SortStages();
}

void Race::RemoveStage(const RaceStage& stage) {
    auto same = [&stage](const RaceStage& s) { return stage.SameStage(s); };
    // Removes the first match at most; a stage that is not in the list changes nothing.
    if (auto found = std::find_if(stages.begin(), stages.end(), same); found != stages.end()) {
        stages.erase(found);
    }
    SortStages();
}

void Race::SortStages() {
    // Stages with equal dates keep their relative order, so sorting again does not swap them.
    std::stable_sort(stages.begin(), stages.end(),
                     [](const RaceStage& a, const RaceStage& b) { return a.date < b.date; });
}

void Race::SetRoute(const Kelm::Route& newRoute) {
    // Only the route id changes. mapId must already name the map that holds this route, or route()
    // will not find it.
    routeId = newRoute.id;
}

void Race::UpdateType(const std::string& typeName) {
    type = Vendor::ParseEnum<RaceTypes>(typeName);
}

void Race::UpdateFormat(const std::string& formatName) {
    format = Vendor::ParseEnum<RaceFormat>(formatName);
}

Race Race::Clone() const {
    Race copy = CloneRecord(*this);
    // These run-time links are not part of the JSON, so they are carried over by hand. Both are
    // shared pointers, so the copy refers to the same stage and challenge objects.
    copy.Stage = Stage;
    copy.Challenge = Challenge;
    return copy;
}

std::shared_ptr<Race> Race::CloneAsAnnual() {
    return CloneAsAnnual(Engine::DateTime::UtcNow().Year());
}

std::shared_ptr<Race> Race::CloneAsAnnual(int year) {
    // clonedAsAnnual is not tested here, so a second call makes a second copy; a caller that wants
    // one per edition has to look at the flag first.
    if (!isAnnual || type == RaceTypes::Stage) {
        return nullptr;
    }
    auto copy = std::make_shared<Race>(Clone());
    copy->date = Vendor::SetYear(copy->date, year);
    for (RaceStage& stage : copy->stages) {
        stage.date = Vendor::SetYear(stage.date, year);
        // A result id left here would let HasEnded and GetCanStartStage take last year's result
        // for the new edition's.
        stage.resultsId.clear();
    }
    // A new id keeps the copy apart from this race, as Clone keeps the old one. The copy starts
    // with no entrants and no result, and its cleared flag marks it as not yet copied itself.
    // Adding it to the store is left to the caller.
    copy->id = DataManagement::GenerateUUID();
    copy->entrants.clear();
    copy->resultsId.clear();
    copy->clonedAsAnnual = false;
    clonedAsAnnual = true;
    return copy;
}

std::shared_ptr<Race> Race::FromStage(const RaceStage& stage) {
    const int number = stage.StageNumber();
    // The stage must already point at its race; one taken from Stages() does.
    const Race& parent = *stage.parentRace;
    auto race = std::make_shared<Race>();
    // Carries over the fields that a stage and a race share by name. It runs before the
    // assignments below so that the name, ranking, type and parent id set there have the last
    // word.
    Engine::Json::ValueFromJson(Engine::Json::ValueToJson(stage), *race, "stage");
    // Stage 3 of an annual race "Tour" starting in 2025 becomes "Tour 2025 Stage 3".
    race->name = parent.PresentationName() + " Stage " + std::to_string(number);
    race->ranking = parent.ranking;
    race->type = RaceTypes::Stage;
    race->parentRaceId = parent.id;
    // The stage being ridden keeps pointing at its stage race, which outlives the ride.
    race->Stage = std::make_shared<RaceStage>(stage);
    race->Stage->parentRace = &parent;
    // The field comes through the store, so ids without a stored rider are dropped, and a rider
    // listed twice in the parent makes AddEntrants throw.
    race->AddEntrants(parent.Entrants());
    return race;
}

}  // namespace Kelm

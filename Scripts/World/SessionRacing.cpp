/*
 * Answers race questions for a session: which stage and stage race it belongs to, its format, name
 * and laps, and when each rider or team starts. Most answers are worked out from the shared race
 * pointer on each call, so they follow changes to it, and a null race gives a fallback. A stage is
 * told apart by the race's type alone, and the format lookup builds on that test.
 */
#include "Scripts/World/SessionRacing.h"

#include <algorithm>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"

namespace Kelm {

SessionRacing::SessionRacing(std::shared_ptr<Map> map, std::shared_ptr<Route> route,
                             Discipline discipline, std::vector<std::shared_ptr<Rider>> riders,
                             float timeOfDay, Weather weather, std::shared_ptr<Race> race)
    : Session(std::move(map), std::move(route), SessionType::Racing, discipline, timeOfDay,
              weather),
      riders(std::move(riders)),
      race(std::move(race)) {}

std::shared_ptr<RaceStage> SessionRacing::stage() const {
    if (!race || race->type != RaceTypes::Stage)
        return nullptr;
    return race->Stage;
}

std::shared_ptr<Race> SessionRacing::RootRace() const {
    if (!race || race->type != RaceTypes::Stage)
        return race;
    return race->ParentRace();
}

void SessionRacing::TakeEnergyGel() {
    const Vendor* store = Vendor::Instance();
    const std::string careerTeamId = CareerTeamId();
    std::shared_ptr<Team> careerTeam =
        (store != nullptr && !careerTeamId.empty()) ? store->GetTeam(careerTeamId) : nullptr;
    if (careerTeam) {
        for (const Engine::Handle<Player>& handle : GetPlayersOfTeam(careerTeam)) {
            if (RiderAI* ai = handle->riderAI.Get())
                ai->TakeEnergyGel();
        }
    }
    // Cleared even when no career team was found, so a call uses up the gel whether or not a rider
    // took it.
    gelAvailable = false;
}

RaceFormat SessionRacing::Format() const {
    if (!race)
        return RaceFormat::Road;
    // A stage's own format wins over the race's; a race of stage type whose Stage is null falls
    // back to the race's format.
    const std::shared_ptr<RaceStage> current = stage();
    return current ? current->format : race->format;
}

double SessionRacing::GetStartTimeOf(const Engine::Handle<Player>& player) const {
    int index = -1;
    for (std::size_t i = 0; i < originPlayers.size(); ++i) {
        // Counts from the back: of three players, originPlayers[2] starts at startTime and
        // originPlayers[0] two ramp intervals later.
        if (originPlayers[originPlayers.size() - 1 - i] == player) {
            index = static_cast<int>(i);
            break;
        }
    }
    return startTime + World::StartRampRate * index;
}

double SessionRacing::GetStartTimeOf(const std::shared_ptr<Team>& team) const {
    // Teams, unlike single riders, start in list order: the first of TeamsSorted goes at
    // startTime.
    const std::vector<std::shared_ptr<Team>> sorted = TeamsSorted();
    int index = -1;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] == team) {
            index = static_cast<int>(i);
            break;
        }
    }
    return startTime + World::StartRampRate * index;
}

std::string SessionRacing::FullNamePrefix() const {
    return race ? race->name : "";
}

std::string SessionRacing::Name() const {
    return race ? race->PresentationName() : "";
}

int SessionRacing::Loops() const {
    if (!race || !route || !route->circuit)
        return 1;
    // Laps count only on a circuit route, and a stored 0 still gives one loop.
    return std::max(1, race->laps);
}

}  // namespace Kelm

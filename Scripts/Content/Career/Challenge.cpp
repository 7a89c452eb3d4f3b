/*
 * Turns a career challenge into a race that can be run and fills its start list. Race() takes a
 * stored race, one of its stages or a new race, then lays the challenge's name, ranking, date,
 * entrants and squad size over it and links the race back to the challenge. Difficulty() and
 * UpdateChallenge() each build such a race just to read from it. The entrants UpdateChallenge()
 * picks stay in the challenge, which is how later Race() calls come to carry them.
 */
#include "Scripts/Content/Career/Challenge.h"

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm::Career {

int Challenge::Number() const {
    const auto owner = Season();
    if (!owner) {
        return 0;
    }
    for (std::size_t i = 0; i < owner->challenges.size(); ++i) {
        // Compared by address, so a copy of a challenge held outside the season's list gets 0.
        if (&owner->challenges[i] == this) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

Engine::DateTime Challenge::dateTime() const {
    return Engine::DateTime::Today().AddHours(hour);
}

float Challenge::Difficulty() const {
    const auto race = Race();
    const auto route = race ? race->route() : nullptr;
    const float routeDifficulty = route ? route->Difficulty() : 0.0f;
    // The route weighs 1 and the ranking 0.3, and dividing by their sum brings the result back to
    // the route's scale. A ranking with enum value 2 on a route of 0.5 gives (0.3 + 0.5) / 1.3,
    // about 0.62.
    return ((static_cast<float>(static_cast<int>(ranking)) + 1.0f) / 3.0f * 0.3f +
            routeDifficulty) /
           1.3f;
}

std::shared_ptr<Challenge> Challenge::SharedSelf() const {
    // The challenge lives inside its season: the link shares the season's ownership.
    auto self = const_cast<Challenge*>(this);
    // Whoever holds this pointer, such as a race made by Race(), keeps the whole season alive and
    // with it the list the challenge sits in.
    return std::shared_ptr<Challenge>(Season(), self);
}

std::shared_ptr<Kelm::Race> Challenge::Race() const {
    std::shared_ptr<Kelm::Race> race;
    std::vector<std::string> raceEntrants = entrants;
    if (!raceId.empty()) {
        const Vendor* store = Vendor::Instance();
        const auto stored = store ? store->races.Get(raceId) : nullptr;
        if (!stored) {
            return nullptr;
        }
        const auto& stages = stored->Stages();
        if (stored->IsStageRace() && stageNumber > 1 && !stages.empty()) {
            // Only the riders classified after the first stage go on.
            if (const auto first = stages.front().Results()) {
                // If the first stage has no results, the challenge's own entrants are used.
                raceEntrants = first->RiderUUIDS();
            }
        }
        if (stageNumber > 0) {
            // Stage numbers start at 1: with two stages, 2 reads index 1 and 3 is refused.
            if (static_cast<std::size_t>(stageNumber) > stages.size()) {
                return nullptr;
            }
            race = Kelm::Race::FromStage(stages[static_cast<std::size_t>(stageNumber) - 1]);
        } else {
            race = std::make_shared<Kelm::Race>(stored->Clone());
        }
    } else {
        race = std::make_shared<Kelm::Race>();
        race->SetNewRaceDefaults();
        race->type = type;
        race->format = format;
        race->routeId = route;
        race->mapId = map;
        race->laps = laps;
    }
    race->name = name;
    race->ranking = ranking;
    race->date = dateTime();
    race->entrants = std::move(raceEntrants);
    race->squadSizeOverride = squadSize;
    race->readOnly = true;
    race->Challenge = SharedSelf();
    return race;
}

void Challenge::UpdateChallenge() {
    const auto race = Race();
    // The squads are drawn once: a list that already has riders is kept, so repeated calls do not
    // change the field.
    if (!entrants.empty()) {
        return;
    }
    Vendor* store = Vendor::Instance();
    if (!store || !race) {
        return;
    }
    const Campaign* campaign = Campaign::Instance();
    const std::string careerTeamId = campaign ? campaign->teamId : "";
    const int squadSize = race->SquadSize();
    std::vector<std::shared_ptr<Team>> shuffled;
    for (const auto& [id, team] : store->teams) {
        shuffled.push_back(team);
    }
    Vendor::Shuffle(shuffled);
    // A ranked challenge takes any ranked team and at most three unranked ones, an unranked
    // challenge only unranked teams. The field may therefore stay smaller than asked: ten wanted
    // teams with six ranked and eight unranked to choose from give nine squads.
    const bool ranked = ranking != TeamRanking::Unranked;
    int added = 0;
    int unrankedAdmitted = 0;
    for (const auto& team : shuffled) {
        if (added >= teams) {
            break;
        }
        if (!team || (!careerTeamId.empty() && team->id == careerTeamId)) {
            continue;
        }
        const bool teamUnranked = team->Ranking() == TeamRanking::Unranked;
        if (ranked && teamUnranked) {
            if (unrankedAdmitted >= 3) {
                continue;
            }
            ++unrankedAdmitted;
        } else if (!ranked && !teamUnranked) {
            continue;
        }
        auto riders = team->Riders();
        Vendor::Shuffle(riders);
        std::vector<std::string> squad;
        std::shared_ptr<Rider> captain;
        // The first road captain in the shuffled order is seated before the others, so filling up
        // the squad cannot leave him out.
        for (const auto& rider : riders) {
            if (rider->role == TeamRole::RoadCaptain) {
                captain = rider;
                squad.push_back(rider->id);
                break;
            }
        }
        for (const auto& rider : riders) {
            if (static_cast<int>(squad.size()) >= squadSize) {
                break;
            }
            // The captain is already in the squad and must not be entered twice. Without a captain
            // the pointer is null and the squad is simply the first riders of the shuffle, or all
            // of them when the team has too few.
            if (rider != captain) {
                squad.push_back(rider->id);
            }
        }
        entrants.insert(entrants.end(), squad.begin(), squad.end());
        ++added;
    }
}

}  // namespace Kelm::Career

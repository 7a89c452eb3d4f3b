/*
 * Moves the player's career along: finds the career team, steps through challenges and seasons,
 * and starts the career over. Kredos and inventory are read and written through team(), so they
 * live on the Team object and not here. The season and challenge are plain indexes that are
 * checked against the loaded seasons when they are used. AdvanceChallenge, AdvanceSeason and Reset
 * change them first and then have the store save the player data, while SetTeam, SetKredos and
 * SetInventory leave saving to the caller.
 */
#include "Scripts/Content/Campaign.h"

#include <cmath>

#include "Scripts/Content/ContentCreatorUtility.h"
#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

Campaign* Campaign::Instance() {
    Vendor* store = Vendor::Instance();
    if (!store || !store->myPlayerData || store->myPlayerData->id == 0) {
        return nullptr;
    }
    // Points into the player data object, so it must not be kept beyond that object's life.
    return &store->myPlayerData->campaign;
}

std::shared_ptr<Team> Campaign::team() const {
    // The cache is a weak pointer: it does not keep the team alive, and once the team object is
    // gone the lookup by id runs again.
    if (auto cached = cachedTeam.lock()) {
        return cached;
    }
    const Vendor* store = Vendor::Instance();
    if (!store || teamId.empty()) {
        return nullptr;
    }
    auto found = store->GetTeam(teamId);
    cachedTeam = found;
    return found;
}

void Campaign::SetTeam(const Team& newTeam) {
    teamId = newTeam.id;
    // Without this, team() would go on returning the previous team for as long as that object
    // lives.
    cachedTeam.reset();
}

int Campaign::Kredos() const {
    const auto careerTeam = team();
    return careerTeam ? careerTeam->kredos : 0;
}

void Campaign::SetKredos(int value) {
    // Without a career team the value is dropped, and Kredos() goes on returning 0.
    if (const auto careerTeam = team()) {
        careerTeam->kredos = value;
    }
}

std::vector<std::string> Campaign::Inventory() const {
    const auto careerTeam = team();
    return careerTeam ? careerTeam->inventory : std::vector<std::string>{};
}

void Campaign::SetInventory(const std::vector<std::string>& value) {
    if (const auto careerTeam = team()) {
        careerTeam->inventory = value;
    }
}

std::shared_ptr<Career::Season> Campaign::CurrentSeason() const {
    return Career::Season::GetSeason(currentSeason);
}

Career::Challenge* Campaign::CurrentChallenge() const {
    const auto season = CurrentSeason();
    if (!season || currentChallenge < 0 ||
        static_cast<std::size_t>(currentChallenge) >= season->challenges.size()) {
        return nullptr;
    }
    return &season->challenges[static_cast<std::size_t>(currentChallenge)];
}

float Campaign::SeasonProgress() const {
    const auto season = CurrentSeason();
    if (!season || season->challenges.empty()) {
        return 0;
    }
    // Rounded down: index 2 of 7 challenges is 28.57 and gives 28. A completed season, whose index
    // equals the count, gives 100.
    return std::floor(static_cast<float>(currentChallenge) /
                      static_cast<float>(season->challenges.size()) * 100.0f);
}

void Campaign::AdvanceChallenge() {
    const auto season = CurrentSeason();
    const int count = season ? static_cast<int>(season->challenges.size()) : 0;
    // The stored index may be anything: compared before adding, it cannot overflow.
    if (currentChallenge >= count - 1) {
        // With five challenges, index 4 ends here and becomes 5, one past the last, so
        // CurrentChallenge() returns null. Without a season the count is 0, and index 0 is marked
        // complete and stays 0.
        seasonComplete = true;
        currentChallenge = count;
    } else {
        currentChallenge += 1;
    }
    if (Vendor* store = Vendor::Instance()) {
        store->SavePlayerData(true);
    }
}

bool Campaign::AdvanceSeason() {
    Vendor* store = Vendor::Instance();
    // The size is cast to int before 1 is taken off: an empty list gives -1 and is refused, where
    // the unsigned size would wrap to a huge number.
    if (!store || currentSeason >= static_cast<int>(store->careerSeasons.size()) - 1) {
        return false;
    }
    currentSeason += 1;
    seasonDistance = 0;
    seasonElevation = 0;
    seasonTime = 0;
    currentChallenge = 0;
    seasonComplete = false;
    for (const auto& [id, team] : store->teams) {
        // Has to come before the zeroing below, or last season's points would be lost.
        team->lastSeasonPoints = team->seasonPoints;
        team->seasonPoints = 0;
        store->SaveTeam(team, true);
    }
    store->SavePlayerData(true);
    return true;
}

void Campaign::Reset() {
    teamId.clear();
    cachedTeam.reset();
    currentSeason = 0;
    currentChallenge = 0;
    seasonTime = 0;
    seasonDistance = 0;
    seasonElevation = 0;
    seasonComplete = false;
    Vendor* store = Vendor::Instance();
    if (!store) {
        return;
    }
    if (store->myPlayerData) {
        auto& props = store->myPlayerData->props;
        // The achieved and reward keys in Progress::Goals all start with "bg", so the beginner
        // goals and their payments both count as open again.
        std::erase_if(props, [](const auto& entry) {
            return entry.first.starts_with("bg") || entry.first.starts_with("tip");
        });
        store->SavePlayerData(true);
    }
    for (const auto& [id, rider] : store->riders) {
        // A rider without a team draws his new fitness from the unranked band.
        const auto riderTeam = rider->team();
        rider->stats.fitness = ContentCreatorUtility::GetFitnessFor(
            riderTeam ? riderTeam->Ranking() : TeamRanking::Unranked);
    }
    if (Cron* clock = Cron::Instance()) {
        clock->UpdateRoutine();
    }
}

}  // namespace Kelm

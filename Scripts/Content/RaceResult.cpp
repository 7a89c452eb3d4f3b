/*
 * Answers questions about a stored result from its own lists and the current store. Season and
 * RiderUUIDS depend on what the store holds now, while the position look-ups use the ids kept in
 * the rows. ContainsTeam can therefore be true for a team whose best position is -1, once a
 * finisher has moved there.
 */
#include "Scripts/Content/RaceResult.h"

#include <algorithm>

#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/ResultRows.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

int RaceResult::SeasonScore() const {
    // With 25 finishers the ratio is 0.5, so a profile score of 40 counts 20.
    const float ratio = std::min(static_cast<float>(results.size()) / 50.0f, 1.2f);
    return RoundHalfEvenToInt(ratio * static_cast<float>(race.ProfileScore()));
}

std::shared_ptr<Career::Season> RaceResult::Season() const {
    const Vendor* store = Vendor::Instance();
    // Season numbers start at 1; a 0 let through would wrap round in the subtraction below.
    if (store == nullptr || season < 1 ||
        static_cast<std::size_t>(season) > store->careerSeasons.size()) {
        return nullptr;
    }
    return store->careerSeasons[static_cast<std::size_t>(season) - 1];
}

std::vector<std::string> RaceResult::RiderUUIDS() const {
    std::vector<std::string> ids;
    for (const TimeResult& row : gcResults) {
        // Skipped riders close the gap, so an index here is not always the classification
        // position.
        if (row.Rider()) {
            ids.push_back(row.riderId);
        }
    }
    return ids;
}

bool RaceResult::ContainsRider(const Rider& rider) const {
    return ResultRows::RiderPosition(results, rider) != -1;
}

bool RaceResult::ContainsTeam(const Team& team) const {
    return ResultRows::ContainsTeam(results, team);
}

int RaceResult::GetRiderPosition(const Rider& rider) const {
    return ResultRows::RiderPosition(results, rider);
}

int RaceResult::GetTeamBestPosition(const Team& team) const {
    return ResultRows::TeamBestPosition(results, team);
}

}  // namespace Kelm

/*
 * Answers rider and team questions about an online event by handing its finishing list to the same
 * look-ups a stored result uses, so both follow the same matching rules.
 */
#include "Scripts/Content/RemoteRaceResult.h"

#include "Scripts/Content/ResultRows.h"

namespace Kelm {

bool RemoteRaceResult::ContainsRider(const Rider& rider) const {
    return ResultRows::RiderPosition(results, rider) != -1;
}

bool RemoteRaceResult::ContainsTeam(const Team& team) const {
    return ResultRows::ContainsTeam(results, team);
}

int RemoteRaceResult::GetRiderPosition(const Rider& rider) const {
    return ResultRows::RiderPosition(results, rider);
}

int RemoteRaceResult::GetTeamBestPosition(const Team& team) const {
    return ResultRows::TeamBestPosition(results, team);
}

}  // namespace Kelm

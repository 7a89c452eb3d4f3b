#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RemoteSessionResult.h"
#include "Scripts/Content/TimeResult.h"

namespace Kelm {

class Rider;
class Team;

// The result of an online event, built from the game server's lists; never stored.
class RemoteRaceResult {
public:
    std::string name;
    double timestamp = 0;  // Unix seconds
    Kelm::Race race;
    std::vector<RemoteSessionResult> results;
    std::vector<TimeResult> gcResults;
    std::vector<PointsResult> sprintResults;
    std::vector<PointsResult> mountainsResults;
    std::vector<TimeResult> youthResults;

    bool ContainsRider(const Rider& rider) const;
    bool ContainsTeam(const Team& team) const;
    int GetRiderPosition(const Rider& rider) const;
    int GetTeamBestPosition(const Team& team) const;
};

}  // namespace Kelm

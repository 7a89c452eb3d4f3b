/*
 * Words a challenge goal for display and checks it against a race's finishing rows. One pass over
 * the rows collects the career team's best place, its fastest time and the fastest time of all,
 * and the key then decides which of these are compared with the value. An unknown key gets a
 * placeholder label and is never achieved.
 */
#include "Scripts/Content/Career/Objective.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm::Career {

int Objective::ValueAsInt() const {
    // Converting NaN or infinity to int is undefined; the 0 used instead means any position for a
    // Position goal.
    if (!std::isfinite(value)) {
        return 0;
    }
    const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    // nearbyint follows the current rounding mode, so that is set for this one call and put back
    // afterwards. 2.5 gives 2 and 3.5 gives 4.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(clamped);
    std::fesetround(previous);
    return static_cast<int>(rounded);
}

std::string Objective::Label() const {
    if (key == Position) {
        const int n = ValueAsInt();
        if (n == 1) {
            return "Win the race";
        }
        if (n == 0) {
            return "Finish in any position";
        }
        return "Finish race in " + Vendor::AddOrdinal(n) + " or better";
    }
    if (key == TimeLimit) {
        return fmt::format("Finish within {} minutes of winner", value);
    }
    return "UNKNOWN OBJECTIVE LABEL";
}

bool Objective::GetIsAchieved(const std::vector<SessionResult>& results) const {
    std::string careerTeamId;
    if (const Campaign* campaign = Campaign::Instance()) {
        careerTeamId = campaign->teamId;
    }
    // The starting values stand for "no career rider finished": they lose to any normal place or
    // time.
    int best = 99999;
    double winnerTime = 1000000000.0;
    double teamTime = 1000000000.0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const SessionResult& row = results[i];
        winnerTime = std::min(winnerTime, static_cast<double>(row.time));
        const auto rider = row.Rider();
        if (careerTeamId.empty() || !rider || rider->teamId != careerTeamId) {
            continue;
        }
        best = std::min(best, static_cast<int>(i) + 1);
        teamTime = std::min(teamTime, static_cast<double>(row.time));
    }
    if (key == Position) {
        const int n = ValueAsInt();
        return n == 0 || best <= n;
    }
    if (key == TimeLimit) {
        // The limit itself is too late: with a winner at 3600 seconds and a value of 2, 3719
        // passes and 3720 does not.
        return teamTime < winnerTime + value * 60.0;
    }
    return false;
}

}  // namespace Kelm::Career

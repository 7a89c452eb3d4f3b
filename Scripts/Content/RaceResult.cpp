#include "Scripts/Content/RaceResult.h"

#include <stdexcept>

#include "Scripts/Content/Team.h"

namespace Kelm {

int RaceResult::GetTeamBestPosition(const Team& team) const {
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].teamId == team.id) {
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

int RaceResult::SeasonScore() const {
    throw std::logic_error("RaceResult.SeasonScore needs race profile scores, not built yet");
}

}  // namespace Kelm

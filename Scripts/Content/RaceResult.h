#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/SessionResult.h"

namespace Kelm {

class Team;

// The stored result of one race or stage.
class RaceResult : public DataItem {
public:
    std::string id;  // the file name; not stored
    int season = 0;  // the career season's number when run
    // The finishing list, best time first.
    std::vector<SessionResult> results;

    static void Describe(Engine::JsonFields<RaceResult>& f) {
        f.Base<DataItem>();
        f.Add("season", &RaceResult::season);
        f.Add("results", &RaceResult::results);
    }

    // 1-based position of the first row whose stored team is the team; -1 when absent.
    int GetTeamBestPosition(const Team& team) const;
    // STAND-IN: the value for a rider's palmares needs the race's profile score, which the
    // race rules bring; until then it throws std::logic_error.
    int SeasonScore() const;
};

}  // namespace Kelm

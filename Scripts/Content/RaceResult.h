#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/SessionResult.h"
#include "Scripts/Content/TimeResult.h"
#include "engine/Services/DateTime.h"

namespace Kelm {

class Rider;
class Team;
namespace Career {
class Season;
}

// The stored result of one race or stage: the finishing list and the four classifications.
class RaceResult : public DataItem {
public:
    std::string id;  // the file name; not stored
    // Race name, route name and map name joined by " - ".
    std::string name;
    Engine::DateTime date;  // UTC time of the finish
    // The race or stage as it was run, stored whole.
    Kelm::Race race;
    int season = 0;  // the career season's number when run; 0 without a season
    // The finishing list, best time first: index + 1 is the position.
    std::vector<SessionResult> results;
    std::vector<TimeResult> gcResults;
    std::vector<PointsResult> sprintResults;
    std::vector<PointsResult> mountainsResults;
    std::vector<TimeResult> youthResults;

    static void Describe(Engine::JsonFields<RaceResult>& f) {
        f.Base<DataItem>();
        f.Add("name", &RaceResult::name);
        f.Add("date", &RaceResult::date);
        f.Add("race", &RaceResult::race);
        f.Add("season", &RaceResult::season);
        f.Add("results", &RaceResult::results);
        f.Add("gcResults", &RaceResult::gcResults);
        f.Add("sprintResults", &RaceResult::sprintResults);
        f.Add("mountainsResults", &RaceResult::mountainsResults);
        f.Add("youthResults", &RaceResult::youthResults);
    }

    // The value for a rider's palmares: the race's profile score scaled by the field size
    // (50 finishers count once, 60 or more 1.2 times).
    int SeasonScore() const;
    // The career season whose number is `season`; null when there is none.
    std::shared_ptr<Career::Season> Season() const;
    // The general classification's rider ids whose riders still exist, in order.
    std::vector<std::string> RiderUUIDS() const;
    bool ContainsRider(const Rider& rider) const;
    // Whether a finisher belongs to the team now (deleted riders do not count).
    bool ContainsTeam(const Team& team) const;
    // 1-based position of the rider's first row; -1 when absent.
    int GetRiderPosition(const Rider& rider) const;
    // 1-based position of the first row whose stored team is the team; -1 when absent.
    int GetTeamBestPosition(const Team& team) const;

    RaceResult Clone() const { return CloneRecord(*this); }
};

}  // namespace Kelm

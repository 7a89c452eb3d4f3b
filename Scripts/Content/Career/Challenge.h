#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Career/Objective.h"
#include "Scripts/Content/RaceFormat.h"
#include "Scripts/Content/RaceTypes.h"
#include "Scripts/Content/TeamRanking.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {
class Race;
}

namespace Kelm::Career {

class Season;

// One race goal of a career season: a race made from scratch or taken from the store (or one
// of its stages), with the objectives the career team must meet to move on.
class Challenge {
public:
    std::string name;
    std::string description;
    std::string map;
    std::string route;
    int hour = 0;
    int squadSize = 0;  // 0 keeps the ranking's squad size
    int teams = 0;      // computer teams to enter
    int laps = 1;
    std::string raceId;   // a stored race to use instead of making one
    int stageNumber = 0;  // 1-based stage of that race; 0 for the whole race
    std::vector<std::string> entrants;
    RaceFormat format = RaceFormat::Road;
    RaceTypes type = RaceTypes::Stage;
    TeamRanking ranking = TeamRanking::Unranked;
    std::vector<Objective> objectives;

    static void Describe(Engine::JsonFields<Challenge>& f) {
        f.Add("name", &Challenge::name);
        f.Add("description", &Challenge::description);
        f.Add("map", &Challenge::map);
        f.Add("route", &Challenge::route);
        f.AddInRange("hour", &Challenge::hour, 0, 23);
        f.AddInRange("squadSize", &Challenge::squadSize, 0, 1000);
        f.AddInRange("teams", &Challenge::teams, 0, 10000);
        f.AddInRange("laps", &Challenge::laps, 1, 1000);
        f.Add("raceId", &Challenge::raceId);
        f.AddInRange("stageNumber", &Challenge::stageNumber, 0, 1000);
        f.Add("entrants", &Challenge::entrants);
        f.Add("format", &Challenge::format);
        f.Add("type", &Challenge::type);
        f.Add("ranking", &Challenge::ranking);
        f.Add("objectives", &Challenge::objectives);
    }

    // The season the challenge belongs to, set when the seasons are loaded; not stored.
    std::shared_ptr<Career::Season> Season() const { return season.lock(); }
    void SetSeason(const std::shared_ptr<Career::Season>& owner) { season = owner; }

    // The position in the season's list + 1; 0 without a season.
    int Number() const;
    // Today's local date at hour:00:00.
    Engine::DateTime dateTime() const;
    float Difficulty() const;
    // The race to run, made anew on every read: a copy of the stored race (or a race made from
    // one of its stages), or a new race. The stored race itself is never changed. Null when
    // raceId names no stored race or a stage it does not have.
    std::shared_ptr<Kelm::Race> Race() const;
    // Fills an empty entrant list with squads of computer teams.
    void UpdateChallenge();

private:
    std::weak_ptr<Career::Season> season;
    std::shared_ptr<Challenge> SharedSelf() const;
};

}  // namespace Kelm::Career

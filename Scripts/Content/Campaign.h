#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Champions.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

class Team;

// The player's career state, stored in the profile as its field "campaign": the career team,
// the season and challenge reached and the season's totals.
class Campaign {
public:
    std::string teamId;
    int currentSeason = 0;      // 0-based index into the loaded seasons
    int currentChallenge = 0;   // the season's challenge count once it is complete
    float seasonTime = 0;       // seconds
    float seasonDistance = 0;   // km
    float seasonElevation = 0;  // m
    bool seasonComplete = false;
    Kelm::Champions Champions;

    static void Describe(Engine::JsonFields<Campaign>& f) {
        f.Add("teamId", &Campaign::teamId);
        f.Add("currentSeason", &Campaign::currentSeason);
        f.Add("currentChallenge", &Campaign::currentChallenge);
        f.Add("seasonTime", &Campaign::seasonTime);
        f.Add("seasonDistance", &Campaign::seasonDistance);
        f.Add("seasonElevation", &Campaign::seasonElevation);
        f.Add("seasonComplete", &Campaign::seasonComplete);
        f.Add("Champions", &Campaign::Champions);
    }

    // The signed-in profile's campaign; null without a profile or with a profile whose id is 0.
    static Campaign* Instance();

    // The career team, looked up once and kept until SetTeam or Reset; null when none.
    std::shared_ptr<Team> team() const;
    void SetTeam(const Team& newTeam);
    int Kredos() const;
    void SetKredos(int value);
    std::vector<std::string> Inventory() const;
    void SetInventory(const std::vector<std::string>& value);

    std::shared_ptr<Career::Season> CurrentSeason() const;
    // Null when either index is outside its list.
    Career::Challenge* CurrentChallenge() const;
    // The share of the current season's challenges passed, in whole percent; 0 without a
    // season of challenges.
    float SeasonProgress() const;

    void AdvanceChallenge();
    // False (nothing changed) on the last season.
    bool AdvanceSeason();
    // A new career: the career state and the beginner goals and tips start again.
    void Reset();

private:
    mutable std::weak_ptr<Team> cachedTeam;
};

}  // namespace Kelm

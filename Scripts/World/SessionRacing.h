#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/RaceFormat.h"
#include "Scripts/World/MiniClassificationType.h"
#include "Scripts/World/Session.h"

namespace Kelm {

class Race;
class RaceResult;
class RaceStage;

// A race session: a one-day race, a stage of a stage race, a quick race or an online event.
class SessionRacing : public Session {
public:
    SessionRacing(std::shared_ptr<Map> map, std::shared_ptr<Route> route, Discipline discipline,
                  std::vector<std::shared_ptr<Rider>> riders, float timeOfDay, Weather weather,
                  std::shared_ptr<Race> race);

    std::vector<std::shared_ptr<Rider>> riders;  // entrants to spawn
    std::shared_ptr<Race> race;
    std::vector<PointsResult> resultsSprint;
    std::vector<PointsResult> resultsKOM;
    bool gelAvailable = false;
    double lastGelAvailable = 0;
    std::shared_ptr<RaceResult> raceResult;

    // The race's stage when the race is one; else null.
    std::shared_ptr<RaceStage> stage() const;
    // The race, or for a stage its stage race (null when that race is not stored).
    std::shared_ptr<Race> RootRace() const;
    // How the race (or its stage) is ridden; Road without a race.
    RaceFormat Format() const;
    // Every career-team rider of the session takes a gel; the gel is then used up.
    void TakeEnergyGel();
    // Engine time of a rider's time-trial start: the line-up is started from its end.
    double GetStartTimeOf(const Engine::Handle<Player>& player) const;
    double GetStartTimeOf(const std::shared_ptr<Team>& team) const;

    // Points at the sprint or mountain line for the rider crossing it now (SessionClassify.cpp).
    void ClassifyPoints(const Engine::Handle<Player>& player, MiniClassificationType type);
    int GetSprintPointsByRiderID(const std::string& riderId) const;
    int GetKOMPointsByRiderID(const std::string& riderId) const;

    std::string Name() const override;
    int Loops() const override;

protected:
    std::string FullNamePrefix() const override;
};

}  // namespace Kelm

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Competition.h"
#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/RaceFormat.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/RaceTypes.h"
#include "Scripts/Content/TeamRanking.h"
#include "engine/Services/DateTime.h"

namespace Kelm {

class Map;
class RaceResult;
class Rider;
class Route;
class Team;
namespace Career {
class Challenge;
}

// A one-day race or a stage race of the calendar, or (type Stage, never stored) one stage of
// a stage race made into a race to be ridden.
class Race : public DataItem {
public:
    static inline const std::string GeneralClassification = "General Classification";
    static inline const std::string SprintClassification = "Sprint Classification";
    static inline const std::string MountainsClassification = "Mountains Classification";
    static inline const std::string YouthClassification = "Youth Classification";

    std::string id;  // the file name; not stored
    std::string name;
    std::string mapId;
    std::string routeId;
    std::string resultsId;  // the race result once run
    bool clonedAsAnnual = false;
    int laps = 1;
    bool hideFromCalendar = false;
    bool manualEntry = false;               // computer teams are not entered by the career clock
    std::string parentRaceId;               // for a race made from a stage: the stage race
    std::vector<Competition> competitions;  // general, sprint, mountains, youth
    std::vector<RaceStage> stages;          // sorted by date
    std::vector<std::string> entrants;      // rider ids, in order of entry
    TeamRanking ranking = TeamRanking::Unranked;
    RaceTypes type = RaceTypes::OneDayRace;
    RaceFormat format = RaceFormat::Road;
    Engine::DateTime date;  // start of a one-day race
    bool isAnnual = false;
    int squadSizeOverride = 0;  // riders per team when above 0
    // Run-time links, not stored: the career challenge that made the race, and for a race of
    // type Stage the stage it stands for.
    std::shared_ptr<Career::Challenge> Challenge;
    std::shared_ptr<RaceStage> Stage;

    Race() = default;
    // A race with the store's defaults on the map and its default route.
    Race(const std::string& defaultName, const Map& defaultMap);

    static void Describe(Engine::JsonFields<Race>& f) {
        f.Base<DataItem>();
        f.Add("name", &Race::name);
        f.Add("mapId", &Race::mapId);
        f.Add("routeId", &Race::routeId);
        f.Add("resultsId", &Race::resultsId);
        f.Add("clonedAsAnnual", &Race::clonedAsAnnual);
        f.Add("laps", &Race::laps);
        f.Add("hideFromCalendar", &Race::hideFromCalendar);
        f.Add("manualEntry", &Race::manualEntry);
        f.Add("parentRaceId", &Race::parentRaceId);
        f.Add("competitions", &Race::competitions);
        f.Add("stages", &Race::stages);
        f.Add("entrants", &Race::entrants);
        f.Add("ranking", &Race::ranking);
        f.Add("type", &Race::type);
        f.Add("format", &Race::format);
        f.Add("date", &Race::date);
        f.Add("isAnnual", &Race::isAnnual);
        f.Add("squadSizeOverride", &Race::squadSizeOverride);
    }

    // The four competitions and the date a new race starts with.
    void SetNewRaceDefaults();

    // --- Queries ----------------------------------------------------------------------
    // The stages, each pointed at this race.
    std::vector<RaceStage>& Stages();
    const std::vector<RaceStage>& Stages() const;
    int StageCount() const { return static_cast<int>(stages.size()); }
    bool IsStageRace() const { return type == RaceTypes::StageRace; }
    Kelm::Discipline Discipline() const;
    std::shared_ptr<Kelm::Map> map() const;
    std::shared_ptr<Kelm::Route> route() const;
    // One lap times the laps on a circuit; 0 without a route.
    float LengthKm() const;
    float ElevationM() const;
    // The stored riders of `entrants`, unknown ids skipped.
    std::vector<std::shared_ptr<Rider>> Entrants() const;
    void SetEntrants(const std::vector<std::shared_ptr<Rider>>& riders);
    std::vector<std::shared_ptr<Rider>> MyTeamEntrants() const;
    bool GetTeamEntered(const Team& team) const;
    std::vector<std::shared_ptr<Rider>> GetTeamEntrants(const Team& team) const;
    std::shared_ptr<RaceResult> Results() const;
    std::shared_ptr<Race> ParentRace() const;
    std::string RootID() const { return parentRaceId.empty() ? id : parentRaceId; }
    std::string PresentationName() const;
    Engine::DateTime StartDate() const;
    Engine::DateTime EndDate() const;
    bool HasEnded() const;
    const RaceStage* LastStage() const;
    int MaxEntrants() const;
    int SquadSize() const;
    int ProfileScore() const;
    int PrizePool() const;
    int PointsPool() const;
    // The share of a 0-based finishing position; 0 outside the field.
    int GetPrizeMoneyAt(int position) const;
    int GetPointsAt(int position) const;
    bool GetCompetitionEnabled(const std::string& competitionName) const;
    bool GetCanStartStage(int stageNumber) const;
    Engine::DateTime GetLatestDate() const;

    static const std::vector<std::string>& Types();
    static const std::vector<std::string>& Formats();
    static RaceTypes GetTypeByName(const std::string& typeName);
    static RaceFormat GetFormatByName(const std::string& formatName);

    // --- Operations -------------------------------------------------------------------
    // Throws std::runtime_error when the rider is entered already.
    void AddEntrant(const Rider& rider);
    // Stops at the first duplicate (throwing) with the riders before it entered.
    void AddEntrants(const std::vector<std::shared_ptr<Rider>>& riders);
    // Throws std::runtime_error when the rider is not entered.
    void RemoveEntrant(const Rider& rider);
    void AddStage(const RaceStage& stage);
    void RemoveStage(const RaceStage& stage);
    void SortStages();
    void SetRoute(const Kelm::Route& newRoute);
    // Member names of RaceTypes / RaceFormat; throw std::invalid_argument for other text.
    void UpdateType(const std::string& typeName);
    void UpdateFormat(const std::string& formatName);
    // A JSON copy keeping id, created, Stage and Challenge.
    Race Clone() const;
    // The copy of an annual race for the current UTC year; null for a race that is not
    // annual or is a stage. Marks this race as copied.
    std::shared_ptr<Race> CloneAsAnnual();
    std::shared_ptr<Race> CloneAsAnnual(int year);
    // A race of type Stage as the stage it stands for; null for any other race.
    const RaceStage* ToStage() const { return Stage.get(); }
    // A stage of its race as a race of type Stage.
    static std::shared_ptr<Race> FromStage(const RaceStage& stage);

    // The map of a map id and the route of a route id within it; null when unknown.
    static std::shared_ptr<Kelm::Map> FindMap(const std::string& mapId);
    static std::shared_ptr<Kelm::Route> FindRoute(const std::string& mapId,
                                                  const std::string& routeId);

private:
    int ShareAt(int position, int pool, double base) const;
};

}  // namespace Kelm

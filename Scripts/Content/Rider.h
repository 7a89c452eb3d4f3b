#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/Gender.h"
#include "Scripts/Content/RiderDisciplineType.h"
#include "Scripts/Content/RiderStats.h"
#include "Scripts/Content/TeamRole.h"
#include "Scripts/Content/ZoneCurve.h"
#include "engine/Math/Color.h"
#include "engine/Services/DateTime.h"

namespace Kelm {

class Race;
class RaceResult;
class Team;

// One cyclist of the career world: the player's riders, computer teams' riders, teamless
// riders waiting to be signed and the player's own rider.
class Rider : public DataItem {
public:
    static constexpr float MinCadence = 20;  // rpm
    static constexpr float MaxCadence = 120;
    static constexpr float MaxFTP = 6.8f;  // W/kg
    // W/kg: the highest target any rider may be given, and the top of the anaerobic threshold.
    static constexpr float AnaerobicMaxThreshold = 22.85f;
    // What a stored rider may hold: body sizes the speed model can divide by, and times
    // before the end of the year 9999. The rider editor takes the same weights, so a saved
    // weight loads back as it was.
    static constexpr float MinWeight = 1, MaxWeight = 120;   // kg
    static constexpr float MinHeight = 1, MaxHeight = 2.5f;  // m
    static constexpr double MaxUnixSeconds = 253402300799.0;

    std::string id;  // the file name; not stored
    std::string firstName;
    std::string lastName;
    Gender gender = Gender::Male;
    std::string countryCode;
    std::string teamId;                   // "" when teamless
    std::string skinColorHex = "e0ac69";  // RRGGBB without "#"
    int pex = 1;                          // pedal expression 1..7
    RiderStats stats;
    float weight = 70;     // kg
    float height = 1.85f;  // m
    float cadence = 90;    // preferred rpm
    TeamRole role = TeamRole::Domestique;
    std::map<std::string, float> morphs;  // "hair" holds the hair style number
    std::vector<std::string> results;     // race result ids, in the order added
    int salary = 0;                       // kredos a year
    Engine::DateTime dateOfBirth;
    Engine::DateTime contractStart;
    Engine::DateTime contractEnds;
    // Key: root race id + "#S" + career season number.
    std::map<std::string, int> raceNumbers;
    std::string uniqueJersey;  // kit item id replacing the team jersey when not ""
    float maxFTPTest = 0;      // last FTP cap; not stored
    ZoneCurve zoneCurve;       // not stored
    double lastSession = 0;    // Unix seconds (UTC) of the last race finish
    double cron_lastFfUpdate = 0;
    double cron_lastFaUpdate = 0;
    float FitnessDelta = 0;  // not stored
    float FatigueDelta = 0;  // not stored
    // SalaryValue as last bound to a rider object, for the session's worker thread.
    int _threadSafeSalaryValue = 0;

    static void Describe(Engine::JsonFields<Rider>& f) {
        f.Base<DataItem>();
        f.Add("firstName", &Rider::firstName);
        f.Add("lastName", &Rider::lastName);
        f.Add("gender", &Rider::gender);
        f.Add("countryCode", &Rider::countryCode);
        f.Add("teamId", &Rider::teamId);
        f.Add("skinColorHex", &Rider::skinColorHex);
        f.AddInRange("pex", &Rider::pex, 1, 7);
        f.Add("stats", &Rider::stats);
        f.AddInRange("weight", &Rider::weight, MinWeight, MaxWeight);
        f.AddInRange("height", &Rider::height, MinHeight, MaxHeight);
        f.AddInRange("cadence", &Rider::cadence, MinCadence, MaxCadence);
        f.Add("role", &Rider::role);
        f.Add("morphs", &Rider::morphs);
        f.Add("results", &Rider::results);
        f.Add("salary", &Rider::salary);
        f.Add("dateOfBirth", &Rider::dateOfBirth);
        f.Add("contractStart", &Rider::contractStart);
        f.Add("contractEnds", &Rider::contractEnds);
        f.Add("raceNumbers", &Rider::raceNumbers);
        f.Add("uniqueJersey", &Rider::uniqueJersey);
        f.AddInRange("lastSession", &Rider::lastSession, 0.0, MaxUnixSeconds);
        f.AddInRange("cron_lastFfUpdate", &Rider::cron_lastFfUpdate, 0.0, MaxUnixSeconds);
        f.AddInRange("cron_lastFaUpdate", &Rider::cron_lastFaUpdate, 0.0, MaxUnixSeconds);
        f.Add("_threadSafeSalaryValue", &Rider::_threadSafeSalaryValue);
    }

    // Lookups and names.
    std::shared_ptr<Team> team() const;
    std::string TeamName() const;
    Country country() const;
    std::string FullName() const;
    std::string FullNameAbbreviated() const;
    // "F. LAST": the first name's first character and the last name, both in upper case.
    static std::string AbbreviatedName(std::string_view first, std::string_view last);
    std::string FullNameNatural() const { return firstName + " " + lastName; }
    std::string FullNameNaturalCapped() const;
    std::string GOBID() const;
    int Hair() const;
    Engine::Color SkinColor() const;
    double Age() const;
    Engine::DateTime ContractStartDate() const { return contractStart; }
    Engine::DateTime ContractEndDate() const { return contractEnds; }
    double ContractYearsLeft() const;
    double ContractMonthsLeft() const { return ContractYearsLeft() * 12.0; }
    float Salary1Month() const { return static_cast<float>(salary) / 12.0f; }
    float Salary1Week() const { return static_cast<float>(salary) / 12.0f / 4.34524f; }
    int TradeValue() const;
    int SalaryValue() const;
    std::vector<std::shared_ptr<RaceResult>> RaceResults() const;
    float Rating() const;

    // Abilities. FTP reads the current session and remembers its cap: main thread only.
    float FTP();
    float AnaerobicThreshold() const;
    RiderDisciplineType DisciplineType() const;

    void SetTeam(const Team& setTeam);
    void ResetTeam();
    void SetNewName(const std::string& newFirstName, const std::string& newLastName);
    // The rules a typed name keeps: first and last name not blank, each at most
    // MaxNameLength UTF-16 units of plain text on one line. The notice refusing the names, or
    // nothing when they pass.
    static constexpr int MaxNameLength = 64;
    static std::optional<std::string> NameRefusal(const std::string& first,
                                                  const std::string& last);
    void SetSkinColor(const Engine::Color& c);
    float GetMorph(const std::string& prop) const;
    void SetMorph(const std::string& name, float value) { morphs[name] = value; }
    void RemoveMorph(const std::string& name) { morphs.erase(name); }

    // Fitness and fatigue.
    float ApplyFatigue(float avgWpkg, float seconds);
    float ApplyFitness(float score);
    void SetFitness(float fitness);
    void SetFatigue(float fatigue);
    float GetFatiguePercentage() const;

    // Races holding the rider at a moment; ignoreRace may be null.
    std::vector<std::shared_ptr<Race>> GetRacesAt(const Engine::DateTime& when,
                                                  const Race* ignoreRace) const;
    std::vector<std::shared_ptr<Race>> GetRacesAtCurrently() const;
    std::vector<std::shared_ptr<Race>> GetRacesAtFuture() const;
    void CycleRole(int cycle);
    int GetRaceNumberForRace(const Race& race, int season) const;
    void SetRaceNumberForRace(const Race& race, int season, int num);

    // Zones: 0..7, zone 4 the FTP and zone 7 the anaerobic threshold.
    void UpdateZoneCurve();
    // From an FTP and a threshold taken before; touches nothing but the published curve, so
    // the session's worker thread may call it.
    void UpdateZoneCurve(float ftp, float threshold);
    float ZoneToWPKG(float zone);
    float ZoneToWPKG(float zone, float AT);
    float WattsToZone(float watts, float weightKgTotal);
    // The same against a threshold taken before, on the curve as last published (zone 0
    // before the first build); safe from the worker thread.
    float WattsToZone(float watts, float weightKgTotal, float threshold) const;
    float WPKGToZone(float wpkg);

    Rider Clone() const { return CloneRecord(*this); }

private:
    std::shared_ptr<const Engine::AnimationCurve> BuiltZoneCurve();
    mutable std::weak_ptr<Team> cachedTeam;
};

// The offer the signing screen builds before a rider signs; not stored.
class RiderContract {
public:
    std::shared_ptr<Rider> rider;
    std::shared_ptr<Team> team;
    int length = 0;  // years
    int salary = 0;  // kredos a year
    int transfer = 0;
    int equipment = 0;

    RiderContract(std::shared_ptr<Rider> rider, std::shared_ptr<Team> team, int length, int salary,
                  int transfer, int equipment);

    // What the team pays on signing.
    int UpfrontTotal() const { return transfer + equipment + salary / 12; }
};

}  // namespace Kelm

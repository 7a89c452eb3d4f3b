#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/Kit.h"
#include "Scripts/Content/KredoTransaction.h"
#include "Scripts/Content/NameSponsorMatchResult.h"
#include "Scripts/Content/SeasonPointEntry.h"
#include "Scripts/Content/Sponsorship.h"
#include "Scripts/Content/StaffRole.h"
#include "Scripts/Content/TeamRanking.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/TimeSpan.h"

namespace Kelm {

class Rider;
class Sponsor;
class Staff;

// One cycling team: the player's career team or a computer-run team. Riders and staff are
// not listed here; they name the team by teamId. A read-only team is computer-run content
// and keeps no statement and no point log.
class Team : public DataItem {
public:
    static constexpr int maxStatementLength = 50;
    static constexpr int maxNameLength = 64;  // UTF-16 units

    std::string id;  // the file name; not stored
    std::string name;
    std::string countryCode;
    int kredos = 0;  // balance; may be negative
    int seasonPoints = 0;
    int lastSeasonPoints = -1;  // -1: none yet
    // "WorldTour", "ProTeam", any other non-empty text for Unranked; "" ranks by points.
    std::string rankingOverride;
    float sameNationChance = 0;
    Engine::DateTime lastSalaryRoutine;          // local clock
    std::vector<KredoTransaction> transactions;  // oldest first, at most 50
    std::vector<Sponsorship> sponsorships;
    std::vector<SeasonPointEntry> spRecord;  // oldest first
    std::vector<std::string> inventory;      // kit item ids
    Kit kit;
    Kit ttKit;

    static void Describe(Engine::JsonFields<Team>& f) {
        f.Base<DataItem>();
        f.Add("name", &Team::name);
        f.Add("countryCode", &Team::countryCode);
        f.Add("kredos", &Team::kredos);
        f.Add("seasonPoints", &Team::seasonPoints);
        f.Add("lastSeasonPoints", &Team::lastSeasonPoints);
        f.Add("rankingOverride", &Team::rankingOverride);
        f.AddInRange("sameNationChance", &Team::sameNationChance, 0.0f, 1.0f);
        f.Add("lastSalaryRoutine", &Team::lastSalaryRoutine);
        f.Add("transactions", &Team::transactions);
        f.Add("sponsorships", &Team::sponsorships);
        f.Add("spRecord", &Team::spRecord);
        f.Add("inventory", &Team::inventory);
        f.Add("kit", &Team::kit);
        f.Add("ttKit", &Team::ttKit);
    }

    Country country() const;
    std::vector<std::shared_ptr<Rider>> Riders() const;
    std::vector<std::shared_ptr<Kelm::Staff>> Staff() const;
    std::vector<std::shared_ptr<Kelm::Staff>> GetStaffByRole(StaffRole role) const;
    TeamRanking Ranking() const;
    int SeasonRankingPos() const;
    float MinSigningFTP() const;
    int WinsSeason() const;
    Engine::DateTime NextPayDate() const;
    Engine::TimeSpan TimeUntilNextPayDate() const;

    float GetStaffScoreByRole(StaffRole role, bool withPlus) const;
    float StaffScoreNormalized() const;
    float GetStaffScoreByRoleNormalized(StaffRole role, bool withPlus) const;

    // Books an amount at the current local time; null (nothing booked) for 0.
    std::optional<KredoTransaction> TransactKredos(int amount, KredoTransactionReference reference);
    void AddSeasonPoints(int amount);
    void AssignRoles();

    bool HasSponsor(const Kelm::Sponsor& sponsor) const;
    // The first sponsorship naming the sponsor, or null; points into `sponsorships`.
    Sponsorship* GetSponsorship(const Kelm::Sponsor& sponsor);
    const Sponsorship* GetSponsorship(const Kelm::Sponsor& sponsor) const;
    // Throws std::runtime_error (name + " already has the sponsor " + sponsor name) when the
    // team has the sponsor already.
    Sponsorship& AddSponsorship(const Kelm::Sponsor& sponsor, int annualAmount, int years,
                                bool isTitleSponsor);
    void RemoveSponsorship(const Sponsorship& sponsorship);
    NameSponsorMatchResult IsNameForSponsorsAcceptable(const std::string& newName) const;

    // The rules every stored team name keeps. Each gives the notice refusing the name, or
    // nothing when the name passes.
    static int NameLength(const std::string& utf8);  // in UTF-16 units
    static std::optional<std::string> NameLengthRefusal(const std::string& newName,
                                                        int maxLength = maxNameLength);
    std::optional<std::string> TitleSponsorRefusal(const std::string& newName) const;
    std::optional<std::string> NameRefusal(const std::string& newName) const;
    // The name the team's file holds (read from it or last written); none before the team is
    // first stored. Not stored.
    std::optional<std::string> storedName;
    // Removes every sponsorship that expired before the current local time.
    void CleanExpiredSponsorships();

    Team Clone() const { return CloneRecord(*this); }
};

}  // namespace Kelm

/*
 * Answers questions about one team and applies changes to its money, points, roles, sponsors and
 * name. Riders, staff and results are not held here but found by scanning the store on each call,
 * and without a store those queries come back empty or zero. Staff scores build up from single
 * members to a role and then to the whole staff. Sponsorships live by value in a vector, so
 * pointers and references to them last only until that vector changes.
 */
#include "Scripts/Content/Team.h"

#include <algorithm>
#include <stdexcept>

#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

Country Team::country() const {
    if (const Vendor* store = Vendor::Instance()) {
        return store->GetCountry(countryCode);
    }
    return Country{};
}

// Walks every rider in the store on each call, so keep the result rather than calling this
// repeatedly in a loop.
std::vector<std::shared_ptr<Rider>> Team::Riders() const {
    std::vector<std::shared_ptr<Rider>> members;
    if (const Vendor* store = Vendor::Instance()) {
        for (const auto& [riderId, rider] : store->riders) {
            if (rider->teamId == id) {
                members.push_back(rider);
            }
        }
    }
    return members;
}

std::vector<std::shared_ptr<Kelm::Staff>> Team::Staff() const {
    std::vector<std::shared_ptr<Kelm::Staff>> members;
    if (const Vendor* store = Vendor::Instance()) {
        for (const auto& [staffId, member] : store->staffs) {
            if (member->teamId == id) {
                members.push_back(member);
            }
        }
    }
    return members;
}

std::vector<std::shared_ptr<Kelm::Staff>> Team::GetStaffByRole(StaffRole role) const {
    std::vector<std::shared_ptr<Kelm::Staff>> members = Staff();
    std::erase_if(members, [role](const auto& member) { return member->role != role; });
    return members;
}

TeamRanking Team::Ranking() const {
    // An override beats the points entirely; text other than the two known names means Unranked.
    if (!rankingOverride.empty()) {
        if (rankingOverride == "WorldTour") {
            return TeamRanking::WorldTour;
        }
        if (rankingOverride == "ProTeam") {
            return TeamRanking::ProTeam;
        }
        return TeamRanking::Unranked;
    }
    int points = lastSeasonPoints;
    // Takes the better of the two seasons: with 300 last season and 450 now, 450 counts. The -1
    // test covers a team without a last season.
    if (points == -1 || points < seasonPoints) {
        points = seasonPoints;
    }
    // A team exactly on a threshold stays in the lower rank.
    if (points > Vendor::TeamRankingThresholds.at(TeamRanking::WorldTour)) {
        return TeamRanking::WorldTour;
    }
    if (points > Vendor::TeamRankingThresholds.at(TeamRanking::ProTeam)) {
        return TeamRanking::ProTeam;
    }
    return TeamRanking::Unranked;
}

int Team::SeasonRankingPos() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->GetRankingPos(store->GetTeam(id)) : 0;
}

float Team::MinSigningFTP() const {
    switch (Ranking()) {
        case TeamRanking::WorldTour:
            return Rider::MaxFTP * 0.8f;
        case TeamRanking::ProTeam:
            return Rider::MaxFTP * 0.6f;
        default:
            return 0.0f;
    }
}

int Team::WinsSeason() const {
    const Vendor* store = Vendor::Instance();
    if (!store || !store->myPlayerData) {
        return 0;
    }
    const auto season = store->myPlayerData->campaign.CurrentSeason();
    if (!season) {
        return 0;
    }
    int wins = 0;
    for (const auto& [resultId, result] : store->raceResults) {
        // A result counts once however many of the team's riders placed, as only the best position
        // is looked at.
        if (result->season == season->Number && result->GetTeamBestPosition(*this) == 1) {
            ++wins;
        }
    }
    return wins;
}

Engine::DateTime Team::NextPayDate() const {
    const Engine::DateTime now = Engine::DateTime::Now();
    // Comes to the last salary run plus 7 days. If that run was 10 days ago, the date lies 3 days
    // in the past and TimeUntilNextPayDate() is negative.
    return now + (Engine::TimeSpan::FromDays(7) - (now - lastSalaryRoutine));
}

Engine::TimeSpan Team::TimeUntilNextPayDate() const {
    return NextPayDate() - Engine::DateTime::Now();
}

// Sums the members' scores: role weight x (years + 1) / 40. A coach with 7 years scores 0.7 x 8 /
// 40 = 0.14; with a plus of 0.225 that becomes the mean, 0.1825.
float Team::GetStaffScoreByRole(StaffRole role, bool withPlus) const {
    float total = 0.0f;
    for (const auto& member : GetStaffByRole(role)) {
        // Added in float: synced years at the top of the int range must not overflow.
        float b =
            member->RoleScore() * (static_cast<float>(member->yearsOfExperience) + 1.0f) / 40.0f;
        if (withPlus) {
            const float plus = member->RolePlus();
            // Without this test, a member with nobody to support him would have his score halved.
            if (plus > 0.0f) {
                b = (b + plus) * 0.5f;
            }
        }
        total += b;
    }
    return total;
}

float Team::StaffScoreNormalized() const {
    const auto members = Staff();
    if (members.empty()) {
        return 0.0f;
    }
    float total = 0.0f;
    for (const auto& member : members) {
        // Adds the score of the whole role once per member, so a role with three members enters
        // three times. GetStaffScoreByRoleNormalized applies the same weighting through its member
        // count.
        total += GetStaffScoreByRole(member->role, true);
    }
    return total / static_cast<float>(Kelm::Staff::MaxStaff());
}

float Team::GetStaffScoreByRoleNormalized(StaffRole role, bool withPlus) const {
    const auto members = GetStaffByRole(role);
    if (members.empty()) {
        return 0.0f;
    }
    const auto& table = Kelm::Staff::StaffInfo();
    auto row = table.find(role);
    const int limit = row != table.end() ? row->second.limit : 0;
    // Guards the division below, including for a role that has no row in the table.
    if (limit <= 0) {
        return 0.0f;
    }
    // Two mechanics who score 0.05 together give 2 x 0.05 / 2 = 0.05; one who scores 0.025 gives 1
    // x 0.025 / 2 = 0.0125.
    return static_cast<float>(members.size()) * GetStaffScoreByRole(role, withPlus) /
           static_cast<float>(limit);
}

std::optional<KredoTransaction> Team::TransactKredos(int amount,
                                                     KredoTransactionReference reference) {
    if (amount == 0) {
        return std::nullopt;
    }
    KredoTransaction transaction(amount, Engine::DateTime::Now(), reference);
    // A read-only team skips the statement, but its balance below still changes.
    if (!readOnly) {
        transactions.push_back(transaction);
        if (transactions.size() > static_cast<std::size_t>(maxStatementLength)) {
            // Drops the oldest entries from the front; a 51st booking removes one, while a longer
            // list read from a file is cut to 50 at once.
            const auto excess =
                static_cast<std::ptrdiff_t>(transactions.size()) - maxStatementLength;
            transactions.erase(transactions.begin(), transactions.begin() + excess);
        }
    }
    // Added in 64 bits, so the sum cannot overflow before it is brought back to int.
    kredos = ClampToInt(static_cast<long long>(kredos) + amount);
    return transaction;
}

void Team::AddSeasonPoints(int amount) {
    seasonPoints = ClampToInt(static_cast<long long>(seasonPoints) + amount);
    // Deductions change the total but are not logged, so the log need not add up to seasonPoints.
    // Its times are UTC, unlike those of the statement.
    if (amount > 0 && !readOnly) {
        spRecord.emplace_back(Engine::DateTime::UtcNow().ToUnixSeconds(), amount);
    }
}

void Team::AssignRoles() {
    auto members = Riders();
    if (members.empty()) {
        return;
    }
    std::vector<std::pair<int, std::shared_ptr<Rider>>> valued;
    for (const auto& rider : members) {
        valued.emplace_back(rider->TradeValue(), rider);
    }
    // Highest trade value first; riders of equal value keep the store's order.
    std::stable_sort(valued.begin(), valued.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // One captain per five riders, within 1 to 3: 4 riders give 1, 12 give 2 and 20 give 3. The
    // minimum of 1 is why an empty team has to return earlier, or the loop below would read past
    // the end.
    const int captains = std::clamp(static_cast<int>(valued.size()) / 5, 1, 3);
    for (const auto& [value, rider] : valued) {
        rider->role = TeamRole::Domestique;
    }
    Vendor* store = Vendor::Instance();
    for (int i = 0; i < captains; ++i) {
        const auto& rider = valued[static_cast<std::size_t>(i)].second;
        rider->role = TeamRole::RoadCaptain;
        if (store) {
            store->SaveRider(rider, true);
        }
    }
}

bool Team::HasSponsor(const Kelm::Sponsor& sponsor) const {
    return GetSponsorship(sponsor) != nullptr;
}

// Adding or removing a sponsorship can invalidate the returned pointer, so don't keep it across
// such a call.
Sponsorship* Team::GetSponsorship(const Kelm::Sponsor& sponsor) {
    auto found = std::find_if(sponsorships.begin(), sponsorships.end(),
                              [&sponsor](const Sponsorship& s) { return s.id == sponsor.id; });
    return found == sponsorships.end() ? nullptr : &*found;
}

const Sponsorship* Team::GetSponsorship(const Kelm::Sponsor& sponsor) const {
    // Casting away const selects the other overload, which only searches; the result becomes const
    // again on return.
    return const_cast<Team*>(this)->GetSponsorship(sponsor);
}

Sponsorship& Team::AddSponsorship(const Kelm::Sponsor& sponsor, int annualAmount, int years,
                                  bool isTitleSponsor) {
    if (HasSponsor(sponsor)) {
        throw std::runtime_error(name + " already has the sponsor " + sponsor.name);
    }
    // A year counts as 365 days with no leap days, so 3 years last 1095 days from now.
    sponsorships.emplace_back(sponsor.id, annualAmount, Engine::TimeSpan::FromDays(years * 365.0),
                              isTitleSponsor);
    return sponsorships.back();
}

void Team::RemoveSponsorship(const Sponsorship& sponsorship) {
    // Compares addresses first, so that passing an entry of this team removes that very entry even
    // when another one equals it. After the erase, the caller's reference no longer denotes the
    // removed deal.
    auto found = std::find_if(sponsorships.begin(), sponsorships.end(),
                              [&sponsorship](const Sponsorship& s) { return &s == &sponsorship; });
    if (found == sponsorships.end()) {
        // A copy of an entry removes the first entry equal to it.
        found = std::find_if(
            sponsorships.begin(), sponsorships.end(), [&sponsorship](const Sponsorship& s) {
                return s.id == sponsorship.id && s.amount == sponsorship.amount &&
                       s.expires == sponsorship.expires && s.title == sponsorship.title;
            });
    }
    if (found != sponsorships.end()) {
        sponsorships.erase(found);
    }
}

NameSponsorMatchResult Team::IsNameForSponsorsAcceptable(const std::string& newName) const {
    for (const Sponsorship& deal : sponsorships) {
        if (!deal.title) {
            continue;
        }
        auto sponsor = deal.Sponsor();
        // The sponsor's name may stand anywhere in the team name but must match in case. A deal
        // whose sponsor is not in the store sets no condition, and the first unmet one is
        // reported.
        if (sponsor && newName.find(sponsor->name) == std::string::npos) {
            return NameSponsorMatchResult{false, sponsor};
        }
    }
    return NameSponsorMatchResult{true, nullptr};
}

// Counts lead bytes instead of decoding, which presumes valid UTF-8. A two-byte letter such as é
// counts 1 and a four-byte emoji counts 2.
int Team::NameLength(const std::string& utf8) {
    int units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte
        }
        // Code points beyond the basic plane (4-byte sequences) take a surrogate pair.
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::optional<std::string> Team::NameLengthRefusal(const std::string& newName, int maxLength) {
    if (newName.empty()) {
        return "Please enter a team name";
    }
    const int length = NameLength(newName);
    if (length > maxLength) {
        // The excess is in UTF-16 units: a name of 67 against a limit of 64 asks for 3 fewer.
        return "Team name is too long. Shorten it by " + std::to_string(length - maxLength) +
               " character(s).";
    }
    return std::nullopt;
}

std::optional<std::string> Team::TitleSponsorRefusal(const std::string& newName) const {
    const NameSponsorMatchResult match = IsNameForSponsorsAcceptable(newName);
    if (match.success || !match.sponsor) {
        return std::nullopt;
    }
    return "You must include the title sponsor '" + match.sponsor->name + "' in the team name";
}

std::optional<std::string> Team::NameRefusal(const std::string& newName) const {
    // Length comes first, so an empty name gets the request to enter one rather than the sponsor
    // notice.
    if (auto refusal = NameLengthRefusal(newName)) {
        return refusal;
    }
    return TitleSponsorRefusal(newName);
}

void Team::CleanExpiredSponsorships() {
    // Read once, so all deals are measured against the same moment; one expiring exactly then
    // stays.
    const Engine::DateTime now = Engine::DateTime::Now();
    std::erase_if(sponsorships, [&now](const Sponsorship& s) { return s.expires < now; });
}

}  // namespace Kelm

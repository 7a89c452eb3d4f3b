/*
 * Checks the money and score rules around a team's staff and sponsors: salaries, score lifts,
 * termination fees, remaining budgets and transaction timestamps. Rules that need a single object
 * build it directly, while lifts and budgets depend on other members and teams, so those tests
 * fill the store through CareerFixture first. Parameterised suites take their numbers from small
 * structs, one per case. The timestamp tests set a time zone before they make a transaction, so
 * that a conversion by offset would show up as a wrong stamp.
 */
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "Scripts/Content/KredoTransaction.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Sponsorship.h"
#include "Scripts/Content/Staff.h"
#include "engine/Services/Json.h"

using Kelm::KredoTransaction;
using Kelm::KredoTransactionReference;
using Kelm::Staff;
using Kelm::StaffRole;

TEST(StaffTable, RowsAndLimits) {
    EXPECT_EQ(Staff::MaxStaff(), 43);
    const auto rows = Staff::StaffInfoList();
    ASSERT_EQ(rows.size(), 13u);
    // The placeholder role comes first. Its row is also the one Info() falls back to for a role
    // value outside the table.
    EXPECT_EQ(rows.front().roleName, "- Select a Role -");
    EXPECT_EQ(rows.front().limit, 9999);
    EXPECT_EQ(rows.back().roleName, "Soigneur");
    const auto& mechanic = Staff::StaffInfo().at(StaffRole::Mechanic);
    EXPECT_EQ(mechanic.limit, 2);
    EXPECT_EQ(mechanic.defaultCount, 5);
    for (const auto& row : rows) {
        EXPECT_EQ(row.annualBonus, 0.025f);
    }
}

// The year figure is compared exactly because it is already rounded to hundreds; month and week
// carry two decimals and get a tolerance of 0.01.
struct SalaryCase {
    StaffRole role;
    int years;
    float year;
    float month;
    float week;
};

class StaffSalary : public ::testing::TestWithParam<SalaryCase> {};

// The year's pay is the role's base grown by 2.5 % per year of experience, then rounded to whole
// hundreds. A month is a twelfth of it and a week is 7/365: 12000 gives 1000 and about 230.14.
TEST_P(StaffSalary, GrowsWithExperienceInWholeHundreds) {
    const SalaryCase& c = GetParam();
    Staff member("A", "B", "BE", c.role, c.years);
    EXPECT_EQ(member.Salary(), c.year);
    EXPECT_NEAR(member.Salary1Month(), c.month, 0.01f);
    EXPECT_NEAR(member.Salary1Week(), c.week, 0.01f);
}

// The two Coach rows show the growth: 16000 at zero years, and 16000 x 1.025^10 = 20481 rounded to
// 20500 at ten. None stays at zero whatever the experience.
INSTANTIATE_TEST_SUITE_P(
    Roles, StaffSalary,
    ::testing::Values(SalaryCase{StaffRole::Soigneur, 0, 12000, 1000, 230.13f},
                      SalaryCase{StaffRole::Doctor, 3, 31200, 2600, 598.35f},
                      SalaryCase{StaffRole::Coach, 10, 20500, 1708.33f, 393.15f},
                      SalaryCase{StaffRole::Coach, 0, 16000, 1333.33f, 306.84f},
                      SalaryCase{StaffRole::None, 20, 0, 0, 0},
                      // 36000 x 1.025^2 = 37822.5: 378.225 hundreds round to 378.
                      SalaryCase{StaffRole::TeamPrincipal, 2, 37800, 3150, 724.93f}));

TEST(Staff, NamesRoleScoresAndClone) {
    Staff member("Ann", "Lee", "NL", StaffRole::Chef, 4);
    member.id = "s-1";
    EXPECT_EQ(member.FullName(), "Ann Lee");
    EXPECT_EQ(member.RoleScore(), 0.1f);
    EXPECT_EQ(member.Info().roleName, "Chef");
    Staff odd;
    // 42 is no listed role, so the lookups must fall back to a zero score and the placeholder row
    // instead of failing.
    odd.role = static_cast<StaffRole>(42);
    EXPECT_EQ(odd.RoleScore(), 0.0f);
    EXPECT_EQ(odd.Info().roleName, "- Select a Role -");
    const Staff copy = member.Clone();
    EXPECT_EQ(copy.id, "s-1");
    EXPECT_EQ(copy.yearsOfExperience, 4);
    // The id is left out of the JSON, so a clone has to carry it over separately or it would be
    // lost.
    EXPECT_FALSE(Engine::Json::ToJson(member).contains("id"));
}

TEST_F(CareerFixture, RolePlusLiftsByPrincipalDeputyAndDataScientists) {
    AddTeam("t");
    auto principal = AddStaff("p", "t", StaffRole::TeamPrincipal, 3);
    EXPECT_EQ(principal->RolePlus(), 0.0f);  // no deputy
    auto coach = AddStaff("c", "t", StaffRole::Coach, 0);
    auto scientist = AddStaff("d", "t", StaffRole::DataScientist, 9);
    // Principal: 1 x 4 / 40 = 0.1 of limit 1; data scientist: 0.6 x 10 / 40 = 0.15 of limit 3.
    EXPECT_NEAR(coach->RolePlus(), (0.1f + 0.05f) / 2, 1e-6f);
    // A data scientist is lifted by the principal alone: the full 0.1, not a mean with his own
    // role.
    EXPECT_NEAR(scientist->RolePlus(), 0.1f, 1e-6f);
    AddStaff("dp", "t", StaffRole::DeputyPrincipal, 1);
    EXPECT_NEAR(principal->RolePlus(), 0.9f * 2 / 40, 1e-6f);
    // This member was never put in a team, so there is nobody to lift him.
    Staff loner("A", "B", "", StaffRole::Coach, 1);
    EXPECT_EQ(loner.RolePlus(), 0.0f);
}

struct FeeCase {
    int amount;
    int fee;
};

class SponsorshipFee : public ::testing::TestWithParam<FeeCase> {};

// The fee is 1.5 times the amount, cut towards zero: 33333 gives 49999.5 and so 49999, and -3
// gives -4.5 and so -4. 2000000000 would give 3000000000, which is beyond int, so the result stops
// at 2147483647.
TEST_P(SponsorshipFee, IsOneAndAHalfYearsTruncated) {
    Kelm::Sponsorship deal("s", GetParam().amount, Engine::TimeSpan::FromDays(365), false);
    EXPECT_EQ(deal.TerminationFee(), GetParam().fee);
}

INSTANTIATE_TEST_SUITE_P(Amounts, SponsorshipFee,
                         ::testing::Values(FeeCase{33333, 49999}, FeeCase{0, 0},
                                           FeeCase{100000, 150000}, FeeCase{-3, -4},
                                           FeeCase{2000000000, 2147483647}));

TEST_F(CareerFixture, SponsorBudgetLeftAfterEveryTeamsDeal) {
    auto sponsor = std::make_shared<Kelm::Sponsor>();
    sponsor->id = "sp";
    sponsor->name = "Acme";
    sponsor->budget = 500000;
    store.sponsors.Set("sp", sponsor);
    // Each deal takes its amount off the budget once, whatever its length or title flag: 500000 -
    // 200000 - 250000 = 50000.
    AddTeam("a")->AddSponsorship(*sponsor, 200000, 2, false);
    AddTeam("b")->AddSponsorship(*sponsor, 250000, 1, true);
    AddTeam("c");
    EXPECT_EQ(sponsor->GetBudgetAvailable(), 50000);
    // A deal beyond the remaining budget is still accepted, and the balance goes negative instead
    // of stopping at zero.
    AddTeam("d")->AddSponsorship(*sponsor, 100000, 1, false);
    EXPECT_EQ(sponsor->GetBudgetAvailable(), -50000);
    EXPECT_EQ(store.teams.Get("a")->sponsorships[0].Sponsor(), sponsor);
    // A deal finds its sponsor by id in the store, so an unknown id yields null and callers must
    // check for it.
    Kelm::Sponsorship orphan("gone", 1, Engine::TimeSpan::FromDays(1), false);
    EXPECT_EQ(orphan.Sponsor(), nullptr);
}

// The expiry comes from a clock read inside the constructor, so it is bracketed by readings taken
// before and after instead of being compared with one value.
TEST(Sponsorship, ExpiresAfterItsLengthOnTheLocalClock) {
    const Engine::DateTime before = Engine::DateTime::Now();
    Kelm::Sponsorship deal("s", 10, Engine::TimeSpan::FromDays(730), true);
    const Engine::DateTime after = Engine::DateTime::Now();
    EXPECT_GE(deal.expires, before + Engine::TimeSpan::FromDays(730));
    EXPECT_LE(deal.expires, after + Engine::TimeSpan::FromDays(730));
    EXPECT_TRUE(deal.title);
}

struct StampCase {
    const char* zone;
    Engine::DateTime booked;
    double expected;
};

class TransactionTimestamp : public ::testing::TestWithParam<StampCase> {};

// The stamp takes the date and time as written and counts them as if they were UTC, whatever the
// zone or kind. In XXX-2, two hours ahead of UTC, local noon is really 10:00 UTC, yet the stamp is
// that of 12:00.
TEST_P(TransactionTimestamp, CountsTheWallClockReadingAsUtcSeconds) {
    ScopedTimeZone zone(GetParam().zone);
    KredoTransaction t(500, GetParam().booked, KredoTransactionReference::PrizeMoney);
    EXPECT_EQ(t.timestamp, GetParam().expected);
    // The statement reads it back without an offset and shows the booked wall-clock time.
    const Engine::DateTime shown = Engine::DateTime::FromUnixSeconds(t.timestamp);
    EXPECT_EQ(shown.Hour(), GetParam().booked.Hour());
    EXPECT_EQ(shown.Minute(), GetParam().booked.Minute());
}

// 2024-05-01T12:00:00Z is 1714564800.
INSTANTIATE_TEST_SUITE_P(
    Zones, TransactionTimestamp,
    ::testing::Values(
        StampCase{"XXX-2", Engine::DateTime(2024, 5, 1, 12, 0, 0, Engine::DateTimeKind::Local),
                  1714564800.0},
        StampCase{"XXX+5", Engine::DateTime(2024, 5, 1, 12, 0, 0, Engine::DateTimeKind::Local),
                  1714564800.0},
        StampCase{"XXX-2", Engine::DateTime(2024, 5, 1, 12, 0, 0, Engine::DateTimeKind::Utc),
                  1714564800.0},
        StampCase{"UTC", Engine::DateTime(1970, 1, 1, 0, 0, 1, 500, Engine::DateTimeKind::Local),
                  1.5}));

TEST(KredoTransaction, TeamBookingUsesTheLocalNow) {
    ScopedTimeZone zone("XXX-2");
    Kelm::Team team;
    const auto t = team.TransactKredos(100, KredoTransactionReference::Sponsor);
    ASSERT_TRUE(t.has_value());
    const double utcNow = Engine::DateTime::UtcNow().ToUnixSeconds();
    // Local time here runs two hours ahead, so the stamp exceeds the real UTC seconds by 7200. The
    // 5 seconds allow for the time between the two clock readings.
    EXPECT_NEAR(t->timestamp - utcNow, 7200.0, 5.0);
    const Engine::JsonNode node = Engine::Json::ValueToJson(*t);
    // The reference is stored as its number, so renumbering the enum would change the meaning of
    // saved statements.
    EXPECT_EQ(node.at("reference").get<int>(), 1);
    EXPECT_EQ(node.at("amount").get<int>(), 100);
}

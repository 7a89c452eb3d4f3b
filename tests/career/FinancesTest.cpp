/*
 * Pins down the money rules of a career: how a statement of transactions is summed, how a team's
 * health follows from debt or from income and spend, what equipment, riders and releases cost, and
 * how a trade value is rounded. The statement sums work on a plain vector and need no fixture. The
 * other tests first fill the fixture's store, because a team names its kit items, and a rider his
 * results, by id.
 */
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "Scripts/Content/Finances.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Route.h"

using Kelm::Finances;
using Kelm::KredoTransaction;
using Ref = Kelm::KredoTransactionReference;

namespace {

KredoTransaction At(int amount, double timestamp, Ref reference) {
    KredoTransaction t;
    t.amount = amount;
    t.timestamp = timestamp;
    t.reference = reference;
    return t;
}

// Ref::None stands for no filter, and the decrease is written as a positive number. The name ends
// up in the test's name, so it must be unique and without spaces.
struct SumCase {
    const char* name;
    Ref reference;
    double since;
    int total;
    int increase;
    int decrease;
};

class StatementSums : public ::testing::TestWithParam<SumCase> {};

TEST_P(StatementSums, FilterByTimeAndReference) {
    const std::vector<KredoTransaction> statement = {
        At(100000, 1000, Ref::StartUp), At(50000, 2000, Ref::Sponsor),
        At(-30000, 3000, Ref::RiderSalary), At(-5000, 3000, Ref::Equipment)};
    const SumCase& c = GetParam();
    EXPECT_EQ(Finances::GetTotalWithin(statement, c.since, c.reference), c.total);
    EXPECT_EQ(Finances::GetIncreaseWithin(statement, c.since, c.reference), c.increase);
    EXPECT_EQ(Finances::GetDecreaseWithin(statement, c.since, c.reference), c.decrease);
}

// Start-up money counts in the total but not in the increase, unless its own reference is asked
// for: unfiltered, 100000 + 50000 - 30000 - 5000 gives 115000 while the increase is 50000. From
// 2000 on, the entry at 2000 still counts (50000 - 35000 = 15000); from 2001 on, only the two at
// 3000 are left.
INSTANTIATE_TEST_SUITE_P(
    Table, StatementSums,
    ::testing::Values(SumCase{"All", Ref::None, 0, 115000, 50000, 35000},
                      SumCase{"StartUpOnly", Ref::StartUp, 0, 100000, 100000, 0},
                      SumCase{"SalaryOnly", Ref::RiderSalary, 0, -30000, 0, 30000},
                      SumCase{"SinceIsInclusive", Ref::None, 2000, 15000, 50000, 35000},
                      SumCase{"OneSecondLater", Ref::None, 2001, -35000, 0, 35000},
                      SumCase{"NothingLeft", Ref::None, 3001, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Three times 2000000000 is beyond an int's 2147483647, so sums are capped at the limits instead
// of wrapping. The decrease turns the sign round, which is why the poor statement reaches the
// maximum there.
TEST(StatementSums, SaturateInsteadOfOverflowing) {
    const std::vector<KredoTransaction> rich(3, At(2000000000, 0, Ref::PrizeMoney));
    const std::vector<KredoTransaction> poor(3, At(-2000000000, 0, Ref::Other));
    EXPECT_EQ(Finances::GetTotalWithin(rich, 0, Ref::None), std::numeric_limits<int>::max());
    EXPECT_EQ(Finances::GetIncreaseWithin(rich, 0, Ref::None), std::numeric_limits<int>::max());
    EXPECT_EQ(Finances::GetTotalWithin(poor, 0, Ref::None), std::numeric_limits<int>::min());
    EXPECT_EQ(Finances::GetDecreaseWithin(poor, 0, Ref::None), std::numeric_limits<int>::max());
}

struct HealthCase {
    int kredos;
    float health;
};

class DebtHealth : public CareerFixture, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(DebtHealth, CountsWholeBankruptcyThresholds) {
    auto team = AddTeam("t");
    team->kredos = GetParam().kredos;
    EXPECT_EQ(Finances::GetTeamHealth(*team), GetParam().health);
}

// Debt is counted in whole steps of 100000 with the remainder dropped: 99999 owed gives 0, 100000
// gives 1 and 250000 gives 2.
INSTANTIATE_TEST_SUITE_P(Table, DebtHealth,
                         ::testing::Values(HealthCase{-50000, 0}, HealthCase{-99999, 0},
                                           HealthCase{-100000, 1}, HealthCase{-250000, 2},
                                           HealthCase{0, 0}));

TEST_F(CareerFixture, HealthIsIncomeOverWeightedSpend) {
    auto team = AddTeam("t");
    team->kredos = 10;
    for (int i = 0; i < 5; ++i) {
        AddRider("r" + std::to_string(i), "t")->salary = 19900;
    }
    // Spend: 5 x 19900 salaries + 5 x 100 other costs = 100000; income 60000.
    Kelm::Sponsorship deal;
    deal.amount = 60000;
    team->sponsorships.push_back(deal);
    EXPECT_EQ(Finances::GetTotalAnnualSpend(*team), 100000);
    EXPECT_EQ(Finances::GetLastYearIncome(*team), 60000);
    // Income is 0.6 of the spend and the health is still 1, so the spend enters the division at a
    // reduced weight.
    EXPECT_FLOAT_EQ(Finances::GetTeamHealth(*team), 1.0f);
    // Prize money of the last year counts; older prize money and other income do not.
    const double now = Vendor::Timestamp();
    // 40000000 seconds are about 463 days, so the 9000 lie outside the year; the investor's 500
    // are recent but of the wrong kind. That leaves 60000 + 6000.
    team->transactions = {At(6000, now - 100, Ref::PrizeMoney),
                          At(9000, now - 40000000, Ref::PrizeMoney), At(500, now, Ref::Investor)};
    EXPECT_EQ(Finances::GetLastYearIncome(*team), 66000);
    auto empty = AddTeam("e");
    EXPECT_EQ(Finances::GetTeamHealth(*empty), 0.0f);  // 0 / 0
    // Income without any spending is full health, never an infinite one.
    auto unspent = AddTeam("u");
    unspent->sponsorships.push_back(deal);
    ASSERT_EQ(Finances::GetTotalAnnualSpend(*unspent), 0);
    EXPECT_EQ(Finances::GetTeamHealth(*unspent), 1.0f);
    EXPECT_EQ(Vendor::GetTeamHealthLabel(Finances::GetTeamHealth(*unspent)), "Very Good");
}

TEST_F(CareerFixture, EquipmentCostsFollowTheKitAndTheRiders) {
    auto team = AddTeam("t");
    auto addItem = [&](const std::string& id, int cost) {
        auto item = std::make_shared<Kelm::KitItem>();
        item->id = id;
        item->cost = cost;
        store.kitItems.Set(id, item);
    };
    addItem("bike", 3000);
    addItem("wheels", 1000);
    addItem("ttbike", 500);
    addItem("helmet", 500);
    team->kit.bike = "bike";
    team->kit.wheels = "wheels";
    team->ttKit.bike = "ttbike";
    team->kit.helmet = "helmet";
    // No item is stored under this id, so the slot must add nothing to the total instead of
    // failing.
    team->kit.jersey = "missing";
    for (int i = 0; i < 10; ++i) {
        AddRider("r" + std::to_string(i), "t");
    }
    AddStaff("s", "t", Kelm::StaffRole::None, 0);
    // One set is 3000 + 1000 + 500 + 500 = 5000 across both kits, and ten riders make that 50000.
    // The costs are twice the value, and maintenance is a third of those 100000 with the fraction
    // dropped. Other costs are 100 a head for ten riders and one staff member.
    EXPECT_EQ(Finances::GetEquipmentSingularTotal(*team), 5000);
    EXPECT_EQ(Finances::GetEquipmentValue(*team), 50000);
    EXPECT_EQ(Finances::GetEquipmentCosts(*team), 100000);
    EXPECT_EQ(Finances::GetMaintenanceCosts(*team), 33333);
    EXPECT_EQ(Finances::GetOtherCosts(*team), 1100);
}

TEST_F(CareerFixture, SalaryAndReleaseFee) {
    AddTeam("t");
    auto rider = AddRider("r", "t");
    rider->stats.ftp = 0;  // no ability worth anything: the trade value is 0
    EXPECT_EQ(Finances::GetRiderTradeValue(*rider, false), 0);
    EXPECT_EQ(Finances::GetRiderSalary(*rider), 12000);
    rider->stats.ftp = Kelm::Rider::MaxFTP;
    rider->stats.climb = 1;
    rider->weight = 60;
    rider->stats.fitness = 0.5f;  // a climber worth 250000 x 0.5
    // Half the trade value: 250000 x 0.5 = 125000, halved to 62500.
    EXPECT_EQ(Finances::GetRiderSalary(*rider), 62500);
    rider->salary = 503;
    // A quarter of the salary with the fraction dropped: 503 / 4 = 125.75 becomes 125. A rider
    // without a team costs no fee.
    EXPECT_EQ(Finances::GetRiderGetOutClauseFee(*rider), 125);
    rider->ResetTeam();
    EXPECT_EQ(Finances::GetRiderGetOutClauseFee(*rider), 0);
    // Teamless: 0.3 of the value, unless valued absolutely (fitness 1, full value).
    EXPECT_EQ(Finances::GetRiderTradeValue(*rider, false), 37500);
    EXPECT_EQ(Finances::GetRiderTradeValue(*rider, true), 250000);
    EXPECT_EQ(Finances::ContractTerminationFee, 2000);
}

struct RoundingCase {
    float palmaresMult;
    int value;
};

class TradeValueRounding : public CareerFixture,
                           public ::testing::WithParamInterface<RoundingCase> {};

// A rider worth only his palmares: one result scoring 100.
TEST_P(TradeValueRounding, TruncatesThenRoundsToTens) {
    auto tuner = std::make_shared<Kelm::Tuner>();
    tuner->palmaresTradeValueMult = GetParam().palmaresMult;
    store.myTuner = tuner;
    auto map = std::make_shared<Kelm::Map>();
    map->id = "m";
    auto route = std::make_shared<Kelm::Route>();
    route->id = "r";
    // Route lengths are stored in units of 1.5 m, hence the division: 50000 m become about 33333.
    route->length = 50 * 1000 / 1.5f;  // 50 km, World Tour: profile score 100
    map->routes.Set("r", route);
    store.maps.Set("m", map);
    auto result = std::make_shared<Kelm::RaceResult>();
    result->race.mapId = "m";
    result->race.routeId = "r";
    result->race.ranking = Kelm::TeamRanking::WorldTour;
    result->results.resize(50);
    store.raceResults.Set("res", result);
    // The table's values are worked out from a score of 100, so any other score ends the test
    // here.
    ASSERT_EQ(result->SeasonScore(), 100);
    AddTeam("t");
    auto rider = AddRider("x", "t");
    rider->stats.ftp = 0;
    rider->results = {"res"};
    EXPECT_EQ(Finances::GetRiderTradeValue(*rider, false), GetParam().value);
}

// 3.449 x 100 = 344.9 is cut to 344 and then rounded to 340; rounding it to 345 first would end at
// 350. A final 5 goes up, so 345 becomes 350 and 5 becomes 10, while 4 becomes 0.
INSTANTIATE_TEST_SUITE_P(Table, TradeValueRounding,
                         ::testing::Values(RoundingCase{3.449f, 340}, RoundingCase{3.45f, 350},
                                           RoundingCase{3.5f, 350}, RoundingCase{0.04f, 0},
                                           RoundingCase{0.05f, 10}));

}  // namespace

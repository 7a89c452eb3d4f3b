/*
 * Drives the periodic upkeep of the career world and checks what it leaves in the store: fitness
 * drift, fatigue recovery, salaries, bankruptcy, the teamless pool, signings, race entries and
 * yearly race copies. The clock reads time through functions bound to the fixture's now, so a test
 * sets that number or the stamps, then calls one update, or UpdateRoutine for a whole pass. Stamps
 * on riders and teams record when each was last handled, and many expected values follow from the
 * gap between a stamp and now. Computer teams and riders carry readOnly; those without it belong
 * to the player.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include "CareerFixture.h"
#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Race.h"
#include "Scripts/UI/Menus/UIBankruptedMenu.h"
#include "Scripts/UI/Menus/UIDashboardCampaign.h"

using Kelm::Cron;
using Kelm::TeamRanking;
using Kelm::TeamRole;

namespace {

constexpr double Day = 86400;
constexpr double Hour = 3600;
// 2026-03-10 12:00:00 UTC.
constexpr double Start = 1773144000;

// A signed-in profile with the career team "career", a clock on a fixed UTC and local now and
// a seeded random source, the dashboard and the bankruptcy screen, and the repository's names.
struct CronFixture : CareerFixture {
    Cron* clock = nullptr;
    UIDashboardCampaign* dashboard = nullptr;
    UIBankruptedMenu* bankrupt = nullptr;
    std::shared_ptr<Kelm::Team> career;
    // Seconds since 1970 in UTC. Both clock functions read it at each call, so raising it moves
    // the two together.
    double now = Start;

    void SetUp() override {
        CareerFixture::SetUp();
        store.LoadCountries();
        store.LoadNames();
        // A flat curve at 1, so age leaves the hourly recovery unchanged.
        curves->ageRecoveryCurve = Engine::AnimationCurve::Linear(0, 1, 1, 1);
        curves->newRiderFTPCurve = Engine::AnimationCurve::Linear(0, 0.8f, 1, 1);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        // An id of 0 would make UpdateRoutine wait.
        store.myPlayerData->id = 31;
        // Same year as now, so no yearly race copy is due unless a test sets an earlier year.
        store.myPlayerData->Set("cron_year", 2026);
        career = AddTeam("career");
        // Paid up to this moment: no salary is due until a test moves the stamp back or the time
        // forward.
        career->lastSalaryRoutine = LocalNow();
        store.myPlayerData->campaign.SetTeam(*career);
        auto ui = runtime.CreateObject("Screens");
        dashboard = ui->AddComponent<UIDashboardCampaign>().Get();
        bankrupt = ui->AddComponent<UIBankruptedMenu>().Get();
        clock = runtime.CreateObject("Clock")->AddComponent<Cron>().Get();
        clock->utcNow = [this] { return now; };
        clock->localNow = [this] { return LocalNow(); };
        // A source of its own, apart from runtime.Random(), seeded so that what is drawn from it
        // repeats from run to run.
        clock->random = std::make_shared<Engine::RandomSource>(12);
    }

    Engine::DateTime LocalNow() const {
        return Engine::DateTime::FromUnixSeconds(now, Engine::DateTimeKind::Local);
    }

    // Stamps are in seconds, and 0 stands for never. Fitness and fatigue start at 0.5, in the
    // middle, so a change in either direction shows.
    std::shared_ptr<Kelm::Rider> Rider(const std::string& id, const std::string& team,
                                       double lastSession, double lastFf = 0, double lastFa = 0) {
        auto rider = AddRider(id, team);
        rider->lastSession = lastSession;
        rider->cron_lastFfUpdate = lastFf;
        rider->cron_lastFaUpdate = lastFa;
        rider->stats.fitness = 0.5f;
        rider->stats.fatigue = 0.5f;
        rider->dateOfBirth = Engine::DateTime(2000, 1, 1);
        return rider;
    }

    std::shared_ptr<Kelm::Team> ComputerTeam(const std::string& id, int riders, int points = 0) {
        auto team = AddTeam(id, points);
        team->readOnly = true;
        for (int i = 0; i < riders; ++i) {
            auto rider = AddRider(id + "-" + std::to_string(i), id);
            rider->readOnly = true;
            rider->role = i == 0 ? TeamRole::RoadCaptain : TeamRole::Domestique;
        }
        return team;
    }

    // The annual race "annual" of 2025, with the profile last checked in 2025.
    std::shared_ptr<Kelm::Race> LastYearsAnnualRace() {
        // The stored year has to lag behind now, or the yearly copy would not be due.
        store.myPlayerData->Set("cron_year", 2025);
        auto race = std::make_shared<Kelm::Race>();
        race->id = "annual";
        race->name = "Old Classic";
        race->isAnnual = true;
        race->date = Engine::DateTime(2025, 4, 12, 10, 0, 0);
        store.races.Set("annual", race);
        return race;
    }

    int Teamless() const {
        int count = 0;
        for (const auto& [id, rider] : store.riders) {
            count += rider->team() ? 0 : 1;
        }
        return count;
    }
};

struct FitnessCase {
    const char* team;  // "career", "cpu" or "" (teamless)
    // 0 leaves the last session at 0, a rider who has never ridden.
    double idleDays;
    double lastFfDaysAgo;  // 0: never updated
    float change;          // expected fitness change; NAN: a computer draw
    bool stamped;
};

struct FitnessDrift : CronFixture, ::testing::WithParamInterface<FitnessCase> {};

TEST_P(FitnessDrift, FollowsIdleDays) {
    const auto& c = GetParam();
    if (std::string(c.team) == "cpu") {
        AddTeam("cpu")->readOnly = true;
    }
    auto rider = Rider("r", c.team, c.idleDays > 0 ? now - c.idleDays * Day : 0,
                       c.lastFfDaysAgo > 0 ? now - c.lastFfDaysAgo * Day : 0, now);
    clock->UpdateFitness();
    if (std::isnan(c.change)) {
        // A negative drift is applied in full, a positive one scaled down: within ±0.01 a day.
        EXPECT_LE(std::fabs(rider->stats.fitness - 0.5f), 0.01f * 3 + 1e-6f);
    } else {
        EXPECT_NEAR(rider->stats.fitness, 0.5f + c.change, 1e-5f);
    }
    EXPECT_EQ(rider->cron_lastFfUpdate == now, c.stamped);
    EXPECT_TRUE(dashboard->ShowFFMenu);
}

// With no earlier update, 2.5 idle days cost 1.5 days at 0.01, or 0.015. Once an update is on
// record only the days since it count: 10 idle days with an update 4 days ago cost 0.04. The
// 1.5-day row loses nothing but is still stamped.
INSTANTIATE_TEST_SUITE_P(
    Table, FitnessDrift,
    ::testing::Values(FitnessCase{"career", 2.5, 0, -0.015f, true},
                      FitnessCase{"career", 1.5, 0, 0, true},
                      FitnessCase{"career", 0.5, 0, 0, false},  // raced 12 hours ago
                      FitnessCase{"career", 0, 0, 0, false},    // never ridden
                      FitnessCase{"career", 10, 4, -0.04f, true},
                      FitnessCase{"cpu", 4, 0, NAN, true}, FitnessCase{"", 2.5, 0, NAN, true}));

TEST_F(CronFixture, IdleDaysOfAComputerRiderDriftWithinTheDrawAndHisStaff) {
    AddTeam("cpu")->readOnly = true;
    std::vector<float> changes;
    for (int i = 0; i < 40; ++i) {
        // Two days since the last update bound the drift at 0.02 either way, though the last
        // session is 3 days back.
        auto rider = Rider("r" + std::to_string(i), "cpu", now - 3 * Day, now - 2 * Day, now);
        (void)rider;
    }
    clock->UpdateFitness();
    bool anyUp = false, anyDown = false;
    for (const auto& [id, rider] : store.riders) {
        if (rider->teamId != "cpu") {
            continue;
        }
        const float change = rider->stats.fitness - 0.5f;
        EXPECT_GE(change, -0.02f - 1e-6f);
        EXPECT_LE(change, 0.02f + 1e-6f);
        anyUp |= change > 0;
        anyDown |= change < 0;
    }
    // Among 40 riders both directions have to occur; one draw shared by all of them would move
    // them the same way and fail here.
    EXPECT_TRUE(anyUp && anyDown);
}

struct FatigueCase {
    bool withStaff;
    double hoursSinceUpdate;
    float expected;
};

struct FatigueRecovery : CronFixture, ::testing::WithParamInterface<FatigueCase> {};

// Fatigue starts at 0.5 and falls 0.01 for each hour since the last update: 3 hours give 0.47, 10
// hours 0.40. Half an hour gives nothing.
TEST_P(FatigueRecovery, RecoversByTheHourWithStaffOncePerRun) {
    const auto& c = GetParam();
    auto team = AddTeam("cpu");
    if (c.withStaff) {
        AddStaff("doc", "cpu", Kelm::StaffRole::Doctor, 10);
    }
    // Worked out from the team's own score, as the table leaves it out. It is not multiplied by
    // the hours: the 3-hour and 10-hour rows subtract the same amount, once per run.
    const float staffTerm =
        team->GetStaffScoreByRoleNormalized(Kelm::StaffRole::Doctor, false) * 0.02f;
    auto rider = Rider("r", "cpu", now - 30 * Hour, now, now - c.hoursSinceUpdate * Hour);
    clock->UpdateFatigue();
    EXPECT_NEAR(rider->stats.fatigue, c.expected - staffTerm, 1e-5f);
}

// fitness 0.5, age factor 1: 0.01 an hour.
INSTANTIATE_TEST_SUITE_P(Table, FatigueRecovery,
                         ::testing::Values(FatigueCase{false, 3, 0.47f},
                                           FatigueCase{true, 3, 0.47f},
                                           FatigueCase{true, 10, 0.40f},
                                           FatigueCase{false, 0.5, 0.5f}));

TEST_F(CronFixture, ARiderWithoutStampsGetsNoRecovery) {
    auto rider = Rider("r", "", 0, 0, 0);
    clock->UpdateFatigue();
    EXPECT_EQ(rider->stats.fatigue, 0.5f);
    // The stamp stays 0 too, so the rider still counts as never handled.
    EXPECT_EQ(rider->cron_lastFaUpdate, 0);
}

struct SalaryCase {
    double daysSincePay;
    int weeksPaid;
};

struct WeeklySalary : CronFixture, ::testing::WithParamInterface<SalaryCase> {};

// 13 days pay one week, and the stamp then jumps to now, so the 6 days left over are lost and not
// carried into the next payment. 30 days pay 4 weeks and drop 2 days.
TEST_P(WeeklySalary, PaysWholeWeeksAndDropsTheRemainder) {
    const auto& c = GetParam();
    career->lastSalaryRoutine = LocalNow().AddDays(-c.daysSincePay);
    const auto before = career->lastSalaryRoutine;
    auto rider = AddRider("r", "career");
    rider->salary = 52000;
    AddStaff("coach", "career", Kelm::StaffRole::Coach, 5);
    const float staffWeek = store.staffs.Get("coach")->Salary() / 12.0f / 4.34524f;
    clock->UpdateSalary();
    // The weeks are multiplied in before the cast, so the fraction is cut once from the total: two
    // weeks at 10.6 pay 21, not 20. Riders and staff are cut separately, as each group has its own
    // transaction.
    const int riderPay = static_cast<int>(static_cast<float>(c.weeksPaid) * rider->Salary1Week());
    const int staffPay = static_cast<int>(static_cast<float>(c.weeksPaid) * staffWeek);
    EXPECT_EQ(career->kredos, -(riderPay + staffPay));
    EXPECT_EQ(career->transactions.size(), c.weeksPaid > 0 ? 2u : 0u);
    // Without a full week the old stamp has to stay, or the days would never add up to one.
    EXPECT_EQ(career->lastSalaryRoutine, c.weeksPaid > 0 ? LocalNow() : before);
}

INSTANTIATE_TEST_SUITE_P(Table, WeeklySalary,
                         ::testing::Values(SalaryCase{6.9, 0}, SalaryCase{7, 1}, SalaryCase{13, 1},
                                           SalaryCase{14, 2}, SalaryCase{30, 4}));

// Stored salaries are any int; a year's pay of the most negative one is clamped, not negated
// past the int range.
TEST_F(CronFixture, AYearOfTheMostNegativeSalaryStaysInsideTheIntRange) {
    // 400 days hold 57 whole weeks, more than a year's pay. A negative salary turns the payment
    // into a credit, so the amount is clamped at the top of the int range.
    career->lastSalaryRoutine = LocalNow().AddDays(-400);
    AddRider("r", "career")->salary = std::numeric_limits<int>::min();
    clock->UpdateSalary();
    ASSERT_EQ(career->transactions.size(), 1u);
    EXPECT_EQ(career->transactions[0].amount, std::numeric_limits<int>::max());
    EXPECT_EQ(career->kredos, career->transactions[0].amount);
}

struct BankruptCase {
    int kredos;
    bool inGame;
    bool shown;
};

struct Bankruptcy : CronFixture, ::testing::WithParamInterface<BankruptCase> {};

TEST_P(Bankruptcy, StartsAtTheThresholdAndNeverDuringARide) {
    career->kredos = GetParam().kredos;
    world->SetInGame(GetParam().inGame);
    clock->UpdateBankruptcy();
    EXPECT_EQ(bankrupt->team == career, GetParam().shown);
}

// The limit itself counts: -100000 triggers it and -99999 does not. The last row has the debt but
// a ride under way.
INSTANTIATE_TEST_SUITE_P(Table, Bankruptcy,
                         ::testing::Values(BankruptCase{-100000, false, true},
                                           BankruptCase{-250000, false, true},
                                           BankruptCase{-99999, false, false},
                                           BankruptCase{-100000, true, false}));

struct PoolCase {
    int computerRiders;
    int playerRiders;
    int expected;
};

struct TeamlessPool : CronFixture, ::testing::WithParamInterface<PoolCase> {};

TEST_P(TeamlessPool, StaysBetweenItsBoundsWithoutTouchingThePlayersRiders) {
    const auto& c = GetParam();
    for (int i = 0; i < c.computerRiders; ++i) {
        AddRider("cpu" + std::to_string(i))->readOnly = true;
    }
    for (int i = 0; i < c.playerRiders; ++i) {
        AddRider("mine" + std::to_string(i));
    }
    clock->UpdateTeamlessRiders();
    EXPECT_EQ(Teamless(), c.expected);
    for (int i = 0; i < c.playerRiders; ++i) {
        EXPECT_TRUE(store.riders.Contains("mine" + std::to_string(i)));
    }
}

// The bounds are 10 and 20. 23 computer riders lose 3; with 10 computer and 13 player riders 3 go
// as well, all of them the computer's. With 25 player riders nobody can go, so the pool stays
// above its upper bound.
INSTANTIATE_TEST_SUITE_P(Table, TeamlessPool,
                         ::testing::Values(PoolCase{9, 0, 10}, PoolCase{0, 0, 10},
                                           PoolCase{15, 0, 15}, PoolCase{23, 0, 20},
                                           PoolCase{10, 13, 20}, PoolCase{0, 25, 25}));

struct SigningCase {
    int riders;
    int signings;
};

struct SigningRiders : CronFixture, ::testing::WithParamInterface<SigningCase> {};

TEST_P(SigningRiders, FillComputerRostersToEight) {
    // No teamless computer rider is stored at the start, so whoever is signed has to be made
    // during the run.
    auto team = ComputerTeam("cpu", GetParam().riders);
    for (int i = 0; i < 12; ++i) {
        auto rider = AddRider("mine" + std::to_string(i));  // the player's: never signed
        rider->stats.ftp = 6;
    }
    clock->UpdateSigningRiders();
    EXPECT_EQ(team->Riders().size(), static_cast<std::size_t>(std::max(8, GetParam().riders)));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(store.riders.Get("mine" + std::to_string(i))->teamId, "");
    }
    int contracts = 0;
    for (const auto& rider : team->Riders()) {
        // The start date tells new signings from the riders ComputerTeam made, whose contracts do
        // not begin now.
        if (rider->contractStart == Engine::DateTime::FromUnixSeconds(now)) {
            ++contracts;
            // A contract year is 365.25 days here, and a contract runs for one or two of them.
            const double years = (rider->contractEnds - rider->contractStart).TotalDays() / 365.25;
            EXPECT_TRUE(std::fabs(years - 1) < 1e-6 || std::fabs(years - 2) < 1e-6) << years;
            EXPECT_TRUE(rider->readOnly);
        }
    }
    EXPECT_EQ(contracts, GetParam().signings);
}

INSTANTIATE_TEST_SUITE_P(Table, SigningRiders,
                         ::testing::Values(SigningCase{7, 1}, SigningCase{8, 0},
                                           SigningCase{0, 8}));

TEST_F(CronFixture, ComputerTeamsGetTheirDefaultStaff) {
    auto team = ComputerTeam("cpu", 8, 7000);
    clock->UpdateSigningStaff();
    for (const auto& [role, info] : Kelm::Staff::StaffInfo()) {
        EXPECT_EQ(static_cast<int>(team->GetStaffByRole(role).size()), info.defaultCount);
    }
    for (const auto& member : team->Staff()) {
        EXPECT_GE(member->yearsOfExperience, 10);
        EXPECT_LT(member->yearsOfExperience, 25);
    }
    EXPECT_TRUE(career->Staff().empty());
    const auto count = store.staffs.Size();
    // A second run finds the posts filled and must add nobody.
    clock->UpdateSigningStaff();
    EXPECT_EQ(store.staffs.Size(), count);
}

TEST_F(CronFixture, RaceEntryFillsImportantRacesFirstCaptainFirst) {
    auto team = AddTeam("cpu", 7000);
    team->readOnly = true;
    auto captain = AddRider("cap", "cpu");
    captain->role = TeamRole::RoadCaptain;
    auto free1 = AddRider("f1", "cpu");
    free1->role = TeamRole::FreeRider;
    // f1 is added before f2 but is more tired, so f2 ahead of f1 in the result shows ordering by
    // fatigue and not by insertion.
    free1->stats.fatigue = 0.5f;
    auto free2 = AddRider("f2", "cpu");
    free2->role = TeamRole::FreeRider;
    free2->stats.fatigue = 0.1f;
    // Both races fall on one date, so a rider who enters one is not free for the other. The small
    // race is stored first, yet the WorldTour race takes all three.
    const Engine::DateTime date = Engine::DateTime::FromUnixSeconds(now + 5 * Day);
    auto small = std::make_shared<Kelm::Race>();
    small->id = "small";
    small->date = date;
    small->squadSizeOverride = 5;
    store.races.Set("small", small);
    auto big = std::make_shared<Kelm::Race>();
    big->id = "big";
    big->date = date;
    big->ranking = TeamRanking::WorldTour;
    big->squadSizeOverride = 5;
    store.races.Set("big", big);
    AddRider("mine", "career");
    clock->UpdateRaceEntry();
    EXPECT_EQ(big->entrants, (std::vector<std::string>{"cap", "f2", "f1"}));
    EXPECT_TRUE(small->entrants.empty());
}

// A stored squad size can be any int: a squad that large never fits, however full the race.
TEST_F(CronFixture, ASquadTooLargeForTheRaceIsNotEntered) {
    ComputerTeam("cpu", 4);
    auto race = std::make_shared<Kelm::Race>();
    race->id = "huge";
    race->date = Engine::DateTime::FromUnixSeconds(now + 5 * Day);
    // One entrant is in already, and adding that to this size would go past the int range.
    race->squadSizeOverride = std::numeric_limits<int>::max();
    race->entrants = {"someone"};
    store.races.Set("huge", race);
    clock->UpdateRaceEntry();
    EXPECT_EQ(race->entrants, (std::vector<std::string>{"someone"}));
}

TEST_F(CronFixture, AnnualRacesAreCopiedOnceInANewYear) {
    auto race = LastYearsAnnualRace();
    auto oneOff = std::make_shared<Kelm::Race>();
    oneOff->id = "once";
    oneOff->date = Engine::DateTime(2025, 4, 12, 10, 0, 0);
    store.races.Set("once", oneOff);
    clock->UpdateAnnualRaces();
    ASSERT_EQ(store.races.Size(), 3u);
    EXPECT_TRUE(race->clonedAsAnnual);
    EXPECT_EQ(store.myPlayerData->GetAs<int>("cron_year"), 2026);
    int copies = 0;
    for (const auto& [id, stored] : store.races) {
        if (id != "annual" && stored->name == "Old Classic") {
            ++copies;
            EXPECT_EQ(stored->date.Year(), 2026);
        }
    }
    EXPECT_EQ(copies, 1);
    // Puts the year back so that copying is due again; clonedAsAnnual on the original then has to
    // prevent a second copy.
    store.myPlayerData->Set("cron_year", 2025);
    clock->UpdateAnnualRaces();
    EXPECT_EQ(store.races.Size(), 3u);
}

// A copy that could not be written leaves the year due, so the next run makes it.
TEST_F(CronFixture, AnAnnualCopyThatWillNotSaveIsMadeOnTheNextRun) {
    auto race = LastYearsAnnualRace();
    // The hook throws in place of a failed write. It captures this flag by reference, so the same
    // hook lets saves through once the flag is false.
    bool refuse = true;
    clock->beforeSave = [&](const Kelm::DataItem&) {
        if (refuse) {
            throw std::runtime_error("disk full");
        }
    };
    clock->UpdateAnnualRaces();
    // Nothing of the failed attempt remains: no copy, no flag and the old year, which together
    // keep the copy due.
    EXPECT_EQ(store.races.Size(), 1u);
    EXPECT_FALSE(race->clonedAsAnnual);
    EXPECT_EQ(store.myPlayerData->GetAs<int>("cron_year"), 2025);

    refuse = false;
    clock->UpdateAnnualRaces();
    EXPECT_EQ(store.races.Size(), 2u);
    EXPECT_TRUE(race->clonedAsAnnual);
    EXPECT_EQ(store.myPlayerData->GetAs<int>("cron_year"), 2026);
}

TEST_F(CronFixture, ARecordThatWillNotSaveIsLeftAsItWas) {
    // Two weeks of salary and several idle days are due, so the routine has changes to make and
    // take back.
    career->lastSalaryRoutine = LocalNow().AddDays(-14);
    career->kredos = 1000;
    AddRider("r", "career")->salary = 52000;
    auto idle = Rider("idle", "career", now - 5 * Day);
    bool refuse = true;
    clock->beforeSave = [&](const Kelm::DataItem&) {
        if (refuse) {
            throw std::runtime_error("disk full");
        }
    };
    const auto salaryDate = career->lastSalaryRoutine;
    clock->UpdateRoutine();
    EXPECT_EQ(career->kredos, 1000);
    EXPECT_TRUE(career->transactions.empty());
    EXPECT_EQ(career->lastSalaryRoutine, salaryDate);
    EXPECT_EQ(idle->stats.fitness, 0.5f);
    EXPECT_EQ(idle->cron_lastFfUpdate, 0);
    EXPECT_EQ(store.teams.Get("career"), career);
    EXPECT_EQ(Teamless(), 0);  // no unsaved teamless riders left behind

    refuse = false;
    // The time has not moved and the stamps are as they were, so the same two weeks and idle days
    // are still due.
    clock->UpdateRoutine();
    EXPECT_LT(career->kredos, 1000);
    EXPECT_EQ(career->transactions.size(), 1u);  // no staff: riders only
    EXPECT_EQ(career->kredos, 1000 + career->transactions[0].amount);
    EXPECT_LT(idle->stats.fitness, 0.5f);
}

TEST_F(CronFixture, TheRoutineWaitsForACampaignAndThenRunsEveryTenSeconds) {
    double played = 0;
    clock->playTime = [&] { return played; };
    // An id of 0 stands for no campaign. With the id set, the run stores the play time, here 3, in
    // lastRoutine.
    store.myPlayerData->id = 0;
    clock->UpdateRoutine();
    EXPECT_EQ(clock->lastRoutine, 0);
    store.myPlayerData->id = 31;
    played = 3;
    clock->UpdateRoutine();
    EXPECT_EQ(clock->lastRoutine, 3);
}

// A seeded world of computer teams, the career team and a few of the player's own riders,
// run through 60 days of clock.
TEST_F(CronFixture, SixtyDaysKeepTheCareerWorldConsistent) {
    career->kredos = 50000;
    for (int i = 0; i < 8; ++i) {
        auto rider = Rider("career" + std::to_string(i), "career", now - Day);
        rider->salary = 30000;
    }
    for (int t = 0; t < 8; ++t) {
        // Rosters run from 3 to 10 riders, so five teams start below 8 and need signings, and
        // points go from 0 to 7000.
        ComputerTeam("cpu" + std::to_string(t), 3 + t, t * 1000);
    }
    for (int i = 0; i < 4; ++i) {
        AddRider("mine" + std::to_string(i))->stats.ftp = 6;
    }
    for (int week = 0; week < 8; ++week) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = "race" + std::to_string(week);
        race->name = race->id;
        race->date = Engine::DateTime::FromUnixSeconds(now + (week * 7 + 3) * Day);
        race->ranking = static_cast<TeamRanking>(week % 3);
        store.races.Set(race->id, race);
    }
    const int startKredos = career->kredos;
    // 240 steps of 6 hours make 60 days.
    for (int step = 0; step < 60 * 4; ++step) {
        now += 6 * Hour;
        clock->UpdateRoutine();
    }
    for (int i = 0; i < 4; ++i) {
        const auto mine = store.riders.Get("mine" + std::to_string(i));
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->teamId, "");
    }
    std::set<std::string> rostered;
    for (const auto& [id, team] : store.teams) {
        for (const auto& rider : team->Riders()) {
            EXPECT_TRUE(rostered.insert(rider->id).second) << rider->id << " on two teams";
            EXPECT_EQ(rider->teamId, id);
        }
        if (team->readOnly) {
            EXPECT_GE(team->Riders().size(), 8u) << id;
        }
    }
    // The reverse check: a rider who names a team has to find it in the store and appear on its
    // roster.
    for (const auto& [id, rider] : store.riders) {
        EXPECT_TRUE(rider->teamId.empty() || store.teams.Contains(rider->teamId)) << id;
        EXPECT_TRUE(rider->teamId.empty() || rostered.contains(id)) << id;
    }
    for (const auto& [id, race] : store.races) {
        // A rider dropped from the pool must not linger in a race's entries.
        for (const auto& entrant : race->entrants) {
            EXPECT_TRUE(store.riders.Contains(entrant)) << entrant << " in " << id;
        }
    }
    for (const auto& [id, member] : store.staffs) {
        EXPECT_TRUE(store.teams.Contains(member->teamId)) << id;
    }
    EXPECT_GE(Teamless(), Vendor::TeamlessRidersCount);
    EXPECT_LE(Teamless(), Vendor::MaxTeamlessRiders);
    long sum = 0;
    for (const auto& transaction : career->transactions) {
        sum += transaction.amount;
    }
    // Salaries fall due each 28 steps, so 8 full weeks are paid and the last 4 days are not. The
    // career team has no staff, so each week adds one transaction.
    EXPECT_EQ(career->transactions.size(), 8u);  // 8 weeks of rider salaries
    EXPECT_EQ(startKredos + sum, career->kredos);
}

}  // namespace

/*
 * Exercises races from their profile score and reward pools to entries, stages, leaders, yearly
 * copies and JSON. Many tests put a route on the fixture's map, build a race on it and compare the
 * derived numbers with worked values. Stage race tests build on one another: one fixture adds
 * three stages, and a second gives the first stage a result so that the next stage has leaders.
 * Stage objects find their race through a pointer that Stages() sets, so the tests reach a stage
 * through that method when they need its number, name or leaders. Result ids count once the result
 * itself is stored as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Tuner.h"
#include "engine/Core/Log.h"

using Kelm::Race;
using Kelm::RaceFormat;
using Kelm::RaceStage;
using Kelm::RaceTypes;
using Kelm::TeamRanking;

namespace {

// The climbing is in metres for one lap, and the laps go onto the race rather than the route.
struct ProfileCase {
    const char* name;
    float km;
    float climbM;
    TeamRanking ranking;
    RaceFormat format;
    bool circuit;
    int laps;
    int score;
};

class ProfileScore : public RaceFixture, public ::testing::WithParamInterface<ProfileCase> {};

// For the first row, 50 + 0.08 x 500 = 90, x 0.75 = 67.5, x 2 = 135. The time trial multiplies
// that by 4 to 540, and 45.1 km gives 90.2, which rounds up to 91.
TEST_P(ProfileScore, FollowsLengthClimbingLevelAndFormat) {
    const ProfileCase& c = GetParam();
    AddRoute("r", c.km, c.climbM, c.circuit);
    Race race = RaceOn("r", c.ranking, c.format);
    race.laps = c.laps;
    EXPECT_EQ(race.ProfileScore(), c.score);
}

// a = km + 0.08 x climbing (one lap); x 0.25 Unranked, x 0.75 ProTeam; x 4 off the road;
// ceil(a x 2).
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileScore,
    ::testing::Values(
        ProfileCase{"ProTeamRoad", 50, 500, TeamRanking::ProTeam, RaceFormat::Road, false, 1, 135},
        ProfileCase{"WorldTour", 50, 500, TeamRanking::WorldTour, RaceFormat::Road, false, 1, 180},
        ProfileCase{"Unranked", 50, 500, TeamRanking::Unranked, RaceFormat::Road, false, 1, 45},
        ProfileCase{"TimeTrial", 50, 500, TeamRanking::ProTeam, RaceFormat::IndividualTimeTrial,
                    false, 1, 540},
        ProfileCase{"TeamTimeTrial", 45, 0, TeamRanking::WorldTour, RaceFormat::TeamTimeTrial,
                    false, 1, 360},
        ProfileCase{"CircuitCountsOneLap", 50, 500, TeamRanking::ProTeam, RaceFormat::Road, true, 3,
                    135},
        ProfileCase{"RoundsUp", 45.1f, 0, TeamRanking::WorldTour, RaceFormat::Road, false, 1, 91}),
    [](const auto& info) { return std::string(info.param.name); });

// A route id that does not resolve, or a map id that does not, leads to zeros instead of an error.
// Length and climbing do count the laps of a circuit, unlike the profile score: 3 x 50 km = 150
// and 3 x 500 m = 1500.
TEST_F(RaceFixture, UnknownMapOrRouteHasNoLengthAndNoScore) {
    AddRoute("r", 50, 500, true);
    Race race = RaceOn("missing", TeamRanking::WorldTour);
    EXPECT_EQ(race.route(), nullptr);
    EXPECT_EQ(race.LengthKm(), 0.0f);
    EXPECT_EQ(race.ProfileScore(), 0);
    race.routeId = "r";
    race.laps = 3;
    EXPECT_FLOAT_EQ(race.LengthKm(), 150.0f);
    EXPECT_NEAR(race.ElevationM(), 1500.0f, 0.01f);
    // The route id is still valid here, but a route is looked up through its map, so losing the
    // map alone takes the score to 0.
    race.mapId = "elsewhere";
    EXPECT_EQ(race.map(), nullptr);
    EXPECT_EQ(race.ProfileScore(), 0);
}

TEST_F(RaceFixture, ThirtyEntrantsShareGeometricPools) {
    AddRoute("r", 50, 500);
    Race race = RaceOn("r", TeamRanking::ProTeam);
    // Pools depend on the number of entries, not on riders found in the store: 20 x 135 x (30 /
    // 30) x 30 = 81000 in prizes and 1.5 x 135 x 30 = 6075 in points.
    race.entrants.resize(30, "unknown ids count too");
    EXPECT_EQ(race.PrizePool(), 81000);
    EXPECT_EQ(race.PointsPool(), 6075);

    int prizeSum = 0;
    int pointsSum = 0;
    for (int p = 0; p < 30; ++p) {
        prizeSum += race.GetPrizeMoneyAt(p);
        pointsSum += race.GetPointsAt(p);
        // A lower place may earn the same after rounding, but not more than the place above it.
        if (p > 0) {
            EXPECT_LE(race.GetPrizeMoneyAt(p), race.GetPrizeMoneyAt(p - 1));
        }
    }
    // Each share rounds on its own: the sums stay within half a unit per place.
    EXPECT_NEAR(prizeSum, 81000, 15);
    // Thirty places with at most half a unit of rounding each give the tolerance of 15.
    EXPECT_NEAR(pointsSum, 6075, 15);
    // w(0) / S with S = (1.5^30 - 1) / 0.5: the winner takes a third of the pool.
    EXPECT_NEAR(race.GetPrizeMoneyAt(0), 81000.0 / 3.0, 1.0);
    // Neighbouring prizes differ by the factor 1.5, so second place gets about 18000 after the
    // winner's 27000.
    EXPECT_NEAR(race.GetPrizeMoneyAt(1), 81000.0 / 3.0 / 1.5, 1.0);
    // Places count from 0, so 29 is the last paid place. Indexes beyond the field or below zero
    // pay nothing.
    EXPECT_EQ(race.GetPrizeMoneyAt(30), 0);
    EXPECT_EQ(race.GetPrizeMoneyAt(-1), 0);
    EXPECT_EQ(race.GetPointsAt(30), 0);
}

TEST_F(RaceFixture, TwoEntrantsSplitInTheBaseRatio) {
    AddRoute("r", 50, 500);
    Race race = RaceOn("r", TeamRanking::ProTeam);
    race.entrants = {"a", "b"};
    // Prize pool 20 x 135 x (2/30) x 2 = 360; points pool 1.5 x 135 x (2/30) x 2 = 27.
    ASSERT_EQ(race.PrizePool(), 360);
    ASSERT_EQ(race.PointsPool(), 27);
    EXPECT_EQ(race.GetPrizeMoneyAt(0), 216);  // 1.5 / 2.5
    EXPECT_EQ(race.GetPrizeMoneyAt(1), 144);  // 1 / 2.5
    // Points are shared with the flatter base 1.25 where prizes use 1.5, so the winner's part of
    // the points is smaller.
    EXPECT_EQ(race.GetPointsAt(0), 15);       // 1.25 / 2.25
    EXPECT_EQ(race.GetPointsAt(1), 12);       // 1 / 2.25
}

TEST_F(RaceFixture, HugeFieldsStillGetFiniteShares) {
    AddRoute("r", 50, 500);
    Race race = RaceOn("r", TeamRanking::WorldTour);
    // With this many entrants 1.5^2000 is beyond the range of a double, so a share formed from the
    // plain powers would not be finite. The winner must still be paid, and the last place gets
    // nothing.
    race.entrants.resize(2000, "x");
    EXPECT_GT(race.GetPrizeMoneyAt(0), 0);
    EXPECT_EQ(race.GetPrizeMoneyAt(1999), 0);
    race.entrants.resize(200000, "x");  // a pool beyond the int range saturates
    EXPECT_EQ(race.PrizePool(), std::numeric_limits<int>::max());
}

struct BenchCase {
    float bench;
    int prizePool;
    int pointsPool;
};

// The bench divides the pools: one that is not above zero has no meaning there and the
// pools keep the default bench of 30 instead of becoming infinite or negative.
TEST_F(RaceFixture, PoolsKeepTheDefaultBenchWhenTheDeliveredOneIsNotAboveZero) {
    AddRoute("r", 50, 500);
    // A bench of 60 halves the pools: 81000 becomes 40500, and 6075 becomes 3037.5, of which the
    // half is dropped. Negative zero is listed apart because it compares equal to zero but would
    // turn a quotient negative.
    const BenchCase cases[] = {
        {30.0f, 81000, 6075}, {60.0f, 40500, 3037},  {0.0f, 81000, 6075},
        {-0.0f, 81000, 6075}, {-30.0f, 81000, 6075},
    };
    for (const BenchCase& c : cases) {
        SCOPED_TRACE(c.bench);
        // A new tuner for the case keeps the bench of the previous one from carrying over.
        store.myTuner = std::make_shared<Kelm::Tuner>();
        store.myTuner->rewardsEntrantsBench = c.bench;
        Race race = RaceOn("r", TeamRanking::ProTeam);
        race.entrants.resize(30, "x");
        EXPECT_EQ(race.PrizePool(), c.prizePool);
        EXPECT_EQ(race.PointsPool(), c.pointsPool);
        EXPECT_GE(race.GetPrizeMoneyAt(29), 0);
        // An empty field has no pools, whatever the bench.
        race.entrants.clear();
        EXPECT_EQ(race.PrizePool(), 0);
        EXPECT_EQ(race.PointsPool(), 0);
    }
}

// The override is the squad size set on the race itself; the last two fields are the expected
// limits.
struct LimitCase {
    TeamRanking ranking;
    int squadOverride;
    int maxEntrants;
    int squadSize;
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

// A positive override replaces the squad size of the ranking but leaves the entrant limit alone:
// Unranked with 3 gives 50 and 3. Zero and negative overrides fall back to the ranking, so
// WorldTour with -2 still gives 8.
TEST_P(Limits, FollowTheRanking) {
    Race race;
    race.ranking = GetParam().ranking;
    race.squadSizeOverride = GetParam().squadOverride;
    EXPECT_EQ(race.MaxEntrants(), GetParam().maxEntrants);
    EXPECT_EQ(race.SquadSize(), GetParam().squadSize);
}

INSTANTIATE_TEST_SUITE_P(Table, Limits,
                         ::testing::Values(LimitCase{TeamRanking::WorldTour, 0, 120, 8},
                                           LimitCase{TeamRanking::ProTeam, 0, 80, 6},
                                           LimitCase{TeamRanking::Unranked, 0, 50, 5},
                                           LimitCase{TeamRanking::Unranked, 3, 50, 3},
                                           LimitCase{TeamRanking::WorldTour, -2, 120, 8}));

// Adding a list is not undone when one entry fails: the riders before the duplicate stay entered,
// and the exception names the duplicate. Removing a rider who is not entered throws too and leaves
// the list as it was.
TEST_F(RaceFixture, EntryErrorsKeepTheEntriesMadeBeforeThem) {
    auto a = AddRider("a", "t");
    a->firstName = "Ada";
    a->lastName = "Vos";
    auto b = AddRider("b");
    Race race;
    race.name = "Classic";
    try {
        race.AddEntrants({a, b, a});
        // Reached if no exception was thrown, which would otherwise let the message check be
        // skipped silently.
        FAIL() << "the second entry of Ada should fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "VOS Ada is already entered into race Classic");
    }
    EXPECT_EQ(race.entrants, (std::vector<std::string>{"a", "b"}));
    race.RemoveEntrant(*a);
    EXPECT_THROW(
        {
            try {
                race.RemoveEntrant(*a);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "VOS Ada is not entered into race Classic");
                // EXPECT_THROW checks the type and not the text, so the inner handler compares the
                // message and then passes the exception on.
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(race.entrants, (std::vector<std::string>{"b"}));
}

TEST_F(RaceFixture, EntrantsResolveStoredRidersAndTeams) {
    auto team = AddTeam("t");
    auto other = AddTeam("o");
    AddRider("a", "t");
    AddRider("b", "o");
    AddRider("c", "t");
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    // The player's own team comes from the campaign, which is how the race picks a and c as its
    // entrants.
    store.myPlayerData->campaign.teamId = "t";
    Race race;
    // The id "gone" has no stored rider and is left out of the resolved list, so four ids give
    // three riders.
    race.entrants = {"a", "gone", "b", "c"};
    EXPECT_EQ(race.Entrants().size(), 3u);
    EXPECT_EQ(race.MyTeamEntrants().size(), 2u);
    EXPECT_EQ(race.GetTeamEntrants(*other).front()->id, "b");
    EXPECT_TRUE(race.GetTeamEntered(*team));
    // Setting entrants replaces the list, which is why team "o" is no longer entered afterwards.
    race.SetEntrants({store.riders.Get("c")});
    EXPECT_EQ(race.entrants, (std::vector<std::string>{"c"}));
    EXPECT_FALSE(race.GetTeamEntered(*other));
}

// The year is the target of the copy; the label becomes part of the test name.
struct AnnualCase {
    const char* name;
    Engine::DateTime source;
    int year;
    Engine::DateTime copy;
};

class AnnualCopy : public RaceFixture, public ::testing::WithParamInterface<AnnualCase> {};

TEST_P(AnnualCopy, KeepsMonthDayAndTime) {
    const AnnualCase& c = GetParam();
    Race race;
    race.id = "src";
    // Without this flag the clone would be null and the case would stop at its ASSERT.
    race.isAnnual = true;
    race.date = c.source;
    race.entrants = {"a"};
    race.resultsId = "res";
    auto copy = race.CloneAsAnnual(c.year);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->date, c.copy);
    // The copy is a race of its own: it gets a new id of 36 characters, the length of a UUID in
    // text form, and starts without entrants or results.
    EXPECT_NE(copy->id, "src");
    EXPECT_EQ(copy->id.size(), 36u);
    EXPECT_TRUE(copy->entrants.empty());
    EXPECT_TRUE(copy->resultsId.empty());
    // Cloning changes the source too: it is marked as cloned, while the copy starts unmarked.
    EXPECT_TRUE(race.clonedAsAnnual);
    EXPECT_FALSE(copy->clonedAsAnnual);
}

using DT = Engine::DateTime;
constexpr auto Utc = Engine::DateTimeKind::Utc;

// 29 February moves to the 28th when the target year has no such day and stays put in 2028. 1
// March stays 1 March even though the leap day of 2024 shifts its place in the year.
INSTANTIATE_TEST_SUITE_P(
    Table, AnnualCopy,
    ::testing::Values(AnnualCase{"LeapDayIntoCommonYear", DT(2024, 2, 29, 10, 30, 0, Utc), 2025,
                                 DT(2025, 2, 28, 10, 30, 0, Utc)},
                      AnnualCase{"LeapDayIntoLeapYear", DT(2024, 2, 29, 10, 30, 0, Utc), 2028,
                                 DT(2028, 2, 29, 10, 30, 0, Utc)},
                      AnnualCase{"OrdinaryDay", DT(2024, 7, 14, 8, 0, 0, Utc), 2026,
                                 DT(2026, 7, 14, 8, 0, 0, Utc)},
                      AnnualCase{"FirstOfMarch", DT(2023, 3, 1, 0, 0, 0, Utc), 2024,
                                 DT(2024, 3, 1, 0, 0, 0, Utc)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceFixture, AnnualCopyMovesStagesAndSkipsWhatIsNotAnnual) {
    Race tour;
    tour.type = RaceTypes::StageRace;
    tour.isAnnual = true;
    RaceStage first;
    // The stage date follows the same leap day rule as the race date, and the copied stage loses
    // its result id while the original keeps it.
    first.date = DT(2024, 2, 29, 9, 0, 0, Utc);
    first.resultsId = "s1";
    tour.AddStage(first);
    auto copy = tour.CloneAsAnnual(2025);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->stages.size(), 1u);
    EXPECT_EQ(copy->stages[0].date, DT(2025, 2, 28, 9, 0, 0, Utc));
    EXPECT_TRUE(copy->stages[0].resultsId.empty());
    EXPECT_EQ(tour.stages[0].resultsId, "s1");

    // A race that is not annual gives null and is not marked as cloned. Neither does a race of
    // type Stage give a copy, even with the annual flag set.
    Race once;
    EXPECT_EQ(once.CloneAsAnnual(2025), nullptr);
    EXPECT_FALSE(once.clonedAsAnnual);
    Race stage;
    stage.isAnnual = true;
    stage.type = RaceTypes::Stage;
    EXPECT_EQ(stage.CloneAsAnnual(2025), nullptr);
}

// A stage race with three stages on the fixture's map.
struct StageRaceFixture : RaceFixture {
    Race tour;
    void SetUp() override {
        RaceFixture::SetUp();
        AddRoute("r", 45, 0);
        tour.id = "tour";
        tour.name = "Tour";
        tour.type = RaceTypes::StageRace;
        // Fills in the four competitions that the leader tests later rely on.
        tour.SetNewRaceDefaults();
        tour.mapId = "m";
        // The days are added out of order so that the tests can see AddStage sort them by date.
        for (int day : {3, 1, 2}) {
            RaceStage stage;
            stage.mapId = "m";
            stage.routeId = "r";
            stage.date = DT(2025, 5, day, 12, 0, 0, Utc);
            tour.AddStage(stage);
        }
    }
};

TEST_F(StageRaceFixture, StagesAreSortedAndEndWithTheirResults) {
    EXPECT_EQ(tour.StartDate(), DT(2025, 5, 1, 12, 0, 0, Utc));
    EXPECT_EQ(tour.EndDate(), DT(2025, 5, 3, 12, 0, 0, Utc));
    ASSERT_NE(tour.LastStage(), nullptr);
    EXPECT_EQ(tour.LastStage()->StageNumber(), 3);
    EXPECT_FALSE(tour.HasEnded());
    // The result must be in the store as well as named by the stage. One finished stage of three
    // does not end the tour.
    AddResult("s1");
    tour.stages[0].resultsId = "s1";
    EXPECT_FALSE(tour.HasEnded());
    // The argument is a stage number counted from 1. Stage 2 may start because stage 1 has a
    // result; stage 3 must wait for stage 2.
    EXPECT_TRUE(tour.GetCanStartStage(2));
    EXPECT_FALSE(tour.GetCanStartStage(3));
    EXPECT_TRUE(tour.Stages()[0].HasEnded());
    for (auto* id : {"s2", "s3"}) {
        AddResult(id);
    }
    tour.stages[1].resultsId = "s2";
    tour.stages[2].resultsId = "s3";
    EXPECT_TRUE(tour.HasEnded());
    EXPECT_EQ(tour.Stages()[1].Name(), "Route r, Hills");
    // On a stage, LastStage() means the one before it, so the first stage has none. On a race it
    // means the final stage.
    EXPECT_EQ(tour.Stages()[0].LastStage(), nullptr);
}

TEST_F(StageRaceFixture, LatestDateIsTheLastStageButNeverInThePast) {
    // With stages in the past the answer is the current time. The minute of slack covers the time
    // that passes between the two clock readings.
    EXPECT_GE(tour.GetLatestDate(), DT::UtcNow().AddMinutes(-1));  // stages of 2025
    RaceStage later;
    later.date = DT::UtcNow().AddDays(30);
    tour.AddStage(later);
    EXPECT_EQ(tour.GetLatestDate(), later.date);
    // A one-day race is not moved up to the present and returns its own date, even one in 2020.
    Race oneDay;
    oneDay.date = DT(2020, 1, 1, Utc);
    EXPECT_EQ(oneDay.GetLatestDate(), oneDay.date);
}

TEST_F(StageRaceFixture, ACopiedRacesStagesNeverPointAtTheOriginal) {
    // This call sets the parent pointers in the original. A plain member copy would carry them
    // over and leave the copy's stages pointing at another race, so copying resets them to null
    // until Stages() is called on the copy.
    tour.Stages();
    auto copy = std::make_unique<Race>(tour);
    EXPECT_EQ(copy->stages[0].parentRace, nullptr);
    EXPECT_EQ(copy->Stages()[2].StageNumber(), 3);
    EXPECT_EQ(copy->stages[2].parentRace, copy.get());
    Kelm::RaceResult result;
    result.race = tour;
    EXPECT_EQ(result.race.stages[1].parentRace, nullptr);
    // The source stage belongs to the copy at this point, so keeping its pointer would tie a stage
    // of this tour to the wrong race.
    tour.stages[1] = copy->stages[0];  // an assignment keeps the stage in its race
    EXPECT_EQ(tour.stages[1].parentRace, &tour);
}

// With no stages, the start and end fall back to the race's own date, and the race does not count
// as ended merely because there is no unfinished stage.
TEST_F(RaceFixture, StageRaceWithoutStages) {
    Race tour;
    tour.type = RaceTypes::StageRace;
    tour.date = DT(2025, 1, 1, Utc);
    EXPECT_FALSE(tour.HasEnded());
    EXPECT_EQ(tour.StartDate(), tour.date);
    EXPECT_EQ(tour.EndDate(), tour.date);
    EXPECT_EQ(tour.LastStage(), nullptr);
    EXPECT_GE(tour.GetLatestDate(), DT::UtcNow().AddMinutes(-1));
    // A stage outside a race has no place to count from, so asking for its number throws.
    RaceStage loose;
    EXPECT_THROW(
        {
            try {
                loose.StageNumber();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Stage does not exist");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(StageRaceFixture, StageBecomesARaceOfTheParent) {
    tour.isAnnual = true;
    tour.ranking = TeamRanking::WorldTour;
    // The parent and the stage get different laps and formats, to show which side each value comes
    // from: the stage supplies its laps, format and date, the parent its ranking and entrants.
    tour.laps = 4;
    AddRider("a");
    AddRider("b");
    tour.entrants = {"a", "b"};
    tour.stages[1].laps = 2;
    tour.stages[1].format = RaceFormat::IndividualTimeTrial;
    // Index 1 is stage 2. The name joins the tour's name, the year and the stage number.
    auto race = tour.Stages()[1].ToRace();
    EXPECT_EQ(race->name, "Tour 2025 Stage 2");
    EXPECT_EQ(race->type, RaceTypes::Stage);
    EXPECT_EQ(race->ranking, TeamRanking::WorldTour);
    EXPECT_EQ(race->parentRaceId, "tour");
    EXPECT_EQ(race->RootID(), "tour");
    EXPECT_EQ(race->laps, 2);
    EXPECT_EQ(race->format, RaceFormat::IndividualTimeTrial);
    EXPECT_EQ(race->Discipline(), Kelm::Discipline::TimeTrial);
    // Competitions belong to the tour and do not go along to the single stage.
    EXPECT_TRUE(race->competitions.empty());
    EXPECT_EQ(race->entrants, tour.entrants);
    EXPECT_EQ(race->StartDate(), DT(2025, 5, 2, 12, 0, 0, Utc));
    EXPECT_EQ(race->PresentationName(), race->name);
    // The stage a stage race carries still knows its place.
    EXPECT_EQ(race->Stage->StageNumber(), 2);
}

// Gives stage 1 a stored result with two general classification rows. Leaders of a stage are read
// from the result of the stage before it, so the tests mostly ask stage 2.
struct LeaderFixture : StageRaceFixture {
    std::shared_ptr<Kelm::RaceResult> first;
    void SetUp() override {
        StageRaceFixture::SetUp();
        for (auto* id : {"gc", "second", "third"}) {
            AddRider(id);
        }
        first = AddResult("s1");
        tour.stages[0].resultsId = "s1";
        first->gcResults = {RowFor<Kelm::TimeResult>("gc"), RowFor<Kelm::TimeResult>("second")};
    }
    static Kelm::PointsResult Points(const std::string& rider, float points) {
        auto row = RowFor<Kelm::PointsResult>(rider);
        row.points = points;
        return row;
    }
    // Fetches the stage through Stages() so that its parent pointer is set before a leader is
    // looked up.
    const RaceStage& Second() { return tour.Stages()[1]; }
};

TEST_F(LeaderFixture, GeneralLeaderLeavesTheOtherJerseysToTheNextRow) {
    // The rider "gc" leads both the general and the sprint classification. He is shown as general
    // leader, so the sprint jersey passes to the next row.
    first->sprintResults = {Points("gc", 20), Points("second", 10)};
    first->mountainsResults = {Points("third", 5)};
    first->youthResults = {RowFor<Kelm::TimeResult>("gc")};
    EXPECT_EQ(Second().LeaderGC()->id, "gc");
    EXPECT_EQ(Second().LeaderSprint()->id, "second");
    EXPECT_EQ(Second().LeaderKOM()->id, "third");
    EXPECT_EQ(Second().LeaderYouth(), nullptr);  // one row, the general leader's
    // The first stage has no stage before it to take leaders from.
    EXPECT_EQ(tour.Stages()[0].LeaderGC(), nullptr);
    EXPECT_EQ(tour.Stages()[0].LeaderSprint(), nullptr);
    EXPECT_EQ(tour.Stages()[2].LeaderGC(), nullptr);  // stage 2 has no result
}

TEST_F(LeaderFixture, LeadersNeedPointsAndAnEnabledCompetition) {
    first->sprintResults = {Points("gc", 20)};
    EXPECT_EQ(Second().LeaderSprint(), nullptr);  // the one row is the general leader's
    first->sprintResults = {Points("second", 0)};
    EXPECT_EQ(Second().LeaderSprint(), nullptr);  // no points
    first->mountainsResults = {Points("third", 5)};
    // Index 2 is the mountains competition. Its row has points, so disabling the competition is
    // what removes the leader.
    tour.competitions[2].enabled = false;
    EXPECT_EQ(Second().LeaderKOM(), nullptr);
    // Keeps just the general classification at index 0, whose leader is still found.
    tour.competitions.resize(1);
    EXPECT_EQ(Second().LeaderYouth(), nullptr);
    EXPECT_EQ(Second().LeaderGC()->id, "gc");
}

// A deleted rider becomes a null entry instead of being dropped, so the index still matches the
// place. A stage without a result gives an empty optional, which is different from an empty list.
TEST_F(LeaderFixture, ClassificationRidersKeepPlacesOfDeletedRiders) {
    first->gcResults.push_back(RowFor<Kelm::TimeResult>("deleted"));
    auto riders = tour.Stages()[0].ClassificationGCRiders();
    ASSERT_TRUE(riders.has_value());
    ASSERT_EQ(riders->size(), 3u);
    EXPECT_EQ((*riders)[2], nullptr);
    EXPECT_FALSE(tour.Stages()[1].ClassificationGCRiders().has_value());
}

TEST_F(RaceFixture, CompetitionsAreOnlyForStageRaces) {
    Race race;
    // A new race gets the competitions whatever its type, but they count as enabled after the type
    // is a stage race. The name must match exactly, and the competition's own flag must be on.
    race.SetNewRaceDefaults();
    ASSERT_EQ(race.competitions.size(), 4u);
    EXPECT_EQ(race.competitions[0].name, "General Classification");
    EXPECT_EQ(race.competitions[0].hexCode, "0000FF");
    EXPECT_EQ(race.competitions[1].hexCode, "00FF00");
    EXPECT_EQ(race.competitions[2].hexCode, "FF0000");
    EXPECT_EQ(race.competitions[3].hexCode, "FFFFFF");
    EXPECT_FALSE(race.GetCompetitionEnabled("Sprint Classification"));
    race.type = RaceTypes::StageRace;
    EXPECT_TRUE(race.GetCompetitionEnabled("Sprint Classification"));
    EXPECT_FALSE(race.GetCompetitionEnabled("Points"));
    race.competitions[1].enabled = false;
    EXPECT_FALSE(race.GetCompetitionEnabled("Sprint Classification"));
}

TEST(Competition, ColourParsesItsHexCode) {
    Kelm::Competition plain;
    EXPECT_EQ(plain.name, "General Classification");
    EXPECT_EQ(plain.hexCode, "000000");
    EXPECT_FALSE(plain.enabled);
    Kelm::Competition green("Sprint", Engine::Color(0, 1, 0), true);
    EXPECT_EQ(green.hexCode, "00FF00");
    EXPECT_EQ(green.Color(), Engine::Color(0, 1, 0, 1));
    // An unreadable code gives black with alpha 0, which can be told apart from a real black,
    // because a parsed six-digit code has alpha 1.
    green.hexCode = "nonsense";
    EXPECT_EQ(green.Color(), Engine::Color(0, 0, 0, 0));
}

// Lookup by label takes the spaced names and falls back to a one-day road race for unknown text.
// The update methods take the names without spaces and throw instead.
TEST(RaceNames, TypesAndFormatsByName) {
    EXPECT_EQ(Race::GetTypeByName("Stage Race"), RaceTypes::StageRace);
    EXPECT_EQ(Race::GetTypeByName("Stage"), RaceTypes::Stage);
    EXPECT_EQ(Race::GetTypeByName("anything"), RaceTypes::OneDayRace);
    EXPECT_EQ(Race::GetFormatByName("Team Time Trial"), RaceFormat::TeamTimeTrial);
    EXPECT_EQ(Race::GetFormatByName("Individual Time Trial"), RaceFormat::IndividualTimeTrial);
    EXPECT_EQ(Race::GetFormatByName("?"), RaceFormat::Road);
    Race race;
    race.UpdateType("StageRace");
    race.UpdateFormat("TeamTimeTrial");
    EXPECT_THROW(race.UpdateType("Stage Race"), std::invalid_argument);
    EXPECT_THROW(race.UpdateFormat("Time Trial"), std::invalid_argument);
    // A failed update leaves the earlier value in place.
    EXPECT_EQ(race.type, RaceTypes::StageRace);
    EXPECT_EQ(race.format, RaceFormat::TeamTimeTrial);
}

TEST(RaceJson, StoredRaceRoundTripsAndBadFieldsKeepDefaults) {
    Race race;
    race.name = "Tour";
    race.SetNewRaceDefaults();
    race.type = RaceTypes::StageRace;
    RaceStage stage;
    stage.routeId = "r";
    stage.laps = 3;
    race.AddStage(stage);
    race.entrants = {"a"};
    race.squadSizeOverride = 4;
    const std::string text = Engine::Json::ToText(race);
    Race back;
    ASSERT_TRUE(Engine::Json::FromText(text, back, "race").Ok());
    // Comparing the texts covers the fields that are written without listing them one by one.
    EXPECT_EQ(Engine::Json::ToText(back), text);
    EXPECT_EQ(back.stages[0].laps, 3);

    Engine::LogCapture log;
    Race bad;
    // Fields of the wrong kind keep their defaults and are logged by path, while the good name and
    // the numeric ranking beside them are still read.
    ASSERT_TRUE(Engine::Json::FromText(
                    R"({"name": "X", "laps": "many", "stages": 5, "date": 3, "ranking": 2})", bad,
                    "race r1")
                    .Ok());
    EXPECT_EQ(bad.name, "X");
    EXPECT_EQ(bad.laps, 1);
    EXPECT_TRUE(bad.stages.empty());
    EXPECT_EQ(bad.ranking, TeamRanking::WorldTour);
    EXPECT_TRUE(log.Contains("race r1.laps"));
    EXPECT_TRUE(log.Contains("race r1.stages"));
}

// The route with both the smaller length and fewer path points is taken, although it was added
// last.
TEST_F(RaceFixture, QuickRaceConstructorTakesTheMapsDefaultRoute) {
    AddRoute("long", 80, 0)->vectorPath.resize(5);
    AddRoute("short", 10, 0)->vectorPath.resize(2);
    Race quick("Quick Race", *map);
    EXPECT_EQ(quick.name, "Quick Race");
    EXPECT_EQ(quick.mapId, "m");
    EXPECT_EQ(quick.routeId, "short");
    EXPECT_EQ(quick.competitions.size(), 4u);
}

}  // namespace

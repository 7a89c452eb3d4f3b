// The end of a race: rewards, fitness and fatigue, the saved records and their links.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "RaceSessionFixture.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/SessionTraining.h"
#include "support/WrittenRecords.h"

namespace fs = std::filesystem;

namespace {

// Ends races and checks what is left behind: points, prize money and rider stats in memory, and
// the records written to the account's folders. A test starts a session on a race, puts riders
// over the line with the fixture's `Finish` or `ThreeFinishers`, and then calls
// `session->Finish()`, which classifies, pays and saves. Whatever steers the payout, such as
// difficulty, opponents or the online flag, must be set before that last call. Some tests run
// several sessions on one store, so each uses its own races and riders.
struct SessionFinishTest : RaceSessionFixture {
    // Fractions dropped; the margin stands in for single precision's rounding up.
    static int Cut(double value) { return static_cast<int>(std::floor(value + 1e-6)); }

    fs::path AccountFolder(const std::string& dataset) const {
        return Kelm::DataManagement::GetUserDataPath(Account()) / dataset;
    }

    // Two career riders and one rival over the line, the rival in between.
    void ThreeFinishers() {
        Finish({Rider("a", career, 3600), Rider("b", rival, 3610), Rider("c", career, 3620)});
        // Worked out again now that the riders are known, because a race without opponents pays
        // nothing.
        session->hasOpponents = session->GetHasOpponents();
    }
};

// The factor is 0.4 + 0.6 × difficulty, times 0.75 if part of the route was skipped: difficulty 0
// with a skip gives 0.4 × 0.75 = 0.3.
struct RewardCase {
    float difficulty;
    bool skipped;
    double factor;
};

}  // namespace

class RewardFactorTest : public SessionFinishTest,
                         public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardFactorTest, TableValuesScaledByDifficultyAndSkipThenCut) {
    const RewardCase c = GetParam();
    auto race = AddRace("gp", "Grand Prix");
    StartSession(race);
    session->difficultyPowerMult = c.difficulty;
    session->skippedRoute = c.skipped;
    ThreeFinishers();
    const int kredosBefore = career->kredos;

    const auto result = session->Finish();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->results.size(), 3u);
    int careerPoints = 0, careerPrize = 0;
    for (int place = 0; place < 3; ++place) {
        const auto& row = result->results[static_cast<std::size_t>(place)];
        const int points = Cut(c.factor * race->GetPointsAt(place));
        int prize = Cut(c.factor * race->GetPrizeMoneyAt(place));
        // The raise follows the cut, so 1.2 becomes 1 and then 10, while 0.9 becomes 0 and stays
        // there.
        if (prize >= 1 && prize <= 9)
            prize = 10;
        EXPECT_EQ(row.seasonPoints, points) << "place " << place;
        EXPECT_EQ(row.prizeMoney, prize) << "place " << place;
        // Sums the amounts already cut, as the team is paid row by row: two prizes of 12.6 make
        // 24, not 25.
        if (row.teamId == "career") {
            careerPoints += points;
            careerPrize += prize;
        }
    }
    // With a prize of zero the checks on the team's money would prove nothing.
    EXPECT_GT(careerPrize, 0);
    EXPECT_EQ(career->seasonPoints, careerPoints);
    // Both career riders' prizes in one booking.
    EXPECT_EQ(career->kredos, kredosBefore + careerPrize);
    ASSERT_EQ(career->transactions.size(), 1u);
    EXPECT_EQ(career->transactions[0].amount, careerPrize);
    EXPECT_EQ(career->transactions[0].reference, Kelm::KredoTransactionReference::PrizeMoney);
}

INSTANTIATE_TEST_SUITE_P(Rewards, RewardFactorTest,
                         ::testing::Values(RewardCase{1.0f, false, 1.0},
                                           RewardCase{0.0f, false, 0.4},
                                           RewardCase{1.0f, true, 0.75},
                                           RewardCase{0.0f, true, 0.3}));

TEST_F(SessionFinishTest, SmallPrizeBecomesTenAndNoPrizeStaysNone) {
    // Two entrants: the table pays two places, the third finisher gets nothing.
    auto race = AddRace("gp", "Grand Prix", 2);
    StartSession(race);
    const int second = race->GetPrizeMoneyAt(1);
    // The difficulty below is solved from 0.4 + 0.6 × d = 7.5 / second, so this prize must not be
    // zero. A prize of 30 needs a factor of 0.25, hence d = -0.25.
    ASSERT_GT(second, 0);
    // f × prize = 7.5: cut to 7, then raised to 10.
    session->difficultyPowerMult = (7.5f / static_cast<float>(second) - 0.4f) / 0.6f;
    ThreeFinishers();

    const auto result = session->Finish();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->results[1].prizeMoney, 10);
    // A prize of nothing is not lifted to the minimum of 10.
    EXPECT_EQ(result->results[2].prizeMoney, 0);
    EXPECT_EQ(result->results[2].seasonPoints, 0);
}

TEST_F(SessionFinishTest, OneTeamOnlyPaysNothingButRecordsTheRide) {
    StartSession(AddRace("gp", "Grand Prix"));
    // One second of racing at 4 W/kg.
    runtime.Step();
    // Restarts the race clock here, so that the four frames of 0.25 s below are the whole race.
    session->startTime = Engine::Time::TimeSinceStart();
    for (int i = 0; i < 4; ++i)
        runtime.Step(0.25f);
    auto a = Rider("a", career, 3600);
    auto b = Rider("b", career, 3700);
    a->riderController->player = a;  // bound when the rider starts
    // Set from the rider's own weight, which makes it 4 W/kg whatever that weight is.
    a->riderController->avgwatts = 4 * a->weightKg;
    Finish({a, b});
    session->hasOpponents = session->GetHasOpponents();
    ASSERT_FALSE(session->hasOpponents);
    const float fatigueBefore = a->rider->stats.fatigue;
    const float seasonDistanceBefore = store->myPlayerData->campaign.seasonDistance;

    Engine::LogCapture log;
    const auto result = session->Finish();
    ASSERT_TRUE(result);
    for (const auto& row : result->results) {
        EXPECT_EQ(row.seasonPoints, 0);
        EXPECT_EQ(row.prizeMoney, 0);
    }
    EXPECT_TRUE(career->transactions.empty());
    EXPECT_EQ(career->seasonPoints, 0);
    // Fatigue grows by W/kg times seconds over 300000, here about 0.0000133; the tolerance is
    // under one percent of that.
    EXPECT_NEAR(a->rider->stats.fatigue - fatigueBefore, 4.0f * 1.0f / 300000.0f, 1e-7f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Fitness score: "), 2);
    EXPECT_EQ(a->rider->results, (std::vector<std::string>{result->id}));
    EXPECT_GT(a->rider->lastSession, 0);
    EXPECT_FLOAT_EQ(store->myPlayerData->campaign.seasonDistance - seasonDistanceBefore, 60.0f);
    EXPECT_TRUE(store->myPlayerData->GetAs<bool>("bgfr"));

    // The saved record is checked as well, since the result in memory would look right even if
    // saving had failed.
    const Engine::JsonNode saved = WrittenRecord(*store, Account(), "raceresults", result->id);
    ASSERT_FALSE(saved.is_null());
    EXPECT_EQ(saved["name"], session->FullName());
    EXPECT_EQ(saved["results"].size(), 2u);
    EXPECT_EQ(WrittenRecord(*store, Account(), "riders", "a")["results"][0], result->id);
    EXPECT_TRUE(session->FinishSavedWhole());
}

TEST_F(SessionFinishTest, RidersStillOnTheRoadAreClassifiedByTheirGap) {
    StartSession(AddRace("gp", "Grand Prix"));
    auto ui = runtime.CreateObject("GameUI");
    // Gives the session a screen to refresh; the listener under it counts the updates.
    store->mainGameUI = ui->AddComponent<GameUI>();
    auto screen = runtime.CreateObject("Classification", &ui->transform)
                      ->AddComponent<ClassificationListener>();
    auto winner = Rider("a", career, 3600);
    // The final `false` leaves this rider on the road, so the time still to ride is added to the
    // 3500 ridden so far.
    auto chaser = Rider("b", rival, 3500, false);
    chaser->riderController->_timeFromFinish = 150;  // 3650 at the line
    auto dropped = Rider("c", rival, 3500, false);
    dropped->riderController->_timeFromFinish = 50;  // 3550: ahead of the winner's time
    Finish({winner});
    const int updatesBefore = screen->updates;

    const auto result = session->Finish();
    ASSERT_TRUE(result);
    ASSERT_EQ(session->results.size(), 3u);
    // The order follows the computed times 3550, 3600 and 3650, so a rider still on the road can
    // be placed ahead of one already over the line.
    EXPECT_EQ(session->results[0].riderId, "c");
    EXPECT_EQ(session->results[1].riderId, "a");
    EXPECT_EQ(session->results[2].riderId, "b");
    EXPECT_EQ(session->results[2].time, 3650.0f);
    // The classification on screen is refreshed exactly once.
    EXPECT_EQ(screen->updates, updatesBefore + 1);
    EXPECT_TRUE(session->Completed);
}

TEST_F(SessionFinishTest, NothingIsPaidWhereNoRaceWasClassified) {
    // A time trial with a rider still waiting at the ramp.
    auto race = AddRace("tt", "Time Trial");
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    StartSession(race, Kelm::Discipline::TimeTrial);
    ThreeFinishers();
    // Three of four riders have left the ramp. The race is marked completed all the same, but
    // yields no result and no pay, although three riders are over the line.
    session->playersTotal = 4;
    session->ridersStartedRamp = 3;
    EXPECT_EQ(session->Finish(), nullptr);
    EXPECT_TRUE(session->Completed);
    EXPECT_EQ(career->kredos, 0);
    EXPECT_EQ(career->seasonPoints, 0);
    EXPECT_EQ(store->riders.Get("a")->results.size(), 0u);

    // No finishing row.
    StartSession(AddRace("gp", "Grand Prix"));
    // Nobody was put over the line in this new session, so there is nothing to classify.
    EXPECT_EQ(session->Finish(), nullptr);

    // An online race.
    StartSession(AddRace("online", "Online Race"));
    Finish({Rider("o", career, 100)});
    // A rider has finished here, so the online flag alone is what prevents a result and its link
    // on the rider.
    session->online = true;
    EXPECT_EQ(session->Finish(), nullptr);
    EXPECT_TRUE(store->riders.Get("o")->results.empty());
}

TEST_F(SessionFinishTest, OneDayRaceIsLinkedToItsResultButAQuickRaceIsNot) {
    auto race = AddRace("gp", "Grand Prix");
    StartSession(race);
    ThreeFinishers();
    const auto result = session->Finish();
    ASSERT_TRUE(result);
    EXPECT_EQ(race->resultsId, result->id);
    EXPECT_EQ(WrittenRecord(*store, Account(), "races", "gp")["resultsId"], result->id);
    EXPECT_TRUE(result->gcResults.empty()) << "a one-day race has no general classification";

    auto quick = AddRace("quick", "Quick Race");
    StartSession(quick);
    Finish({Rider("q1", career, 100), Rider("q2", rival, 101)});
    const auto quickResult = session->Finish();
    ASSERT_TRUE(quickResult);
    // The quick race gets neither a link nor a saved race record, yet its result is still written
    // under its own id.
    EXPECT_EQ(quick->resultsId, "");
    EXPECT_TRUE(WrittenRecord(*store, Account(), "races", "quick").is_null());
    EXPECT_FALSE(WrittenRecord(*store, Account(), "raceresults", quickResult->id).is_null());
}

class LastStageTest : public SessionFinishTest, public ::testing::WithParamInterface<int> {};

TEST_P(LastStageTest, PaysTheGeneralClassificationPlaceScaledByTheStageCount) {
    // Must be at least 2, because the test fills in the stage before the last.
    const int stages = GetParam();
    auto tour = AddStageRace("tour", stages);
    // After the stage before, b leads a by far.
    auto previous = store->NewRaceResult();
    previous->created = true;
    for (auto [id, time] : {std::pair<std::string, float>{"b", 1000}, {"a", 2000}, {"c", 3000}}) {
        Kelm::TimeResult row;
        row.riderId = id;
        row.time = time;
        previous->gcResults.push_back(row);
    }
    // The list counts from 0 but `StageOf` from 1: with five stages the earlier result goes to
    // index 3 and the race ridden is number 5, at index 4.
    tour->stages[static_cast<std::size_t>(stages) - 2].resultsId = previous->id;
    auto race = StageOf(*tour, stages);
    StartSession(race);
    ThreeFinishers();  // a wins the stage; b is first overall

    const auto result = session->Finish();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->gcResults.size(), 3u);
    // Adding the stage leaves b in front: 1000 + 3610 is far less than 2000 + 3600 for a.
    EXPECT_EQ(result->gcResults[0].riderId, "b");
    EXPECT_EQ(result->gcResults[1].riderId, "a");
    // Five stages pay the table as it stands (5 × 0.2 = 1), ten pay it twice over.
    const double scale = stages * 0.2;
    for (const auto& row : result->results) {
        // The rows stand in stage order, so the overall place is looked up by rider: a, first on
        // the stage, is paid as second overall.
        const int gcPlace = row.riderId == "b" ? 0 : row.riderId == "a" ? 1 : 2;
        EXPECT_EQ(row.seasonPoints, Cut(race->GetPointsAt(gcPlace) * scale)) << row.riderId;
        EXPECT_EQ(row.prizeMoney, Cut(race->GetPrizeMoneyAt(gcPlace) * scale)) << row.riderId;
    }
    EXPECT_GT(result->results[0].prizeMoney, 0);
    // The stored stage and the stage race point at the result.
    EXPECT_EQ(tour->stages.back().resultsId, result->id);
    EXPECT_EQ(WrittenRecord(*store, Account(), "races", "tour")["stages"][stages - 1]["resultsId"],
              result->id);
}

INSTANTIATE_TEST_SUITE_P(Stages, LastStageTest, ::testing::Values(5, 10));

TEST_F(SessionFinishTest, EarlierStagePaysItsOwnPlace) {
    auto tour = AddStageRace("tour", 3);
    auto race = StageOf(*tour, 1);
    StartSession(race);
    ThreeFinishers();
    const auto result = session->Finish();
    ASSERT_TRUE(result);
    // The full first-place points, without the stage-count scale: 3 × 0.2 = 0.6 would apply on the
    // last stage only.
    EXPECT_EQ(result->results[0].seasonPoints, race->GetPointsAt(0));
    // The stage winner's overall time is 10 s less than the 3600 ridden.
    EXPECT_EQ(result->gcResults[0].time, 3590.0f);
    EXPECT_EQ(tour->stages[0].resultsId, result->id);
    EXPECT_EQ(tour->stages[1].resultsId, "");
}

TEST_F(SessionFinishTest, AFailedSaveIsReportedAndARetryPaysNothingTwice) {
    StartSession(AddRace("gp", "Grand Prix"));
    ThreeFinishers();
    // The race results' folder is a file, so nothing can be written into it; the career
    // team's file is a folder, so its background write fails.
    fs::create_directories(AccountFolder("teams") / "career");
    // Opening a file does not create its folders, so the parent must exist first.
    fs::create_directories(AccountFolder("raceresults").parent_path());
    // The stream is a temporary and closes at the end of this statement, so the blocking file is
    // in place before the race is ended.
    std::ofstream(AccountFolder("raceresults")) << "in the way";

    Engine::LogCapture log;
    const auto result = session->Finish();
    ASSERT_TRUE(result);
    EXPECT_FALSE(session->FinishSavedWhole());
    // Names each failed record as dataset and id. The order counts too: the result first, then the
    // team.
    EXPECT_EQ(session->finishUnsaved,
              (std::vector<std::string>{"raceresults/" + result->id, "teams/career"}));
    // Two records failed, but one error line covers both.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "not saved whole"), 1);
    const int kredosPaid = career->kredos;
    const int pointsPaid = career->seasonPoints;
    ASSERT_GT(kredosPaid, 0);

    // Both obstacles must go before the retry. `fs::remove` deletes a folder only when it is
    // empty, as this one is.
    fs::remove(AccountFolder("raceresults"));
    fs::remove(AccountFolder("teams") / "career");
    // Compares pointers: the second call must hand back the first result instead of classifying
    // and paying again.
    EXPECT_EQ(session->Finish(), result) << "the same result, saved again";
    EXPECT_TRUE(session->FinishSavedWhole());
    EXPECT_EQ(career->kredos, kredosPaid);
    EXPECT_EQ(career->seasonPoints, pointsPaid);
    EXPECT_EQ(career->transactions.size(), 1u);
    EXPECT_EQ(store->riders.Get("a")->results.size(), 1u);
    EXPECT_FALSE(WrittenRecord(*store, Account(), "raceresults", result->id).is_null());
    // The retry must write the money paid by the first call, whose own save of the team had
    // failed.
    EXPECT_EQ(WrittenRecord(*store, Account(), "teams", "career")["kredos"], kredosPaid);
}

TEST_F(SessionFinishTest, TrainingRideFinishesWithoutAResult) {
    auto map = store->maps.Get("testmap");
    // Built directly, without a workout or riders. Ending it still marks the ride completed,
    // though there is no result to return.
    Kelm::SessionTraining training(nullptr, map, map->routes.Get("loop"), Kelm::Discipline::Road,
                                   {}, 32400.0f, Kelm::Weather::Clear);
    EXPECT_EQ(training.Finish(), nullptr);
    EXPECT_TRUE(training.Completed);
}

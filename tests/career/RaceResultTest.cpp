/*
 * Checks how a race result scores a season, answers questions about riders and teams, copies
 * itself, finds its season and survives a trip through JSON. The position tests share a fixture
 * that stores riders and teams and then builds rows, one of which names a rider that was not
 * stored. That gap separates answers read from the rows alone from answers that also look at the
 * stored riders. GoogleTest builds the fixture anew for the next test, so a test may move riders
 * or edit rows freely.
 */
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "Scripts/Content/RemoteRaceResult.h"
#include "Scripts/Content/RemoteSessionResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"

namespace {

struct ScoreCase {
    int finishers;
    int score;
};

// The table fits profile score x finishers / 50 with the factor held at 1.2: 25 finishers give 250
// x 0.5 = 125, while 60 and 100 both give 250 x 1.2 = 300.
class SeasonScore : public RaceFixture, public ::testing::WithParamInterface<ScoreCase> {};

// A World Tour race on a 125 km route has a profile score of 250.
TEST_P(SeasonScore, ScalesTheProfileScoreByTheField) {
    AddRoute("r", 125, 0);
    Kelm::RaceResult result;
    result.race = RaceOn("r", Kelm::TeamRanking::WorldTour);
    // Stops the case here if the profile score is off, since the expected season scores are worked
    // out from 250.
    ASSERT_EQ(result.race.ProfileScore(), 250);
    // Default rows are enough, because the field size is the number of rows.
    result.results.resize(static_cast<std::size_t>(GetParam().finishers));
    EXPECT_EQ(result.SeasonScore(), GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(Table, SeasonScore,
                         ::testing::Values(ScoreCase{100, 300}, ScoreCase{60, 300},
                                           ScoreCase{50, 250}, ScoreCase{25, 125},
                                           ScoreCase{10, 50}, ScoreCase{1, 5}, ScoreCase{0, 0}));

// Both products end in exactly one half, so rounding up would give 13 for the first and truncation
// 17 for the second.
TEST_F(RaceFixture, SeasonScoreRoundsHalvesToEven) {
    AddRoute("r", 12.5f, 0);  // profile score 25
    Kelm::RaceResult result;
    result.race = RaceOn("r", Kelm::TeamRanking::WorldTour);
    ASSERT_EQ(result.race.ProfileScore(), 25);
    result.results.resize(25);  // 0.5 x 25 = 12.5
    EXPECT_EQ(result.SeasonScore(), 12);
    result.results.resize(35);  // 0.7 x 25 = 17.5
    EXPECT_EQ(result.SeasonScore(), 18);
}

// Teams and riders are added by member initialisers, so they are stored during construction,
// before SetUp fills the rows.
struct PositionsFixture : RaceFixture {
    Kelm::RaceResult result;
    std::shared_ptr<Kelm::Team> teamA = AddTeam("A");
    std::shared_ptr<Kelm::Team> teamB = AddTeam("B");
    std::shared_ptr<Kelm::Rider> winner = AddRider("win", "A");
    std::shared_ptr<Kelm::Rider> mover = AddRider("mover", "A");
    std::shared_ptr<Kelm::Rider> absent = AddRider("absent", "B");

    void SetUp() override {
        RaceFixture::SetUp();
        // The rider "deleted" has rows but was not stored, while "absent" is stored but has no
        // row.
        result.results = {RowFor<Kelm::SessionResult>("win", "A"),
                          RowFor<Kelm::SessionResult>("mover", "A"),
                          RowFor<Kelm::SessionResult>("deleted", "B")};
        result.gcResults = {RowFor<Kelm::TimeResult>("mover"), RowFor<Kelm::TimeResult>("deleted"),
                            RowFor<Kelm::TimeResult>("win")};
    }
};

TEST_F(PositionsFixture, PositionsAreOneBased) {
    EXPECT_EQ(result.GetRiderPosition(*winner), 1);
    EXPECT_EQ(result.GetRiderPosition(*mover), 2);
    EXPECT_EQ(result.GetRiderPosition(*absent), -1);
    EXPECT_TRUE(result.ContainsRider(*winner));
    EXPECT_FALSE(result.ContainsRider(*absent));
    // The ids leave out the deleted rider and do not follow the order of the result rows, where
    // "win" comes first.
    EXPECT_EQ(result.RiderUUIDS(), (std::vector<std::string>{"mover", "win"}));
}

TEST_F(PositionsFixture, PresentTeamAndStoredTeamAreDifferentQuestions) {
    EXPECT_FALSE(result.ContainsTeam(*teamB));  // the B row's rider was deleted
    winner->teamId = "B";
    mover->teamId = "B";
    // Presence follows the riders' current team, so moving both to B turns the answers round. The
    // best position reads the team id kept in the row: A still holds place 1, and B has place 3
    // through the deleted rider's row.
    EXPECT_TRUE(result.ContainsTeam(*teamB));
    EXPECT_FALSE(result.ContainsTeam(*teamA));
    EXPECT_EQ(result.GetTeamBestPosition(*teamA), 1);
    EXPECT_EQ(result.GetTeamBestPosition(*teamB), 3);
    Kelm::Team nobody;
    nobody.id = "none";
    EXPECT_EQ(result.GetTeamBestPosition(nobody), -1);
}

TEST_F(PositionsFixture, OnlineResultsAnswerTheSameQuestions) {
    Kelm::RemoteRaceResult online;
    online.results = {RowFor<Kelm::RemoteSessionResult>("absent", "B"),
                      RowFor<Kelm::RemoteSessionResult>("win", "A")};
    EXPECT_EQ(online.GetRiderPosition(*winner), 2);
    EXPECT_EQ(online.GetTeamBestPosition(*teamB), 1);
    EXPECT_TRUE(online.ContainsTeam(*teamA));
    EXPECT_FALSE(online.ContainsRider(*mover));
}

TEST_F(PositionsFixture, CloneIsAnIndependentCopy) {
    result.id = "res";
    result.created = false;
    result.results[0].prizeMoney = 500;
    Kelm::RaceResult copy = result.Clone();
    EXPECT_EQ(copy.id, "res");
    EXPECT_FALSE(copy.created);
    EXPECT_EQ(copy.results[0].prizeMoney, 500);
    // Changing the copy after it was compared shows that the two share no row storage.
    copy.results[0].riderId = "changed";
    copy.gcResults.clear();
    EXPECT_EQ(result.results[0].riderId, "win");
    EXPECT_EQ(result.gcResults.size(), 3u);
}

TEST(ResultRows, OnlineRowConvertsWithoutMoney) {
    Kelm::RemoteSessionResult online;
    online.riderId = "r";
    online.firstName = "Ada";
    online.lastName = "Vos";
    online.type = Kelm::ResultType::Team;
    online.time = 3600.5f;
    online.xp = 40;
    online.prizeMoney = 900;
    // The conversion drops the online prize money of 900, and the xp of 40 does not turn into
    // season points.
    const auto row = static_cast<Kelm::SessionResult>(online);
    EXPECT_EQ(row.riderId, "r");
    EXPECT_EQ(row.FullName(), "Ada VOS");
    EXPECT_EQ(row.type, Kelm::ResultType::Team);
    EXPECT_EQ(row.time, 3600.5f);
    EXPECT_EQ(row.seasonPoints, 0);
    EXPECT_EQ(row.prizeMoney, 0);
}

TEST_F(RaceFixture, SeasonOfAResultIsLookedUpByNumber) {
    for (int n = 1; n <= 2; ++n) {
        auto season = std::make_shared<Kelm::Career::Season>();
        // Numbers start at 1 while the vector starts at 0, so using the number as an index would
        // return the wrong season.
        season->Number = n;
        store.careerSeasons.push_back(season);
    }
    Kelm::RaceResult result;
    result.season = 1;
    EXPECT_EQ(result.Season(), store.careerSeasons[0]);
    result.season = 0;
    EXPECT_EQ(result.Season(), nullptr);
    result.season = 3;
    EXPECT_EQ(result.Season(), nullptr);
}

TEST(RaceResultJson, StoredResultKeepsItsRaceAndRowsAndNeverWritesNonFiniteTimes) {
    Kelm::RaceResult result;
    result.name = "Classic - Route - Map";
    result.race.name = "Classic";
    result.race.routeId = "r";
    Kelm::SessionResult row;
    row.riderId = "a";
    // A time that is not finite must not reach the text; it reads back as 0.
    row.time = std::numeric_limits<float>::quiet_NaN();
    row.seasonPoints = 12;
    result.results.push_back(row);
    Kelm::PointsResult points(7.5f);
    points.riderId = "b";
    result.sprintResults.push_back(points);
    const std::string text = Engine::Json::ToText(result);
    EXPECT_EQ(text.find("NaN"), std::string::npos);
    Kelm::RaceResult back;
    ASSERT_TRUE(Engine::Json::FromText(text, back, "raceresult").Ok());
    EXPECT_EQ(back.race.name, "Classic");
    EXPECT_EQ(back.results[0].time, 0.0f);
    EXPECT_EQ(back.results[0].seasonPoints, 12);
    EXPECT_EQ(back.sprintResults[0].points, 7.5f);

    Engine::LogCapture log;
    Kelm::RaceResult bad;
    // Values of the wrong kind do not fail the read: the field falls back to 0, its row survives,
    // and the log names the full path of the field.
    ASSERT_TRUE(
        Engine::Json::FromText(R"({"season": "one", "results": [{"riderId": "a", "time": "NaN"}]})",
                               bad, "raceresult x")
            .Ok());
    EXPECT_EQ(bad.season, 0);
    ASSERT_EQ(bad.results.size(), 1u);
    EXPECT_EQ(bad.results[0].time, 0.0f);
    EXPECT_TRUE(log.Contains("raceresult x.season"));
    EXPECT_TRUE(log.Contains("raceresult x.results[0].time"));
}

}  // namespace

// Finishing rows, line points and the four classifications of a stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "RaceSessionFixture.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/UI/Menus/UIMiniClassificationMenu.h"
#include "support/WrittenRecords.h"

using Kelm::MiniClassificationType;

namespace {

// Sessions are filled with riders of known times and the resulting rows, points and standings are
// compared with sums worked out by hand. A test starts a session on a race, makes riders, and
// classifies them singly with Classify or together with Finish; ClassifyPoints records crossings
// of the sprint and mountain lines. The Generate methods then combine those rows with the previous
// stage's stored result, if there is one. Classifying therefore has to come before generating, and
// a stage's competitions can be switched off to suppress a list.
struct ClassificationTest : RaceSessionFixture {
    // Reduces rows to their rider ids in the given order, so one comparison checks both who is
    // listed and in which place. It works for time and points rows alike.
    template <typename Row>
    static std::vector<std::string> Ids(const std::vector<Row>& rows) {
        std::vector<std::string> ids;
        for (const Row& row : rows)
            ids.push_back(row.riderId);
        return ids;
    }

    // Returns a reference into the given vector, so callers keep the generated list in a local
    // variable while they read from it.
    template <typename Row>
    static const Row& RowOf(const std::vector<Row>& rows, const std::string& id) {
        auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const Row& row) { return row.riderId == id; });
        EXPECT_NE(found, rows.end()) << id;
        return *found;
    }
};

}  // namespace

TEST_F(ClassificationTest, LinePointsFallByTheSingleScaleAndEndAtTheSixteenthRider) {
    StartSession(AddRace("gp", "Grand Prix"));
    auto panel = runtime.CreateObject("MiniClass")->AddComponent<UIMiniClassificationMenu>();
    panel->type = MiniClassificationType::Sprint;
    Engine::LogCapture log;
    constexpr const char* Rebuilt = "Update MiniClassification List";
    // Seventeen riders, one more than the scale covers, alternating between the two teams: even
    // numbers ride for career and odd ones for rival, so the second row below must name the rival
    // team.
    std::vector<Engine::Handle<Player>> field;
    for (int i = 0; i < 17; ++i)
        field.push_back(Rider("r" + std::to_string(i), i % 2 ? rival : career, 100, false));
    for (const auto& player : field)
        session->ClassifyPoints(player, MiniClassificationType::Sprint);

    // The place on the line picks the value: 20 for the first, 1 for the fifteenth and 0 from the
    // sixteenth on. Riders beyond the scale still get a row, so seventeen rows are expected.
    const std::vector<float> expected = {20, 19, 17, 16, 15, 13, 12, 11, 9, 8, 7, 5, 4, 3, 1, 0, 0};
    ASSERT_EQ(session->resultsSprint.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(session->resultsSprint[i].points, expected[i]) << "rider " << i + 1;
        EXPECT_EQ(session->resultsSprint[i].type, Kelm::ResultType::Individual);
    }
    // The panel about the sprint line rebuilds its list on each sprint classification.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, Rebuilt), 17);
    // From here the panel follows the mountain line. The log is cleared so that the seventeen
    // sprint rebuilds do not enter the count at the end.
    panel->type = MiniClassificationType::KOM;
    log.Clear();
    EXPECT_EQ(session->resultsSprint[1].teamId, "rival");
    EXPECT_EQ(session->resultsSprint[1].teamName, "Rival Team");

    // The mountain line keeps its own count; a rider's points add up over his crossings.
    session->ClassifyPoints(field[2], MiniClassificationType::KOM);
    // Each crossing takes the next place even for the same rider: r2 is first and then second over
    // the mountain line, 20 + 19 = 39 points in two rows. The crossing with no line type adds
    // nothing.
    session->ClassifyPoints(field[2], MiniClassificationType::KOM);
    session->ClassifyPoints(field[2], MiniClassificationType::None);
    EXPECT_EQ(session->resultsKOM.size(), 2u);
    EXPECT_EQ(session->GetKOMPointsByRiderID("r2"), 20 + 19);
    // r2 was third over the sprint line, worth 17, and his mountain points leave that sum alone.
    // An id without rows gives 0.
    EXPECT_EQ(session->GetSprintPointsByRiderID("r2"), 17);
    EXPECT_EQ(session->GetSprintPointsByRiderID("nobody"), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, Rebuilt), 2) << "the mountain line's two only";
}

TEST_F(ClassificationTest, ClassifyMakesOneRowPerFinishedRiderAndTellsTheScreen) {
    StartSession(AddRace("gp", "Grand Prix"));
    // Stands in for the classification screen and counts the messages it receives.
    auto screen = runtime.CreateObject("Classification")->AddComponent<ClassificationListener>();
    auto first = Rider("a", career, 3600);
    auto loose = Rider("b", nullptr, 3700);
    auto onRoad = Rider("c", rival, 3500, false);

    // The second argument is added to the rider's time, the third tells the screen, and the fourth
    // allows a row for a rider who has not finished.
    auto row = session->Classify(first, 0, true, false);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->time, 3600.0f);
    EXPECT_EQ(row->teamId, "career");
    EXPECT_EQ(row->teamName, "Career Team");
    EXPECT_EQ(row->player, first->gameObject->Self());
    // Exact equality holds because no frame is run between classifying and this check, so the
    // clock has not moved.
    EXPECT_EQ(session->finishTime, Engine::Time::TimeSinceStart());
    EXPECT_TRUE(session->IsClassified(first));
    EXPECT_EQ(screen->updates, 1);

    EXPECT_FALSE(session->Classify(first, 0, true, false)) << "a second row";
    EXPECT_FALSE(session->Classify(onRoad, 0, true, false)) << "not finished";
    EXPECT_FALSE(session->IsClassified(onRoad));

    auto teamless = session->Classify(loose, 0, false, false);
    ASSERT_TRUE(teamless);
    EXPECT_EQ(teamless->teamId, "");
    // The same rider was refused above; with the last argument set he gets a row at 3500 + 42.5 =
    // 3542.5.
    auto gap = session->Classify(onRoad, 42.5f, false, true);
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->time, 3542.5f);
    EXPECT_EQ(screen->updates, 1) << "only notified rows tell the screen";
    ASSERT_EQ(session->results.size(), 3u);

    // c was classified last but has the lowest time, so he comes first here. The sorted lists are
    // copies: session->results keeps its own order, as the last check shows.
    EXPECT_EQ(Ids(session->ResultsSorted()), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(Ids(session->TimeResultsSorted()), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(session->FastestClassifiedTime(), 3542.5f);
    EXPECT_EQ(Ids(session->results), (std::vector<std::string>{"a", "b", "c"}))
        << "kept in classifying order";
}

TEST_F(ClassificationTest, EmptySessionHasNoFastestTimeAndNoLists) {
    StartSession(AddRace("gp", "Grand Prix"));
    // Checked before anyone is classified: with no rows the fastest time is 0.
    EXPECT_EQ(session->FastestClassifiedTime(), 0.0f);
    // Two finishers are added so that the empty lists below come from the type of race and not
    // from a lack of riders.
    Finish({Rider("a", career, 100), Rider("b", rival, 90)});
    // A one-day race has none of the four classifications.
    EXPECT_TRUE(session->GenerateGCResults().empty());
    EXPECT_TRUE(session->GenerateSprintResults().empty());
    EXPECT_TRUE(session->GenerateKOMResults().empty());
    EXPECT_TRUE(session->GenerateYouthResults().empty());
}

TEST_F(ClassificationTest, TeamTimeTrialRowsAreTeamRows) {
    auto race = AddRace("ttt", "Team Time Trial");
    race->format = Kelm::RaceFormat::TeamTimeTrial;
    StartSession(race, Kelm::Discipline::TimeTrial);
    Finish({Rider("a", career, 100), Rider("b", rival, 110)});
    ASSERT_EQ(session->results.size(), 2u);
    // There is still one row per rider; the type marks it as a team result, and no grouping into
    // teams happens at this point.
    for (const auto& row : session->results)
        EXPECT_EQ(row.type, Kelm::ResultType::Team);
}

TEST_F(ClassificationTest, FirstFinisherOfAWorldChampionshipIsChampionOnce) {
    auto race = AddRace("worlds", "Worlds");
    race->Challenge = std::make_shared<Kelm::Career::Challenge>();
    race->Challenge->name = "Road World Championship";
    StartSession(race);
    // The winner rides for the rival team, so the title does not depend on being the player's
    // rider. The second finisher must not replace him.
    Finish({Rider("rival-rider", rival, 100), Rider("my-rider", career, 101)});
    EXPECT_EQ(store->myPlayerData->campaign.Champions.WorldChampion, "rival-rider");
    // Reads the written player record back, so the title is checked in the saved data as well as
    // in memory.
    const Engine::JsonNode saved = WrittenRecord(*store, Account(), "player", "USERDATA");
    EXPECT_EQ(saved["campaign"]["Champions"]["WorldChampion"], "rival-rider");
}

TEST_F(ClassificationTest, OtherChallengesCrownNobody) {
    auto race = AddRace("nationals", "Nationals");
    race->Challenge = std::make_shared<Kelm::Career::Challenge>();
    // Also a championship by name, yet the title must stay empty.
    race->Challenge->name = "National Championship";
    StartSession(race);
    Finish({Rider("a", rival, 100)});
    EXPECT_EQ(store->myPlayerData->campaign.Champions.WorldChampion, "");
}

TEST_F(ClassificationTest, FirstStageGeneralClassificationTakesTheRoadBonus) {
    auto tour = AddStageRace("tour", 3);
    tour->competitions[1].enabled = false;  // no sprint competition
    StartSession(StageOf(*tour, 1));
    auto a = Rider("a", career, 100);
    auto b = Rider("b", rival, 101);
    auto c = Rider("c", rival, 102);
    // On his own time he would be the fastest; the 5 s gap given to Classify puts him at 102.5 and
    // in fourth place.
    auto d = Rider("d", career, 97.5f, false);  // still on the road, 4th by time
    Finish({a, b, c});
    session->Classify(d, 5, false, true);  // 102.5
    session->results = session->ResultsSorted();

    // The first three get 10, 6 and 4 s off: 100 - 10 = 90, 101 - 6 = 95 and 102 - 4 = 98. The
    // fourth gets no bonus and keeps 102.5.
    const auto gc = session->GenerateGCResults();
    EXPECT_EQ(Ids(gc), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(RowOf(gc, "a").time, 90.0f);
    EXPECT_EQ(RowOf(gc, "b").time, 95.0f);
    EXPECT_EQ(RowOf(gc, "c").time, 98.0f);
    EXPECT_EQ(RowOf(gc, "d").time, 102.5f);
    EXPECT_EQ(RowOf(gc, "a").teamName, "Career Team");

    EXPECT_TRUE(session->GenerateSprintResults().empty()) << "sprint competition off";
    const auto kom = session->GenerateKOMResults();
    // The mountains competition is still on, so riders without a single point are listed too,
    // including the one classified on the road.
    EXPECT_EQ(kom.size(), 4u) << "every finisher, with 0 points";
    for (const auto& row : kom)
        EXPECT_EQ(row.points, 0.0f);
}

TEST_F(ClassificationTest, TimeTrialStageGivesNoBonus) {
    auto tour = AddStageRace("tour", 3);
    // Same finishing order as a road stage, but the times must come out unchanged at 100 and 101.
    tour->stages[0].format = Kelm::RaceFormat::IndividualTimeTrial;
    StartSession(StageOf(*tour, 1), Kelm::Discipline::TimeTrial);
    Finish({Rider("a", career, 100), Rider("b", rival, 101)});
    const auto gc = session->GenerateGCResults();
    ASSERT_EQ(gc.size(), 2u);
    EXPECT_EQ(gc[0].time, 100.0f);
    EXPECT_EQ(gc[1].time, 101.0f);
}

TEST_F(ClassificationTest, LaterStageCarriesThePreviousStandingsOver) {
    auto tour = AddStageRace("tour", 3);
    // Stage 1's stored result: c led but does not finish stage 2.
    auto previous = store->NewRaceResult();
    previous->created = true;
    auto timeRow = [](const std::string& id, float time) {
        Kelm::TimeResult row;
        row.riderId = id;
        row.time = time;
        return row;
    };
    auto pointsRow = [](const std::string& id, float points) {
        Kelm::PointsResult row(points);
        row.riderId = id;
        return row;
    };
    // Times stand lowest first. a starts this stage 10 s behind b, small enough for the stage
    // result and its bonuses to turn the order round.
    previous->gcResults = {timeRow("c", 900), timeRow("b", 990), timeRow("a", 1000)};
    previous->sprintResults = {pointsRow("b", 12), pointsRow("c", 20)};
    previous->mountainsResults = {pointsRow("a", 3)};
    previous->youthResults = {timeRow("b", 995)};
    // Links the stored result to stage 1, which is where the session for stage 2 gets the earlier
    // standings from.
    tour->stages[0].resultsId = previous->id;

    StartSession(StageOf(*tour, 2));
    auto a = Rider("a", career, 100);
    auto b = Rider("b", rival, 110);
    session->ClassifyPoints(a, MiniClassificationType::Sprint);  // 20
    session->ClassifyPoints(b, MiniClassificationType::Sprint);  // 19
    Finish({a, b});

    const auto gc = session->GenerateGCResults();
    EXPECT_EQ(Ids(gc), (std::vector<std::string>{"a", "b"})) << "c dropped out";
    // Previous time plus stage time minus bonus: a has 1000 + 100 - 10 = 1090 and b has 990 + 110
    // - 6 = 1094, so a takes the lead.
    EXPECT_EQ(RowOf(gc, "a").time, 1000.0f + 100 - 10);
    EXPECT_EQ(RowOf(gc, "b").time, 990.0f + 110 - 6);

    const auto sprint = session->GenerateSprintResults();
    // b adds 19 to his earlier 12 and leads with 31. a had no earlier row and starts from 0, and
    // c's 20 points are gone because he is not in this stage's results.
    EXPECT_EQ(Ids(sprint), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(RowOf(sprint, "b").points, 12.0f + 19);
    EXPECT_EQ(RowOf(sprint, "a").points, 20.0f);

    const auto kom = session->GenerateKOMResults();
    // No mountain points were scored today, so a keeps his earlier 3 and b, without an earlier
    // row, is listed with 0.
    EXPECT_EQ(RowOf(kom, "a").points, 3.0f);
    EXPECT_EQ(RowOf(kom, "b").points, 0.0f);
}

TEST_F(ClassificationTest, YouthIsTwentySixAndUnderByWholeYears) {
    auto tour = AddStageRace("tour", 2);
    StartSession(StageOf(*tour, 1));
    // Read once, so that the three birth dates are measured from the same moment.
    const Engine::DateTime now = Engine::DateTime::UtcNow();
    auto senior = Rider("senior", career, 100);  // 27 today
    senior->rider->dateOfBirth = now.AddYears(-27).AddDays(-1);
    // Eleven months past his 26th birthday he still counts as 26, so the age is cut to whole years
    // and not rounded to 27.
    auto almost = Rider("almost", rival, 101);  // 26 years and 11 months
    almost->rider->dateOfBirth = now.AddYears(-26).AddDays(-335);
    auto young = Rider("young", rival, 104);
    young->rider->dateOfBirth = now.AddYears(-21);
    Finish({senior, almost, young});

    const auto youth = session->GenerateYouthResults();
    EXPECT_EQ(Ids(youth), (std::vector<std::string>{"almost", "young"}));
    // The bonus follows the place in the whole finishing order: 2nd and 3rd.
    EXPECT_EQ(RowOf(youth, "almost").time, 101.0f - 6);
    EXPECT_EQ(RowOf(youth, "young").time, 104.0f - 4);

    // Switched off after the list was already generated once: the setting is read again on each
    // call. The general classification still has the three riders, the senior among them.
    tour->competitions[3].enabled = false;
    EXPECT_TRUE(session->GenerateYouthResults().empty());
    EXPECT_EQ(session->GenerateGCResults().size(), 3u);
}

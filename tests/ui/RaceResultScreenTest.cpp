// The stored result of a race in its five tabs, and the list of every stored result: rows keep
// their stored rank whatever the sort, trophies, jerseys and gaps, riders that no longer exist,
// empty classifications, and where Back leads.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/Menus/UIRaceResultsMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/UITable.h"
#include "engine/Engine.h"
#include "engine/Services/Json.h"
#include "engine/UI/UI.h"
#include "support/TestPaths.h"
#include "support/UITestHarness.h"

using Kelm::ResultsMode;

namespace {

// Each call parses the file into a new object, so a test may change its result freely. The id
// starts as the file name, and a test that stores several copies must give them ids of their own.
// EXPECT is used because ASSERT cannot return from a function with a value.
std::shared_ptr<Kelm::RaceResult> StoredFixture(const std::string& name) {
    std::ifstream in(TestFixturesDir() / "results" / name);
    std::stringstream text;
    text << in.rdbuf();
    auto result = std::make_shared<Kelm::RaceResult>();
    EXPECT_TRUE(Engine::Json::FromText(text.str(), *result).Ok()) << name;
    result->id = name;
    result->created = true;
    return result;
}

// One table row as the player sees it, read back from the widgets and not from the result.
struct ShownRow {
    std::string position;  // "" while a trophy or jersey stands in for it
    std::string name;
    // On the tabs that rank by points, this holds the points.
    std::string time;
    bool trophy = false;
    bool jersey = false;
    // Compares all five fields, so a wrong trophy or jersey fails a row even when its texts match.
    bool operator==(const ShownRow&) const = default;
};

// Lets a failed comparison print readable rows, such as { Ana MARSH 1h00'00" trophy} for a winner
// whose position is hidden. It must stay in the namespace of ShownRow to be found by the test
// library.
std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    return out << "{" << row.position << " " << row.name << " " << row.time
               << (row.trophy ? " trophy" : "") << (row.jersey ? " jersey" : "") << "}";
}

// One booted game for the suite: the start screen with its result screens.
class RaceResultScreen : public ::testing::Test {
protected:
    // Booting is done once and the game is shared by all the tests here, so whatever a test leaves
    // in the store or on the screens is still there for the next one. SetUp resets the parts these
    // tests depend on.
    static void SetUpTestSuite() {
        runtime = std::make_unique<Engine::Runtime>();
        runtime->Scenes().loadLatencyFrames = 0;
        ASSERT_TRUE(GameBoot::Boot(*runtime));
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime->Destroy(*assets);
        runtime->RunFrames(3);
    }
    // Ends the game with the suite, instead of leaving it to the destruction of statics at program
    // exit.
    static void TearDownTestSuite() { runtime.reset(); }

    void SetUp() override {
        ASSERT_TRUE(runtime);
        store = Vendor::Instance();
        ASSERT_NE(store, nullptr);
        store->SetOfflineMode(true);
        // New player data and an empty result list keep one test's leftovers out of the next.
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->raceResults.Clear();
        ui = GameUI::Instance();
        start = UIStart::Instance()->UI();
        // A notice left open by an earlier test would break the checks that none is showing.
        ui->HideMenuImmediate("Notice");
        tour = std::make_shared<Kelm::Race>();
        tour->id = "tour";
        tour->name = "Tour of the Coast";
        tour->type = Kelm::RaceTypes::StageRace;
        tour->SetNewRaceDefaults();
        // The id "tour" is what a stage result names as its parent race, and through it the screen
        // finds the competitions and their colours.
        store->races.Set(tour->id, tour);
        // The stored riders have just a lower-case first name. Rows are still expected to read
        // "Ana MARSH", so the names shown come from the result itself.
        for (const char* id : {"ana", "bo", "cy"}) {
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = id;
            rider->firstName = id;
            rider->created = true;
            // The age is 20 plus the length of the id: 22 for "bo" and "cy", 23 for "ana".
            // Counting 366 days a year puts the birthday a couple of weeks in the past, so the age
            // in whole years is the same on whatever day the test runs.
            rider->dateOfBirth = Engine::DateTime::UtcNow().AddDays(
                -(20.0 + static_cast<double>(rider->id.size())) * 366.0);
            store->riders.Set(id, rider);
        }
        // This id must have no rider, so that a row can refer to one who no longer exists.
        store->riders.Remove("ghost");
        screen = UIRaceResultMenu::Instance();
        ASSERT_NE(screen, nullptr);
        // Read anew for each test, since some of them empty its lists or change its race.
        result = StoredFixture("stage-result.json");
    }

    std::string Tab(ResultsMode mode) const {
        return std::string("UIStart/RaceResult/Panel/Tabs/") + UIRaceResultMenu::ModeName(mode);
    }
    // The rows share their template's name, so they are walked as objects.
    std::vector<Engine::GameObject*> RowObjects(const std::string& content) const {
        std::vector<Engine::GameObject*> rows;
        const Engine::Transform& list = harness.Find(content).transform;
        for (int i = 0; i < list.ChildCount(); ++i) {
            // Inactive children are not on the screen and must not count as rows.
            if (list.GetChild(i)->gameObject->ActiveSelf())
                rows.push_back(list.GetChild(i)->gameObject);
        }
        return rows;
    }
    // Looks up a component by its path below the row. A path that does not exist gives nullptr,
    // which callers use to tell apart the columns a tab has.
    template <typename T>
    static T* At(Engine::GameObject& row, const char* path) {
        Engine::Transform* found = row.transform.Find(path);
        return found != nullptr ? found->gameObject->GetComponent<T>().Get() : nullptr;
    }
    static std::string TextAt(Engine::GameObject& row, const char* path) {
        auto* text = At<Engine::Text>(row, path);
        return text != nullptr ? text->text : "";
    }
    // Rebuilds the visible table of one tab from its active rows, top to bottom, so the order of
    // the returned list is the order on screen.
    std::vector<ShownRow> Rows(ResultsMode mode) const {
        std::vector<ShownRow> rows;
        for (Engine::GameObject* row : RowObjects(Tab(mode) + "/Results/Content")) {
            // A row without such an image counts as not showing it, so the same code serves tabs
            // with different columns.
            const auto enabled = [&](const char* path) {
                auto* image = At<Engine::Image>(*row, path);
                return image != nullptr && image->Enabled();
            };
            ShownRow shown;
            // The Position text may keep its number while a trophy or jersey covers its place, so
            // it is read only when enabled.
            shown.position =
                At<Engine::Text>(*row, "Position")->Enabled() ? TextAt(*row, "Position") : "";
            shown.name = TextAt(*row, "Name");
            // Tabs ranked by time have a Time cell; the others fall back to Points.
            shown.time =
                At<Engine::Text>(*row, "Time") ? TextAt(*row, "Time") : TextAt(*row, "Points");
            shown.trophy = enabled("Trophy");
            shown.jersey = enabled("Jersey");
            rows.push_back(shown);
        }
        return rows;
    }
    // Tab buttons are hidden through their canvas group's alpha, so the object exists either way
    // and the alpha has to be tested.
    bool TabButtonShown(const char* name) const {
        return harness
                   .Get<Engine::CanvasGroup>(std::string("UIStart/RaceResult/Panel/TabButtons/") +
                                             name)
                   .alpha > 0.0f;
    }

    static inline std::unique_ptr<Engine::Runtime> runtime;
    // Built together with each test object, before SetUp runs, and it dereferences runtime. The
    // game must therefore be created in SetUpTestSuite and not in SetUp.
    Engine::UITestHarness harness{*runtime};
    Vendor* store = nullptr;
    GameUI* ui = nullptr;
    GameUI* start = nullptr;
    UIRaceResultMenu* screen = nullptr;
    std::shared_ptr<Kelm::Race> tour;
    std::shared_ptr<Kelm::RaceResult> result;
};

TEST_F(RaceResultScreen, EachTabListsItsStoredRowsWithTrophiesJerseysAndGaps) {
    // The first row carries an absolute time and the later ones a gap to it. In the general
    // classification the leader has 1h59'50", so Cy's + 40" means 2h00'30", the same time he shows
    // as leader of the youth tab. The first three places have trophies, so "4" is the first
    // position written as text.
    struct Case {
        ResultsMode mode;
        std::vector<ShownRow> rows;
    } cases[] = {
        // A tie on time keeps the stored order; the rider no longer stored keeps his row.
        {ResultsMode::Result,
         {{"", "Ana MARSH", "1h00'00\"", true, false},
          {"", "Bo QUILL", "+ 12\"", true, false},
          {"", "Cy ABBOT", "+ 12\"", true, false},
          {"4", "Gil VANE", "+ 1'40\"", false, false}}},
        // Time bonuses put the stage's second first overall: gaps count from the leader's.
        // A leader's jersey is drawn over his trophy.
        {ResultsMode::GC,
         {{"", "Bo QUILL", "1h59'50\"", true, true},
          {"", "Ana MARSH", "+ 4\"", true, false},
          {"", "Cy ABBOT", "+ 40\"", true, false}}},
        // Points are whole: 7.9 shows as 7.
        {ResultsMode::Sprint,
         {{"", "Cy ABBOT", "20", true, true}, {"", "Ana MARSH", "7", true, false}}},
        {ResultsMode::KOM, {{"", "Bo QUILL", "12", true, true}}},
        {ResultsMode::Youth, {{"", "Cy ABBOT", "2h00'30\"", true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UIRaceResultMenu::ModeName(c.mode));
        // The last argument names the screen that Back returns to; it plays no part in this test.
        screen->ShowRaceResult(result, static_cast<int>(c.mode), "");
        runtime->Step();
        EXPECT_EQ(screen->resultsMode, c.mode);
        EXPECT_TRUE(start->IsMenuShowing("RaceResult"));
        // The tabs form a menu group of their own inside the result screen, with one menu per
        // mode.
        EXPECT_TRUE(harness.Get<GameUI>("UIStart/RaceResult/Panel/Tabs")
                        .IsMenuShowing(UIRaceResultMenu::ModeName(c.mode)));
        EXPECT_EQ(Rows(c.mode), c.rows);
    }
    EXPECT_EQ(harness.TextOf("UIStart/RaceResult/Panel/Title"), "Tour of the Coast - Stage 2");
    // The first 18 characters cover the date, the time and the comma with its space; the rest of
    // the line is left unchecked.
    EXPECT_EQ(harness.TextOf("UIStart/RaceResult/Panel/Info").substr(0, 18), "06/15/2025 14:30, ");
    // The mountains leader's jersey is white with the competition's colour as its dots.
    Engine::GameObject& komLeader = *RowObjects(Tab(ResultsMode::KOM) + "/Results/Content").front();
    EXPECT_EQ(At<Engine::Image>(komLeader, "Jersey")->color, (Engine::Color{1, 1, 1, 1}));
    // Index 2 is the mountains competition; the order is general, sprint, mountains, youth.
    EXPECT_EQ(At<Engine::Image>(komLeader, "Jersey/Polka")->color, tour->competitions[2].Color());
    EXPECT_TRUE(At<Engine::Image>(komLeader, "Jersey/Polka")->Enabled());
}

TEST_F(RaceResultScreen, SortingByAColumnKeepsEveryRowsStoredPositionAndGap) {
    screen->ShowRaceResult(result, static_cast<int>(ResultsMode::Result), "");
    runtime->Step();
    UITable& table = harness.Get<UITable>(Tab(ResultsMode::Result) + "/Table");
    // Bo and Cy have the same time, and sorting by time descending still lists Bo first. Tied rows
    // keep their stored order in both directions, so the descending list is not simply the
    // ascending one reversed.
    struct Case {
        const char* column;
        TableSortMode direction;
        std::vector<std::string> names;
    } cases[] = {
        {"name", TableSortMode::Ascending, {"Ana MARSH", "Bo QUILL", "Cy ABBOT", "Gil VANE"}},
        {"team", TableSortMode::Descending, {"Ana MARSH", "Cy ABBOT", "Bo QUILL", "Gil VANE"}},
        {"spoints", TableSortMode::Ascending, {"Gil VANE", "Cy ABBOT", "Bo QUILL", "Ana MARSH"}},
        {"time", TableSortMode::Descending, {"Gil VANE", "Bo QUILL", "Cy ABBOT", "Ana MARSH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The rows are read straight after this call without a Step, so sorting has to rebuild the
        // list at once.
        table.SortBy(c.column, c.direction);
        std::vector<std::string> names;
        for (const ShownRow& row : Rows(ResultsMode::Result)) {
            names.push_back(row.name);
            // The winner keeps his absolute time and trophy wherever he is listed.
            if (row.name == "Ana MARSH")
                EXPECT_EQ(row, (ShownRow{"", "Ana MARSH", "1h00'00\"", true, false}));
            // Gil leads two of these sorts and must still show 4, because the number is his stored
            // rank and not his place in the list.
            if (row.name == "Gil VANE")
                EXPECT_EQ(row.position, "4");
        }
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(result->results.front().riderId, "ana") << "the stored result is never changed";
}

TEST_F(RaceResultScreen, TabButtonsFollowTheStageRacesCompetitions) {
    struct Case {
        const char* name;
        std::string parent;
        std::vector<bool> enabled;  // general, sprint, mountains, youth of the stage race
        std::vector<bool> shown;
    } cases[] = {
        {"stage of a stage race", "tour", {true, true, true, true}, {true, true, true, true}},
        {"youth switched off", "tour", {true, true, true, false}, {true, true, true, false}},
        {"one-day race", "", {}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The one-day case has an empty list, so the tour keeps the flags of the case before. They
        // must not matter there, as that result names no parent race.
        for (std::size_t i = 0; i < c.enabled.size(); ++i)
            tour->competitions[i].enabled = c.enabled[i];
        result->race.parentRaceId = c.parent;
        // With the result's own competitions gone, the buttons can follow nothing but the parent
        // race, and a result without a parent shows none of the four.
        result->race.competitions.clear();
        // The buttons are set up as the screen comes up.
        start->HideMenuImmediate("RaceResult");
        // The screen was hidden just before, because showing a result on a screen that is already
        // up would not set the buttons up again.
        screen->ShowRaceResult(result, 0, "");
        runtime->Step();
        const bool shown[] = {TabButtonShown("TabGC"), TabButtonShown("TabSprint"),
                              TabButtonShown("TabKOM"), TabButtonShown("TabYouth")};
        EXPECT_EQ(std::vector<bool>(std::begin(shown), std::end(shown)), c.shown);
    }
    EXPECT_EQ(harness.Get<Engine::Image>("UIStart/RaceResult/Panel/TabButtons/TabGC/Jersey").color,
              tour->competitions[0].Color());
}

TEST_F(RaceResultScreen, ARowOfARiderWhoNoLongerExistsShowsWithoutHisDetails) {
    screen->ShowRaceResult(result, static_cast<int>(ResultsMode::Result), "");
    runtime->Step();
    const std::vector<Engine::GameObject*> rows =
        RowObjects(Tab(ResultsMode::Result) + "/Results/Content");
    // Stops the test here if a row is missing, since the fourth one is accessed by index below.
    ASSERT_EQ(rows.size(), 4u);
    // An unknown country shows no flag.
    EXPECT_FALSE(At<Engine::Image>(*rows[3], "Flag")->Enabled());
    rows[3]->GetComponent<Engine::Button>()->onClick.Invoke();
    // Notices belong to the game-wide interface, so ui is asked here, while the rider card further
    // down is a menu of start.
    EXPECT_TRUE(ui->IsMenuShowing("Notice"));
    EXPECT_EQ(harness.TextOf("GameUI/Notice/Panel/Message"), UIRaceResultMenu::riderNotExistError);
    ui->HideMenuImmediate("Notice");
    // The first row is Ana's, who is stored, so the same click opens her card instead of a notice.
    rows[0]->GetComponent<Engine::Button>()->onClick.Invoke();
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "RiderCard");
    // The general classification's age column: empty for nobody here, whole years.
    screen->ShowRaceResult(result, static_cast<int>(ResultsMode::GC), "");
    // Bo leads this tab. He was given a birth date 22 times 366 days ago, which makes him 22.
    runtime->Step();
    EXPECT_EQ(TextAt(*RowObjects(Tab(ResultsMode::GC) + "/Results/Content").front(), "Age"), "22");
}

TEST_F(RaceResultScreen, AClassificationWithoutRowsShowsAnEmptyList) {
    // The fixture has rows in both lists, so they are emptied here to stand for a race that ranked
    // nobody in them.
    result->youthResults.clear();
    result->gcResults.clear();
    for (ResultsMode mode : {ResultsMode::GC, ResultsMode::Youth}) {
        screen->ShowRaceResult(result, static_cast<int>(mode), "");
        runtime->Step();
        EXPECT_TRUE(Rows(mode).empty());
        // Having nobody to list is a normal outcome and must not raise an error message.
        EXPECT_FALSE(ui->IsMenuShowing("Notice"));
    }
}

TEST_F(RaceResultScreen, BackLeadsWhereTheResultWasOpenedFrom) {
    // An empty origin stands for no particular screen and leads to the list of all results.
    struct Case {
        std::string from;
        std::string back;
    } cases[] = {{"Dashboard", "Dashboard"}, {"Races", "Races"}, {"", "RaceResults"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        // The origin is passed again on every call, so a later result must not return to the
        // screen of an earlier one.
        screen->ShowRaceResult(result, 1, c.from);
        runtime->Step();
        ASSERT_TRUE(harness.Click("UIStart/RaceResult/Panel/ButtonBack"));
        runtime->Step();
        EXPECT_EQ(start->GetCurrentPrimaryMenu(), c.back);
        EXPECT_FALSE(start->IsMenuShowing("RaceResult"));
    }
}

TEST_F(RaceResultScreen, TheListShowsConfirmedResultsAndOpensOneWhoseBackReturnsToIt) {
    // All three results come from the same file and differ in what is changed here. The store
    // keeps them by id, so each needs its own before it is added.
    auto second = StoredFixture("stage-result.json");
    second->id = "second";
    second->name = "Coast Classic";
    // 1 May is earlier than the fixture's 15 June, so this result comes first when the list is
    // ascending by date.
    second->date = Engine::DateTime(2025, 5, 1, 10, 0, 0);
    second->race.ranking = Kelm::TeamRanking::WorldTour;
    auto waiting = StoredFixture("stage-result.json");
    waiting->id = "waiting";
    waiting->name = "Not confirmed";
    // Marks the result as not confirmed, which must keep it out of the list although it is in the
    // store.
    waiting->created = false;
    store->raceResults.Set(result->id, result);
    store->raceResults.Set(second->id, second);
    store->raceResults.Set(waiting->id, waiting);
    // Opened first because the list's own Back button is expected to lead here at the end.
    start->ShowMenuImmediate("DashboardCampaign");
    ASSERT_TRUE(harness.Click("UIStart/DashboardCampaign/Panel/ButtonResults"));
    runtime->Step();
    ASSERT_EQ(start->GetCurrentPrimaryMenu(), "RaceResults");
    const std::string content = "UIStart/RaceResults/Panel/RaceResults/Content";
    const auto names = [&] {
        std::vector<std::string> shown;
        for (Engine::GameObject* row : RowObjects(content))
            shown.push_back(TextAt(*row, "Name"));
        return shown;
    };
    // By date, the table's direction kept: ascending at first.
    EXPECT_EQ(names(), (std::vector<std::string>{"Coast Classic", "Tour of the Coast - Stage 2"}));
    Engine::GameObject& first = *RowObjects(content).front();
    EXPECT_EQ(TextAt(first, "Ranking"), "World Tour");
    // Dates are shown with the month first: 05/01 is 1 May.
    EXPECT_EQ(TextAt(first, "Date"), "05/01/2025 10:00");
    // Neither copy's race type was changed, so the two rows tie in this column and the descending
    // sort must leave them as they were.
    harness.Get<UITable>("UIStart/RaceResults/Panel/Table")
        .SortBy("type", TableSortMode::Descending);
    EXPECT_EQ(names(), (std::vector<std::string>{"Coast Classic", "Tour of the Coast - Stage 2"}));

    RowObjects(content).back()->GetComponent<Engine::Button>()->onClick.Invoke();
    runtime->Step();
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "RaceResult");
    // Compares pointers: the screen shows the very object that was put in the store under the last
    // row's id.
    EXPECT_EQ(screen->raceResult, result);
    // Opening from the list starts on the stage's own result and not on a tab used earlier.
    EXPECT_EQ(screen->resultsMode, ResultsMode::Result);
    ASSERT_TRUE(harness.Click("UIStart/RaceResult/Panel/ButtonBack"));
    runtime->Step();
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "RaceResults");
    ASSERT_TRUE(harness.Click("UIStart/RaceResults/Panel/ButtonBack"));
    // Checked without a Step in between, so this Back must switch the menu during the click.
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "DashboardCampaign");
}

}  // namespace

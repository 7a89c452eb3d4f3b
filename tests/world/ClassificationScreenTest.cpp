// The in-race classification and the points panel in the booted game: finishers by time with
// trophies and gaps, team time trial rows, the general classification during its podium, riders
// that no longer exist, an empty classification, and the panel on the frame loop.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Menus/UIClassificationMenu.h"
#include "Scripts/UI/Menus/UIMiniClassificationMenu.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Engine.h"
#include "engine/Services/Json.h"
#include "engine/UI/UI.h"
#include "support/TestPaths.h"
#include "support/UITestHarness.h"

using Kelm::MiniClassificationType;

namespace {

// Hand-built sessions are put into the running game and the screen is checked through the row
// objects it draws, not through its internals. Race installs a session in the world, Open shows
// the menu and runs a frame, and Rows reads the active list children back as comparable values.
// The points panel tests skip Open: they set the panel's line and distance, step the runtime and
// read the panel's own list. Because the runtime outlives each test, TearDown clears the sessions
// and the podium flag, and tests that create scene objects destroy them.
constexpr const char* ListContent = "GameUI/Classification/Panel/Classement/Content";

// The id doubles as last name and the team id as team name, so the source of a shown text can be
// told apart: a stored rider reads "Stored ANA" of "Kestrel", while a row whose rider is not
// stored reads "First GONE" of "harrier".
Kelm::SessionResult Finisher(const std::string& id, float time, const std::string& team,
                             Kelm::ResultType type = Kelm::ResultType::Individual) {
    Kelm::SessionResult row;
    row.riderId = id;
    row.firstName = "First";
    row.lastName = id;
    row.countryCode = "BE";
    row.teamName = team;
    row.teamId = team;
    row.time = time;
    row.type = type;
    return row;
}

// The first name differs from the "Stored" given to the riders in the store. The panel test
// expects "Ann ANA" although ana is stored, which shows that the panel takes names from the points
// row.
Kelm::PointsResult Scorer(const std::string& id, float points) {
    Kelm::PointsResult row(points);
    row.riderId = id;
    row.firstName = "Ann";
    row.lastName = id;
    row.countryCode = "NL";
    return row;
}

struct Shown {
    std::string position;  // "" while a trophy stands in
    std::string name;
    std::string team;
    std::string time;
    // Lets whole lists be compared in one EXPECT_EQ, so order, row count and each field are
    // checked together.
    bool operator==(const Shown&) const = default;
};
// GoogleTest prints a mismatching row through this operator; without it a failure would show raw
// bytes instead of the texts.
std::ostream& operator<<(std::ostream& out, const Shown& row) {
    return out << "{" << row.position << " " << row.name << " / " << row.team << " " << row.time
               << "}";
}

// A path that leads nowhere gives null instead of failing, so a test can ask whether a row has a
// given child at all. The team time trial test uses this to recognise the row template without a
// Name.
template <typename T>
T* At(Engine::GameObject& row, const char* path) {
    Engine::Transform* found = row.transform.Find(path);
    return found != nullptr ? found->gameObject->GetComponent<T>().Get() : nullptr;
}
// A missing text and an empty one both read as "". Where the difference matters, ask At for the
// component.
std::string TextAt(Engine::GameObject& row, const char* path) {
    auto* text = At<Engine::Text>(row, path);
    return text != nullptr ? text->text : "";
}

// One booted game for the suite; each test gives the world a session of its own.
class ClassificationScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runtime = std::make_unique<Engine::Runtime>();
        ASSERT_TRUE(BootToStartMenu(*runtime));
    }
    static void TearDownTestSuite() { runtime.reset(); }

    void SetUp() override {
        ASSERT_TRUE(runtime);
        world = World::Instance();
        store = Vendor::Instance();
        ui = GameUI::Instance();
        // Fresh player data for each test, because the store belongs to the shared runtime and
        // would otherwise carry changes from one test into the next.
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        // The rider called "gone" in a later test is deliberately not among these ids, so his row
        // has to fall back on its own texts.
        for (const char* id : {"ana", "bo", "cy", "di"}) {
            auto rider = AddStoredRider(*store, id, "kestrel");
            rider->firstName = "Stored";
        }
        // Name, id and country all differ from what Finisher writes into a row ("kestrel", "BE"),
        // so a test can see whether the stored team was used. The tests also use harrier and owl,
        // which are not stored here.
        auto team = std::make_shared<Kelm::Team>();
        team->id = "kestrel";
        team->name = "Kestrel";
        team->countryCode = "FR";
        store->teams.Set(team->id, team);
        ui->HideAllMenusImmediate(false);
    }
    void TearDown() override {
        ui->HideAllMenusImmediate(false);
        // Race sets both pointers, so both are cleared; one left behind would keep this test's
        // session in the world for the next test.
        world->session = nullptr;
        world->racingSession = nullptr;
        world->PodiumActive = false;
    }

    // The total decides whether the race is still on: one result of 10 leaves riders on the road
    // and adds a bunch, while two results of two add none. Calling it again replaces the previous
    // session, which several tests do between two openings.
    std::shared_ptr<Kelm::SessionRacing> Race(std::vector<Kelm::SessionResult> results, int total) {
        auto racing = std::make_shared<Kelm::SessionRacing>(
            nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{},
            36000.0f, Kelm::Weather::Clear, nullptr);
        racing->results = std::move(results);
        racing->playersTotal = total;
        if (static_cast<int>(racing->results.size()) < total) {
            // Riders still on the road make a bunch.
            racing->SetBunches({std::make_shared<Kelm::Bunch>()});
        }
        // Both fields get the same object, so what a test changes through the returned pointer is
        // seen by code reading either one.
        world->session = racing;
        world->racingSession = racing;
        return racing;
    }

    // Inactive children are skipped, so rows that are present but switched off do not count. The
    // check is on the row's own flag, not its parents', so rows of a hidden menu are still
    // returned. A list that is not found gives an empty result.
    std::vector<Engine::GameObject*> RowObjects() const {
        std::vector<Engine::GameObject*> rows;
        Engine::Handle<Engine::GameObject> list = runtime->Find(ListContent);
        for (int i = 0; list && i < list->transform.ChildCount(); ++i) {
            if (list->transform.GetChild(i)->gameObject->ActiveSelf())
                rows.push_back(list->transform.GetChild(i)->gameObject);
        }
        return rows;
    }
    std::vector<Shown> Rows() const {
        std::vector<Shown> rows;
        for (Engine::GameObject* row : RowObjects()) {
            // A disabled Position counts as "" whatever text it holds, which is how a trophy in
            // place of the number appears in the expected rows. Position is dereferenced directly,
            // so the rider and the team row templates both need that child.
            rows.push_back(
                {At<Engine::Text>(*row, "Position")->Enabled() ? TextAt(*row, "Position") : "",
                 TextAt(*row, "Name"), TextAt(*row, "Team"), TextAt(*row, "Time")});
        }
        return rows;
    }
    // The frame after showing lets the menu finish drawing before rows are read. Tests also call
    // this while the menu is already open, to have it drawn again for a new session or podium
    // mode.
    void Open() {
        ui->ShowMenuImmediate(UIClassificationMenu::MenuName, true);
        runtime->Step();
    }
    std::string Title() const { return harness.TextOf("GameUI/Classification/Panel/Title"); }
    bool CloseInteractable() const {
        return harness.Get<Engine::Button>("GameUI/Classification/Panel/ButtonClose").interactable;
    }

    static inline std::unique_ptr<Engine::Runtime> runtime;
    // Built with each fixture object by dereferencing the shared runtime, which works because
    // GoogleTest runs SetUpTestSuite before it constructs the first fixture.
    Engine::UITestHarness harness{*runtime};
    World* world = nullptr;
    Vendor* store = nullptr;
    GameUI* ui = nullptr;
};

// The first row shows a full time and the rest their gap to it: 3605 - 3600 gives + 5", and 3700 -
// 3600 = 100 s gives + 1'40". The finishers of the second case are passed out of order, so the
// sorting is tested too, and the two riders tied on 3605 are expected in the order they were
// passed.
TEST_F(ClassificationScreen, FinishersAreListedByTimeWithTrophiesAndGapsToTheFirst) {
    struct Case {
        const char* name;
        std::vector<Kelm::SessionResult> finishers;
        std::vector<Shown> rows;
    } cases[] = {
        {"one finisher: his own time and the gold trophy",
         {Finisher("ana", 3600, "kestrel")},
         {{"", "Stored ANA", "Kestrel", "1h00'00\""}}},
        // A stored rider shows his own name and team now; one no longer stored, the row's.
        {"a tie, a rider no longer stored, and the fourth place's number",
         {Finisher("cy", 3605, "kestrel"), Finisher("ana", 3600, "kestrel"),
          Finisher("gone", 3605, "harrier"), Finisher("di", 3700, "kestrel")},
         {{"", "Stored ANA", "Kestrel", "1h00'00\""},
          {"", "Stored CY", "Kestrel", "+ 5\""},
          {"", "First GONE", "harrier", "+ 5\""},
          {"4", "Stored DI", "Kestrel", "+ 1'40\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Race(c.finishers, 10);
        Open();
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(CloseInteractable()) << "riders are still on the road";
    }
    // Read after the loop, so these are the four rows of the last case: index 0 has the gold
    // trophy and index 3 is the first place shown as a number.
    const std::vector<Engine::GameObject*> rows = RowObjects();
    EXPECT_EQ(At<Engine::Image>(*rows[0], "Trophy")->color, (Engine::Color{1, 215.0f / 255, 0, 1}));
    EXPECT_FALSE(At<Engine::Image>(*rows[3], "Trophy")->Enabled());
    // Light and dark rows alternate.
    EXPECT_EQ(rows[0]->GetComponent<Engine::Image>()->color.r, 15.0f / 255);
    EXPECT_EQ(rows[1]->GetComponent<Engine::Image>()->color.r, 35.0f / 255);
}

TEST_F(ClassificationScreen, ItRedrawsAsRidersAreClassifiedAndMarksThePlayersOwnRider) {
    auto session = Race({Finisher("ana", 3600, "kestrel")}, 3);
    Engine::Handle<Engine::GameObject> own = runtime->CreateObject("Own");
    own->AddComponent<RiderAI>();
    own->AddComponent<RiderController>();
    Engine::Handle<Player> player = own->AddComponent<Player>();
    // The row to be marked is the one with this rider's id, so bo's later result gets the blue
    // position slice and ana's does not.
    player->rider = store->riders.Get("bo");
    session->myPlayer = player;
    Open();
    ASSERT_EQ(Rows().size(), 1u);
    // Riders classified while it shows redraw it; while hidden they wait for the next show.
    session->results.push_back(Finisher("bo", 3610, "kestrel"));
    EXPECT_EQ(runtime->Find("Classification")->SendMessage("OnClassificationUpdated"), 1);
    ASSERT_EQ(Rows().size(), 2u);
    // The rows are fetched again after the message, since the redraw may have replaced the objects
    // of an earlier call.
    EXPECT_EQ(At<Engine::Image>(*RowObjects()[1], "PositionSlice")->color,
              (Engine::Color{0, 0, 1, 1}));
    EXPECT_NE(At<Engine::Image>(*RowObjects()[0], "PositionSlice")->color,
              (Engine::Color{0, 0, 1, 1}));
    ui->HideMenuImmediate(UIClassificationMenu::MenuName);
    session->results.push_back(Finisher("cy", 3620, "kestrel"));
    runtime->Find("Classification")->SendMessage("OnClassificationUpdated");
    // The third result is already in the session, but the hidden menu ignored the message. The
    // count still works on a hidden menu because RowObjects looks at each row's own active flag.
    EXPECT_EQ(Rows().size(), 2u);
    // Everyone in: the menu is left only through Finish, until the podium runs.
    Open();
    EXPECT_EQ(Rows().size(), 3u);
    // Three results of a total of three: nobody is left on the road, so the close button is
    // locked. The podium flag set next unlocks it with the same results.
    EXPECT_FALSE(CloseInteractable());
    world->PodiumActive = true;
    Open();
    EXPECT_TRUE(CloseInteractable());
    // The runtime is shared, so an object left here would still be in the scene during the
    // following tests.
    runtime->Destroy(*own);
}

TEST_F(ClassificationScreen, ATeamTimeTrialListsEachTeamOnceAtItsThirdRidersTime) {
    const auto T = Kelm::ResultType::Team;
    // Kestrel's times are 1000, 1002, 1010 and 1011, so its third rider gives 1010 and the fourth
    // changes nothing. Harrier's are 1001, 1004 and 1008, so it wins with 1008 s, shown as 16'48",
    // and Kestrel follows at + 2". Kestrel had the first rider home, which shows that the first
    // rider's time does not decide.
    Race({Finisher("a1", 1000, "kestrel", T), Finisher("b1", 1001, "harrier", T),
          Finisher("a2", 1002, "kestrel", T), Finisher("c1", 1003, "owl", T),
          Finisher("b2", 1004, "harrier", T), Finisher("c2", 1005, "owl", T),
          Finisher("b3", 1008, "harrier", T), Finisher("a3", 1010, "kestrel", T),
          Finisher("a4", 1011, "kestrel", T)},
         9);
    Open();
    // Owl has two riders in: no row. Harrier's third came in before Kestrel's third.
    EXPECT_EQ(Rows(),
              (std::vector<Shown>{{"", "", "harrier", "16'48\""}, {"", "", "kestrel", "+ 2\""}}));
    const std::vector<Engine::GameObject*> rows = RowObjects();
    EXPECT_EQ(At<Engine::Text>(*rows[0], "Name"), nullptr) << "the team row template";
    // The flag is the team's: a stored team's country, none for a team no longer stored.
    EXPECT_FALSE(At<Engine::Image>(*rows[0], "Flag")->Enabled());
    EXPECT_TRUE(At<Engine::Image>(*rows[1], "Flag")->Enabled());
    // Calls the grouping directly, without the screen. The one row left is the third rider's, so
    // it carries the id a3, but its country is the stored team's FR in place of the rider's BE.
    const std::vector<Kelm::TimeResult> teams = UIClassificationMenu::TeamRows(
        std::vector<Kelm::TimeResult>{Finisher("a1", 1, "kestrel"), Finisher("a2", 2, "kestrel"),
                                      Finisher("a3", 3, "kestrel")});
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_EQ(teams[0].countryCode, "FR");
    EXPECT_EQ(teams[0].riderId, "a3");
}

TEST_F(ClassificationScreen, DuringTheGeneralPodiumItShowsTheStoredGeneralClassification) {
    std::ifstream in(TestFixturesDir() / "results" / "stage-result.json");
    std::stringstream text;
    text << in.rdbuf();
    auto stored = std::make_shared<Kelm::RaceResult>();
    // A fixture that cannot be read or parsed ends the test here, before its contents are used as
    // the stored result.
    ASSERT_TRUE(Engine::Json::FromText(text.str(), *stored).Ok());
    auto tour = std::make_shared<Kelm::Race>();
    // The title expected in general classification mode is built from this stored race's name.
    tour->id = "tour";
    tour->name = "Tour of the Coast";
    tour->type = Kelm::RaceTypes::StageRace;
    store->races.Set(tour->id, tour);
    auto session = Race({Finisher("ana", 3600, "kestrel"), Finisher("bo", 3612, "kestrel")}, 2);
    // Set before the cases are built, because the first case calls FullName on the session for its
    // expected title.
    session->race = std::make_shared<Kelm::Race>(stored->race);
    session->raceResult = stored;
    Engine::Handle<Engine::GameObject> official = runtime->Scenes().Instantiate("PodiumOfficial");
    ASSERT_TRUE(official);
    runtime->Step();
    Podium* podium = Podium::Instance();
    ASSERT_NE(podium, nullptr);
    struct Case {
        Kelm::PodiumMode mode;
        std::string title;
        std::vector<std::string> names;
        std::string secondGap;
    } cases[] = {
        {Kelm::PodiumMode::Result, session->FullName(), {"Stored ANA", "Stored BO"}, "+ 12\""},
        // Time bonuses made the stage's second the overall leader.
        {Kelm::PodiumMode::GC,
         "Tour of the Coast - General Classification",
         {"Stored BO", "Stored ANA", "Stored CY"},
         "+ 4\""},
    };
    for (const Case& c : cases) {
        // The mode is set before Open because the list is filled when the menu is shown.
        podium->mode = c.mode;
        Open();
        std::vector<std::string> names;
        for (const Shown& row : Rows())
            names.push_back(row.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Rows()[1].time, c.secondGap);
    }
    runtime->Destroy(*official);
}

TEST_F(ClassificationScreen, AnEmptyClassificationEmptiesTheListAndKeepsTheTitle) {
    // A filled list comes first, so that the empty session afterwards has rows to remove and a
    // title to keep.
    Race({Finisher("ana", 3600, "kestrel")}, 4);
    Open();
    ASSERT_EQ(Rows().size(), 1u);
    const std::string title = Title();
    Race({}, 4);
    // Capturing starts after the first opening, so the error count covers just the empty one.
    Engine::LogCapture log;
    Open();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_FALSE(ui->IsMenuShowing("Notice"));
}

TEST_F(ClassificationScreen, TheInRaceButtonOpensItOfflineAndExplainsWhyNotOnline) {
    auto session = Race({Finisher("ana", 3600, "kestrel")}, 4);
    auto& screen = harness.Get<UIClassificationMenu>("GameUI/Classification");
    ui->ShowMenuImmediate(UIIngameMenu::MenuName);
    UIIngameMenu::Instance()->ShowClassificationButton();
    ASSERT_TRUE(
        harness.Click(std::string("GameUI/Ingame/") + UIIngameMenu::ClassificationButtonPath));
    runtime->Step();
    EXPECT_TRUE(ui->IsMenuShowing(UIClassificationMenu::MenuName));
    EXPECT_EQ(Rows().size(), 1u);
    ui->HideAllMenusImmediate(false);
    session->online = true;
    // Called directly instead of clicking, because the in-race menu that holds the button has just
    // been hidden.
    screen.ShowClassificationTap();
    EXPECT_FALSE(ui->IsMenuShowing(UIClassificationMenu::MenuName));
    EXPECT_EQ(harness.TextOf("GameUI/Notice/Panel/Message"), UIClassificationMenu::NoEventNotice);
}

// --- The points panel ---

TEST_F(ClassificationScreen, ThePointsPanelNamesAndColoursItsLine) {
    UIMiniClassificationMenu& mini = *UIMiniClassificationMenu::Instance();
    auto tour = std::make_shared<Kelm::Race>();
    tour->id = "tour";
    tour->type = Kelm::RaceTypes::StageRace;
    tour->SetNewRaceDefaults();
    // A colour unlike the green used without a race, so the sprint case passes only if the tour's
    // own setting is looked up. Entry 1 is the sprint competition and entry 2 the mountains.
    tour->competitions[1].SetColor({0.2f, 0.4f, 0.6f, 1});
    store->races.Set(tour->id, tour);
    auto stage = std::make_shared<Kelm::Race>();
    stage->type = Kelm::RaceTypes::Stage;
    // The stage is given no colours here; they have to be found through this id, which is why the
    // tour is put in the store first.
    stage->parentRaceId = "tour";
    struct Case {
        const char* name;
        MiniClassificationType type;
        std::shared_ptr<Kelm::Race> race;
        std::string label;
        // Without a race the colours fall back to green for the sprint and red for the mountains.
        // With no line chosen the label is empty and the colour white, even though a race is set.
        Engine::Color colour;
    } cases[] = {
        {"sprint of a stage race", MiniClassificationType::Sprint, stage, "Sprint",
         tour->competitions[1].Color()},
        {"mountains of a stage race", MiniClassificationType::KOM, stage, "King Of The Mountains",
         tour->competitions[2].Color()},
        {"sprint without a race", MiniClassificationType::Sprint, nullptr, "Sprint", {0, 1, 0, 1}},
        {"mountains without a race",
         MiniClassificationType::KOM,
         nullptr,
         "King Of The Mountains",
         {1, 0, 0, 1}},
        {"no line", MiniClassificationType::None, stage, "", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = Race({}, 4);
        session->race = c.race;
        mini.type = c.type;
        runtime->Step();
        EXPECT_EQ(mini.ClassificationName(), c.label);
        EXPECT_EQ(mini.ClassificationColor(), c.colour);
    }
}

TEST_F(ClassificationScreen, ThePointsPanelShowsItsLinesPointsOnTheFrameLoop) {
    UIMiniClassificationMenu& mini = *UIMiniClassificationMenu::Instance();
    const std::string panel = "GameUI/Ingame/MiniClass";
    auto& group = harness.Get<Engine::CanvasGroup>(panel);
    auto session = Race({}, 4);
    // The fraction tests the formatting: 7.9 points are shown as "7 pts", cut off and not rounded
    // up.
    session->resultsSprint = {Scorer("ana", 20), Scorer("bo", 7.9f)};
    session->resultsKOM = {Scorer("cy", 12)};
    const auto rows = [&] {
        std::vector<std::string> shown;
        // Looked up on each call, so the lambda can be used again after the panel has rebuilt its
        // list. Its number sits under Pos/Position, unlike the classification rows, so Rows cannot
        // be used here.
        Engine::Handle<Engine::GameObject> list = runtime->Find(panel + "/Classement/Content");
        for (int i = 0; list && i < list->transform.ChildCount(); ++i) {
            Engine::GameObject& row = *list->transform.GetChild(i)->gameObject;
            if (row.ActiveSelf())
                shown.push_back(TextAt(row, "Pos/Position") + " " + TextAt(row, "Name") + " " +
                                TextAt(row, "Points"));
        }
        return shown;
    };
    // The group's alpha is what makes the panel count as visible: with 0 the frame loop leaves its
    // list alone.
    group.alpha = 1;
    mini.type = MiniClassificationType::Sprint;
    mini.SetDistanceToPoint(850);
    runtime->Step();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 Ann ANA 20 pts", "2 Ann BO 7 pts"}));
    EXPECT_EQ(harness.TextOf(panel + "/Label"), "Sprint");
    EXPECT_EQ(harness.TextOf(panel + "/Distance"), "In 850 m");
    EXPECT_FALSE(harness.Get<Engine::Image>(panel + "/JerseyIcon/Polka").Enabled());
    // A new rider over the sprint line is added; one over the other line is not its business.
    session->resultsSprint.push_back(Scorer("cy", 3));
    // The panel is set to the sprint line, so this call leaves the two rows although a third
    // sprint result is waiting. The sprint call after it redraws at once, without a frame in
    // between.
    mini.Classify(MiniClassificationType::KOM);
    EXPECT_EQ(rows().size(), 2u);
    mini.Classify(MiniClassificationType::Sprint);
    EXPECT_EQ(rows().size(), 3u);

    // Hidden when the line changes, it shows the new line once visible again.
    group.alpha = 0;
    mini.type = MiniClassificationType::KOM;
    mini.SetDistanceToPoint(0);
    runtime->Step();
    // The three sprint rows remain although the line is now the mountains, because the panel is
    // transparent. The distance is already empty, since 0 metres shows no text.
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(harness.TextOf(panel + "/Distance"), "");
    group.alpha = 1;
    runtime->Step();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 Ann CY 12 pts"}));
    EXPECT_EQ(harness.TextOf(panel + "/Label"), "King Of The Mountains");
    EXPECT_TRUE(harness.Get<Engine::Image>(panel + "/JerseyIcon/Polka").Enabled());
    // The icon itself stays white for the mountains, with the separate Polka image switched on
    // over it.
    EXPECT_EQ(harness.Get<Engine::Image>(panel + "/JerseyIcon").color, (Engine::Color{1, 1, 1, 1}));
    // A new session's load empties it.
    mini.Reset();
    EXPECT_TRUE(rows().empty());
    // The panel belongs to the shared runtime and TearDown does not touch its alpha, so the test
    // hides it again itself.
    group.alpha = 0;
}

}  // namespace

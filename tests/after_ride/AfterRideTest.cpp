// What a player sees around the end of a ride, on one booted game for the whole suite: the
// bunch markers along the skipper's profile during a race, the podium menu and who stands on
// its steps, the ride summary of a finished ride and of a recorded ride read from its file,
// and the riders list's filter buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Activity.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIPodiumMenu.h"
#include "Scripts/UI/Ingame/UIRiderGraphPoints.h"
#include "Scripts/UI/Ingame/UIRidersMenuFilterButton.h"
#include "Scripts/UI/Menus/UIActivityMenu.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/Spline/SplineComponent.h"
#include "engine/Spline/SplineFollower.h"
#include "engine/UI/UI.h"
#include "support/TestMapRecords.h"
#include "support/TestPaths.h"
#include "support/UITestHarness.h"
#include "world/BootedGame.h"
#include "world/WorldFixture.h"

namespace {

// Twenty steps to a second of game time, used where riders or markers move; the longer frame below
// covers waits in which only time has to pass.
constexpr float Frame = 0.05f;
constexpr float LongFrame = 0.25f;
const std::string Summary = "UIStart/Activity/";
const std::string Markers = "GameUI/Skipper/Panel/ElevationGraph/BunchMarkers";

// One runtime serves the whole suite, so whatever a test leaves in the store, the world or the
// menus is still there for the next one. Tests therefore put back the state they change, and SetUp
// fetches the world, store and menu pointers anew each time, because a ride destroys the start
// menu and builds another.
class AfterRide : public ::testing::Test {
protected:
    static inline std::unique_ptr<Engine::Runtime> game;
    static inline bool booted = false;

    static void SetUpTestSuite() {
        game = std::make_unique<Engine::Runtime>();
        // The outcome is only recorded here; SetUp asserts it, so after a failed boot each test
        // fails with a clear cause before touching the game.
        booted = BootToStartMenu(*game);
        if (!booted)
            return;
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->id = 4101;
        // Ties the player to the team "career". The race test puts the player's own rider and a
        // mate in it and the opponents in "rival".
        store.myPlayerData->campaign.teamId = "career";
        for (const char* id : {"career", "rival"}) {
            auto team = std::make_shared<Kelm::Team>();
            team->id = id;
            team->name = std::string(id) + " team";
            store.teams.Set(id, team);
        }
        // Let the start interface finish its own start.
        game->RunFrames(30);
    }

    // Leaving a ride takes many frames, so the runtime is stepped until unloading is over, for at
    // most 5000 frames, before it is released.
    static void TearDownTestSuite() {
        if (World* world = World::Instance()) {
            world->QuitGame();
            RunFramesUntil(
                *game, [&] { return !world->Unloading(); }, 5000);
        }
        game.reset();
    }

    // Stops the test here if a pointer is missing, so the bodies can use all four without checks.
    void SetUp() override {
        ASSERT_TRUE(booted);
        world = World::Instance();
        store = Vendor::Instance();
        summary = UIActivityMenu::Instance();
        start = Kelm::UIService::StartUI();
        ASSERT_TRUE(world && store && summary && start);
        // The expected texts are metric unless a case asks otherwise, and an earlier test may have
        // ended in imperial units.
        world->UnitMode = Unit::Metric;
    }

    void TearDown() override {
        world->UnitMode = Unit::Metric;
        // Clears a session that a test put into the world by hand. One that is really in game is
        // left alone here, as it has to be quit and unloaded over frames.
        if (world->Session() && !world->InGame())
            world->DestroySession();
    }

    // Frames of `frame` seconds; long ones where only time has to pass.
    bool RideUntil(const std::function<bool()>& condition, float seconds, float frame = Frame) {
        // The limit is game time, not wall time: 0.4 s in frames of 0.05 is 8 steps. The condition
        // is tested before each step and once more after the last, so success on the final frame
        // still counts. With a condition that is always false this simply lets the time pass.
        for (int i = 0; i < static_cast<int>(seconds / frame); ++i) {
            if (condition())
                return true;
            game->Step(frame);
        }
        return condition();
    }

    std::string Text(const std::string& path) const {
        Engine::Handle<Engine::GameObject> found = game->Find(path);
        auto text = found ? found->GetComponent<Engine::Text>() : nullptr;
        // A missing object or component yields a text naming the path, so a failed comparison says
        // what was not found instead of crashing.
        return text ? text->text : "<no text at " + path + ">";
    }

    float Alpha(const std::string& path) const {
        Engine::Handle<Engine::GameObject> found = game->Find(path);
        auto group = found ? found->GetComponent<Engine::CanvasGroup>() : nullptr;
        // A missing group gives -1, which matches neither the 0 nor the 1 the tests expect.
        return group ? group->alpha : -1.0f;
    }

    // The summary of a ride shown with nothing to follow it; the show fills it at once.
    void ShowSummary(std::shared_ptr<Kelm::Activity> ride) {
        summary->ShowActivity(std::move(ride), nullptr, "");
    }

    // A bare rider object: a Player with its rider AI and controller.
    Engine::Handle<Player> MakePlayerObject(const std::string& name) {
        // The player component goes on last, when the AI and controller are already on the object.
        // No rider data is attached.
        auto object = game->CreateObject(name);
        object->AddComponent<RiderAI>();
        object->AddComponent<RiderController>();
        return object->AddComponent<Player>();
    }

    // Borrowed pointers, owned by the running game. The two menu pointers go stale when a ride
    // unloads the start menu, and the race test fetches them again.
    World* world = nullptr;
    Vendor* store = nullptr;
    UIActivityMenu* summary = nullptr;
    GameUI* start = nullptr;
};

// A ride of `samples` one-second samples at `power` watts.
std::shared_ptr<Kelm::Activity> SteadyRide(int samples, float power, float duration,
                                           float distance = 1000) {
    // The duration is set apart from the samples, so a ride of two samples can claim 3725 seconds.
    // The distance is in world units of 1.5 m.
    auto ride = std::make_shared<Kelm::Activity>();
    ride->name = "Steady";
    ride->duration = duration;
    ride->distance = distance;
    for (int i = 0; i < samples; ++i) {
        Kelm::ActivityWaypoint sample;
        sample.ntime = static_cast<float>(i);
        // The time since the previous sample, hence zero for the first. With the first sample at
        // second 0, 361 samples span 360 seconds.
        sample.stime = i == 0 ? 0.0f : 1.0f;
        sample.power = power;
        ride->ActivityWaypoints.push_back(sample);
    }
    return ride;
}

// Takes a ride the whole way from JSON text through the store to the labels, then checks the path
// drawn on the minimap.
TEST_F(AfterRide, TheSummaryOfARecordedRideReadFromItsFile) {
    const auto json =
        Engine::FileSystem::ReadText(TestFixturesDir() / "after_ride" / "recorded-ride.json");
    // Value() is only meant to be read after a successful load, so a missing fixture ends the test
    // here.
    ASSERT_TRUE(json);
    store->HandleActivitiesJson("recorded-ride", json.Value());
    std::shared_ptr<Kelm::Activity> ride = store->activities.Get("recorded-ride");
    ASSERT_TRUE(ride);
    // Six minutes at one sample a second, plus the sample at second 0.
    ASSERT_EQ(ride->ActivityWaypoints.size(), 361u);
    ShowSummary(ride);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Activity");

    // Six minutes, 1920 world units (2880 m), climbing 10 units (15 m) on the way out; 250 W
    // for five minutes, then 100 W.
    const struct {
        // Relative to the summary menu. Distance is rounded, 2.88 km showing as 2.9, while speed
        // is cut off, 28.8 km/h showing as 28.
        const char* path;
        const char* shown;
    } rows[] = {
        {"Panel/Title", "Morning Loop"},
        {"Panel/Metrics/MetricTime/Value", "00:06:00"},
        {"Panel/Metrics/MetricDistance/Value", "2.9 km"},
        {"Panel/Metrics/MetricElev/Value", "15 m"},
        {"Panel/Metrics/MetricSpeed/Value", "28 km/h"},  // 5.33 units/s x 3.6 x 1.5
        {"Panel/Metrics/MetricHr/Value", "150bpm"},      // 150.5 floored
        {"Panel/Metrics/MetricCadence/Value", "90rpm"},  // 90.5 floored
        {"Panel/MetricsPower/Avg/Value", "225w"},        // (301 x 250 + 60 x 100) / 361
        {"Panel/MetricsPower/Nrm/Value", "240w"},        // 240.04 over 30-sample means
        {"Panel/MetricsPower/Avg20/Value", "0w"},        // shorter than 20 minutes
        {"Panel/MetricsPower/Avg5/Value", "250w"},
        {"Panel/MetricsPower/Max/Value", "250w"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text(Summary + row.path), row.shown) << row.path;

    // The path over the minimap: z across, x up, 5100 units across fill the picture.
    summary->DrawMiniMap();
    auto line =
        game->Find(Summary + "Panel/MiniMap/Map/Line")->GetComponent<Engine::UILineRenderer>();
    // At resolution 1 every sample becomes a point.
    ASSERT_EQ(line->points.size(), 361u);
    // Points stay in world units, z first and then x. The line's own scale, checked below, fits
    // them to the picture.
    EXPECT_EQ(line->points[10], Engine::Vector2(30, 20));
    const float width =
        game->Find(Summary + "Panel/MiniMap/Map")->GetComponent<Engine::RectTransform>()->Width();
    EXPECT_NEAR(line->transform->LocalScale().x, width / 5100.0f, 1e-6f);
    // The test content has no minimap pictures: the map shows none.
    EXPECT_EQ(game->Find(Summary + "Panel/MiniMap/Map")->GetComponent<Engine::RawImage>()->texture,
              nullptr);
    // Samples 0, 10, 20 and so on up to 360 are kept, which makes 37 points.
    summary->resolution = 10;
    summary->DrawMiniMap();
    EXPECT_EQ(line->points.size(), 37u) << "every tenth sample";
    // The menu is shared by the suite, so the coarser setting must not reach the next test.
    summary->resolution = 1;
}

TEST_F(AfterRide, TheSummaryFiguresOfShortLongAndImperialRides) {
    // Each case checks one label at an edge. A best over five minutes needs 300 s of ride, so 240
    // s shows 0w and 360 s shows 200w. Normalized power needs a full window of 30 samples, so 29
    // show 0w. A tenth of a mile is about 161 m: 150 m is shown as 492 ft and 165 m as 0.1 mi.
    struct Case {
        const char* name;
        std::shared_ptr<Kelm::Activity> ride;
        Unit units;
        const char* path;
        const char* shown;
    } cases[] = {
        {"4 minutes: no 5-minute best", SteadyRide(241, 200, 240), Unit::Metric,
         "Panel/MetricsPower/Avg5/Value", "0w"},
        {"4 minutes: no 20-minute best", SteadyRide(241, 200, 240), Unit::Metric,
         "Panel/MetricsPower/Avg20/Value", "0w"},
        {"6 minutes: a 5-minute best", SteadyRide(361, 200, 360), Unit::Metric,
         "Panel/MetricsPower/Avg5/Value", "200w"},
        {"6 minutes: no 20-minute best", SteadyRide(361, 200, 360), Unit::Metric,
         "Panel/MetricsPower/Avg20/Value", "0w"},
        {"an hour and a bit", SteadyRide(2, 200, 3725), Unit::Metric,
         "Panel/Metrics/MetricTime/Value", "01:02:05"},
        {"29 samples: no normalized power", SteadyRide(29, 300, 29), Unit::Metric,
         "Panel/MetricsPower/Nrm/Value", "0w"},
        {"30 samples: normalized power", SteadyRide(30, 300, 30), Unit::Metric,
         "Panel/MetricsPower/Nrm/Value", "300w"},
        // 100 units are 150 m, under a tenth of a mile; 110 units are 165 m, over it.
        {"imperial under 0.1 mile", SteadyRide(2, 100, 60, 100), Unit::Imperial,
         "Panel/Metrics/MetricDistance/Value", "492 ft"},
        {"imperial over 0.1 mile", SteadyRide(2, 100, 60, 110), Unit::Imperial,
         "Panel/Metrics/MetricDistance/Value", "0.1 mi"},
        // 1000 units in 100 s: 36 km/h, 54 km/h shown, 33.56 mph.
        {"imperial speed", SteadyRide(2, 100, 100, 1000), Unit::Imperial,
         "Panel/Metrics/MetricSpeed/Value", "33 mph"},
        {"metric speed", SteadyRide(2, 100, 100, 1000), Unit::Metric,
         "Panel/Metrics/MetricSpeed/Value", "54 km/h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the fill, because the units are applied when the texts are written.
        world->UnitMode = c.units;
        // What the menu's show does, without switching menus for every case.
        summary->activity = c.ride;
        // Fills the labels from the activity assigned above, so that assignment has to come first.
        summary->OnShowMenuActivity();
        EXPECT_EQ(Text(Summary + c.path), c.shown);
    }
}

TEST_F(AfterRide, TheSummaryWithoutARideKeepsWhatItShowed) {
    ShowSummary(SteadyRide(2, 100, 100, 1000));
    // Makes sure there is an earlier ride on show; without it the unchanged texts below would
    // prove nothing.
    ASSERT_EQ(Text(Summary + "Panel/Metrics/MetricTime/Value"), "00:01:40");
    // A null ride still brings up the menu, but the fill leaves every label checked here as it
    // was.
    ShowSummary(nullptr);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Activity");
    EXPECT_EQ(Text(Summary + "Panel/Metrics/MetricTime/Value"), "00:01:40");
    EXPECT_EQ(Text(Summary + "Panel/Title"), "Steady");
}

TEST_F(AfterRide, LeavingTheSummaryTwiceLeavesOnce) {
    // The continuation captures this counter by reference, so it must not be called once the test
    // has returned.
    int continued = 0;
    summary->ShowActivity(
        SteadyRide(2, 100, 100), [&] { ++continued; }, "");
    // The menu gets two frames to come up before the harness clicks on its button.
    game->RunFrames(2);
    Engine::UITestHarness ui(*game);
    ASSERT_TRUE(ui.Click(Summary + "Panel/ButtonBack"));
    summary->GoBackTap();  // the second tap of a double tap, before the menu has faded
    EXPECT_EQ(continued, 1);
    // Shown again, the summary's button carries on again with what it kept.
    start->ShowMenuImmediate("Activity");
    // The count reaches 2, so the guard against a double tap does not work by throwing the
    // continuation away: showing the menu again arms the same one.
    summary->GoBackTap();
    EXPECT_EQ(continued, 2);

    // Without a continuation the button shows the menu it was given.
    summary->ShowActivity(SteadyRide(2, 100, 100), nullptr, "DashboardCampaign");
    game->RunFrames(2);
    ASSERT_TRUE(ui.Click(Summary + "Panel/ButtonBack"));
    game->RunFrames(2);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "DashboardCampaign");
    start->ShowMenuImmediate("Dashboard");
    // The summary is no longer the current menu, so this tap must not bring DashboardCampaign back
    // over the dashboard.
    summary->GoBackTap();
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Dashboard") << "a second tap goes nowhere";
}

// The podium menu's general-classification button and the riders on the steps, for each
// kind of race and podium.
TEST_F(AfterRide, ThePodiumMenuByRaceAndMode) {
    auto tour = std::make_shared<Kelm::Race>();
    tour->id = "after-tour";
    tour->name = "Tour of the Dunes";
    tour->type = Kelm::RaceTypes::StageRace;
    tour->SetNewRaceDefaults();
    // Given again after the defaults, so this name stands whatever they fill in.
    tour->name = "Tour of the Dunes";
    // Two stages are the fewest for which the first is not also the last, the distinction that
    // decides about the button.
    for (int day = 1; day <= 2; ++day) {
        Kelm::RaceStage stage;
        // The stages reuse the tour's map and route, so they are added only after the defaults
        // have been set.
        stage.mapId = tour->mapId;
        stage.routeId = tour->routeId;
        stage.date = Engine::DateTime::UtcNow().AddDays(day);
        tour->AddStage(stage);
    }
    store->races.Set(tour->id, tour);
    ASSERT_EQ(tour->StageCount(), 2);
    // Turns a single stage into a race of its own, the form in which a session rides it.
    const std::shared_ptr<Kelm::Race> firstStage = Kelm::Race::FromStage(tour->Stages()[0]);
    const std::shared_ptr<Kelm::Race> lastStage = Kelm::Race::FromStage(tour->Stages()[1]);
    auto classic = std::make_shared<Kelm::Race>();
    classic->id = "after-classic";
    classic->type = Kelm::RaceTypes::OneDayRace;
    classic->SetNewRaceDefaults();
    store->races.Set(classic->id, classic);
    // The results below name riders by id alone; the steps need the stored riders behind those
    // ids.
    for (const char* id : {"first", "second", "third", "fourth"})
        AddStoredRider(*store, id, "rival");

    Engine::Handle<Engine::GameObject> official = game->Scenes().Instantiate("PodiumOfficial");
    ASSERT_TRUE(official);
    // The instance takes the name that the podium menu declares for its podium object.
    official->name = UIPodiumMenu::PodiumObjectName;
    Podium& podium = *official->GetComponent<Podium>();
    // One frame for the new object to start before Setup is called on it.
    game->Step();

    // Only the id and the time in seconds are filled, which is all the ranking here needs.
    const auto row = [](const char* id, float time) {
        Kelm::SessionResult r;
        r.riderId = id;
        r.time = time;
        return r;
    };
    // No time is given, so the general podium has to follow the order of the list itself.
    const auto gcRow = [](const char* id) {
        Kelm::TimeResult r;
        r.riderId = id;
        return r;
    };
    struct Case {
        const char* name;
        std::shared_ptr<Kelm::Race> race;  // null: a training ride
        Kelm::PodiumMode mode;
        bool gcButton;
        // Ids in order of place, winner first. The times 102, 100, 104 and 110 put second, first
        // and fourth on the steps and leave third off; the rows are given out of time order, so
        // copying them would fail. The general podium instead takes its three rows as listed.
        std::vector<std::string> onSteps;
    } cases[] = {
        {"one-day race", classic, Kelm::PodiumMode::Result, false, {"second", "first", "fourth"}},
        {"first stage", firstStage, Kelm::PodiumMode::Result, false, {"second", "first", "fourth"}},
        {"last stage", lastStage, Kelm::PodiumMode::Result, true, {"second", "first", "fourth"}},
        {"last stage's general podium",
         lastStage,
         Kelm::PodiumMode::GC,
         false,
         {"third", "second", "first"}},
        {"training ride", nullptr, Kelm::PodiumMode::Result, false, {}},
    };
    GameUI& ui = *GameUI::Instance();
    const std::string button = "GameUI/Podium/ControlButtons/ButtonGCPodium";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Kelm::Session> session;
        if (c.race) {
            auto racing =
                std::make_shared<Kelm::SessionRacing>(nullptr, nullptr, Kelm::Discipline::Road,
                                                      std::vector<std::shared_ptr<Kelm::Rider>>{},
                                                      32400.0f, Kelm::Weather::Clear, c.race);
            racing->results = {row("first", 102), row("second", 100), row("fourth", 104),
                               row("third", 110)};
            racing->raceResult = std::make_shared<Kelm::RaceResult>();
            racing->raceResult->gcResults = {gcRow("third"), gcRow("second"), gcRow("first")};
            world->racingSession = racing;
            session = racing;
        } else {
            // A training ride has no race and no results, so the steps must come out empty even
            // though the case before it filled them.
            session = std::make_shared<Kelm::SessionTraining>(
                nullptr, nullptr, nullptr, Kelm::Discipline::Road,
                std::vector<std::shared_ptr<Kelm::Rider>>{}, 32400.0f, Kelm::Weather::Clear);
            // Otherwise the racing session of the previous case would still be in the world beside
            // the training ride.
            world->racingSession = nullptr;
        }
        world->session = session;
        // The mode goes in before Setup, which chooses the result list and places the riders by
        // it.
        podium.mode = c.mode;
        ASSERT_TRUE(podium.Setup());
        ui.ShowMenuImmediate("Podium");
        // The button is hidden by its group's alpha. It shows in one case only: the last stage's
        // result podium, from which the general podium is still to come.
        EXPECT_EQ(Alpha(button), c.gcButton ? 1.0f : 0.0f);
        std::vector<std::string> standing;
        // A step with no player or no rider is listed as "?", so it fails the comparison visibly
        // instead of being skipped.
        for (const Engine::Handle<Player>& placed : podium.podiumPlayers)
            standing.push_back(placed && placed->rider ? placed->rider->id : "?");
        EXPECT_EQ(standing, c.onSteps);
        // Hidden between cases, so the next show sets up the button afresh.
        ui.HideAllMenusImmediate();
    }
    // The session is dropped before the podium object, and the frame after that lets the removal
    // settle before another test looks for a podium.
    world->DestroySession();
    game->Destroy(*official);
    game->Step();
}

TEST_F(AfterRide, TheFilterButtonsLightTheListsFilterAndSetIt) {
    Engine::Handle<Engine::GameObject> listObject =
        game->Find(std::string("GameUI/") + UIIngameRidersMenu::LayoutPath);
    ASSERT_TRUE(listObject);
    UIIngameRidersMenu* list = listObject->GetComponent<UIIngameRidersMenu>().Get();
    ASSERT_NE(list, nullptr);
    const std::string buttons = "GameUI/Ingame/RidersList/RidersFilter/";
    // Looks the image up on every call, so each check sees the colour of the moment.
    const auto colourOf = [&](const char* button) {
        return game->Find(buttons + button)->GetComponent<Engine::Image>()->color;
    };
    const auto& team =
        *game->Find(buttons + "ButtonTeam")->GetComponent<UIRidersMenuFilterButton>();
    const auto& all = *game->Find(buttons + "ButtonAll")->GetComponent<UIRidersMenuFilterButton>();
    ASSERT_EQ(team.filterMode, RidersMenuFilter::Team);
    ASSERT_EQ(all.filterMode, RidersMenuFilter::All);
    // If the two colours were equal, the checks below could not tell a lit button from an unlit
    // one.
    ASSERT_FALSE(team.darkerColor == team.originColor);
    // The steps run in order on the same list, each starting from the filter the one before it
    // left.
    const struct {
        const char* tapped;  // nullptr: the list changes its filter on its own
        RidersMenuFilter filter;
    } steps[] = {
        {"ButtonAll", RidersMenuFilter::All},
        {"ButtonAll", RidersMenuFilter::All},  // tapping the lit button keeps it lit
        {"ButtonTeam", RidersMenuFilter::Team},
        {nullptr, RidersMenuFilter::All},  // a watched rider of another team
    };
    Engine::UITestHarness ui(*game);
    // During a ride the in-race screen and its riders panel are up.
    GameUI::Instance()->ShowMenuImmediate("Ingame");
    Engine::CanvasGroup& panel =
        *game->Find("GameUI/Ingame/RidersList")->GetComponent<Engine::CanvasGroup>();
    // The panel has to be visible for its buttons to be clicked.
    MenuScreens::ShowCanvasGroup(panel, true);
    // Starts on Team, so the first tap on All is a real change.
    list->SetFilter(RidersMenuFilter::Team);
    // The buttons pick up the list's filter during a frame, not inside SetFilter, so colours are
    // compared only after a step.
    game->Step();
    EXPECT_EQ(colourOf("ButtonTeam"), team.darkerColor);
    EXPECT_EQ(colourOf("ButtonAll"), all.originColor);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tapped ? step.tapped : "the list itself");
        if (step.tapped != nullptr) {
            // With no ride the list hides its panel on every frame, as it does with no rows.
            MenuScreens::ShowCanvasGroup(panel, true);
            MenuScreens::ShowCanvasGroup(*game->Find("GameUI/Ingame/RidersList/RidersFilter")
                                              ->GetComponent<Engine::CanvasGroup>(),
                                         true);
            ASSERT_TRUE(ui.Click(buttons + step.tapped));
        } else
            list->SetFilter(step.filter);
        // The filter itself changes within the tap or call, before any frame has run.
        EXPECT_EQ(list->Filter(), step.filter);
        game->Step();
        // Exactly one of the two buttons is lit. The darker colour marks the lit one and the
        // original colour the other.
        const bool teamLit = step.filter == RidersMenuFilter::Team;
        EXPECT_EQ(colourOf("ButtonTeam"), teamLit ? team.darkerColor : team.originColor);
        EXPECT_EQ(colourOf("ButtonAll"), teamLit ? all.originColor : all.darkerColor);
    }
    // Puts the filter back to the one this test started from, and hides the panel and menus that
    // it forced open.
    list->SetFilter(RidersMenuFilter::Team);
    MenuScreens::HideCanvasGroup(panel, true, 0.0f);
    GameUI::Instance()->HideAllMenusImmediate();
}

// The skipper's bunch markers over a straight route of the test's own, with bunches set by
// hand: placed by the front rider, the own rider's larger, hidden while a bunch is empty, and
// left alone without a session.
TEST_F(AfterRide, TheBunchMarkersFollowTheBunches) {
    auto route = game->CreateObject("MarkerRoute");
    auto spline = route->AddComponent<GameSpline>();
    // Straight pieces between the points, so a rider's share of the length is easy to predict.
    // Points 250 apart with heights 0, 30, 0, 30, 0 give four pieces of equal length and a profile
    // with some height to check.
    spline->GetSpline().SetInterpolation(Engine::SplineInterpolation::Linear);
    for (int i = 0; i <= 4; ++i)
        spline->GetSpline().AddPoint({0, static_cast<float>(i % 2) * 30.0f, 250.0f * i});
    // Called once all points are in, so the component works from the complete route.
    spline->RefreshSpline();
    std::vector<Engine::Handle<Player>> riders;
    std::vector<Engine::Handle<Engine::SplineFollower>> mice;
    for (int i = 0; i < 3; ++i) {
        Engine::Handle<Player> rider = MakePlayerObject("MarkerRider" + std::to_string(i));
        auto mouse = game->CreateObject("MarkerMouse" + std::to_string(i))
                         ->AddComponent<Engine::SplineFollower>();
        // Places the riders at 0.6, 0.4 and 0.2 of the route, the first one furthest ahead.
        mouse->SetSpline(spline, 0.2f * static_cast<float>(3 - i));
        // Paused, so the frames run below cannot move the riders away from the expected places.
        mouse->Pause();
        rider->riderController->mouseController = mouse;
        riders.push_back(rider);
        mice.push_back(mouse);
    }
    auto racing = std::make_shared<Kelm::SessionRacing>(nullptr, nullptr, Kelm::Discipline::Road,
                                                        std::vector<std::shared_ptr<Kelm::Rider>>{},
                                                        32400.0f, Kelm::Weather::Clear, nullptr);
    // The last rider is the player's own, which makes the second bunch the highlighted one.
    racing->myPlayer = riders[2];
    world->session = racing;
    // Being in game matters for TearDown too: it would not destroy this session, so the test
    // resets both the session and this flag itself.
    world->SetInGame(true);
    // Builds the list in the shape the session publishes. Riders keep the order given, so the
    // first of each group is the front rider that places the marker.
    const auto bunchesOf = [](std::vector<std::vector<Engine::Handle<Player>>> groups) {
        Kelm::Session::BunchList list;
        for (auto& group : groups)
            list.push_back(std::make_shared<const Kelm::Bunch>(std::move(group)));
        return list;
    };
    // Bunch 0 is led by the rider at 0.6. Bunch 1 holds the own rider alone at 0.2.
    racing->SetBunches(bunchesOf({{riders[0], riders[1]}, {riders[2]}}));

    auto points = game->Find(Markers)->GetComponent<UIRiderGraphPoints>();
    ASSERT_TRUE(points);
    auto& graph = *points->elevationProfileGraph;
    // The markers run whether the skipper is up or not.
    graph.SetSpline(spline, false, false);
    // Marker places are refreshed at intervals and not on every frame; 0.4 s is enough for one
    // refresh to have happened.
    RideUntil([] { return false; }, 0.4f);
    const float width = game->Find(Markers)->GetComponent<Engine::RectTransform>()->Width();
    // Indexes the pool on each call instead of keeping references, so it stays right if the pool
    // grows.
    const auto marker = [&](std::size_t i) -> Engine::RectTransform& { return *points->points[i]; };
    ASSERT_EQ(points->points.size(), 2u);
    const struct {
        float tf;
        float scale;
        Engine::Color colour;
    } expected[] = {{0.6f, 1.25f, points->defaultColor}, {0.2f, 2.0f, points->activeColor}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(marker(i).gameObject->ActiveSelf());
        // The place along the graph is the front rider's share of the route times the graph's
        // width: 0.6 and 0.2 of it here.
        EXPECT_NEAR(marker(i).anchoredPosition.x, expected[i].tf * width, 0.01f * width);
        // The marker sits on the profile line at that same share, lifted by the fixed offset.
        EXPECT_NEAR(marker(i).anchoredPosition.y,
                    graph.GetGraphYAt(expected[i].tf) + points->offsetY, 0.01f);
        EXPECT_EQ(marker(i).transform->LocalScale().x, expected[i].scale);
        EXPECT_EQ(
            marker(i).transform->Find("Line")->gameObject->GetComponent<Engine::Image>()->color,
            expected[i].colour);
    }

    // The own rider's bunch empties, then fills again; a reversed profile mirrors the places.
    racing->SetBunches(bunchesOf({{riders[0], riders[1]}, {}}));
    RideUntil([] { return false; }, 0.4f);
    // The marker of an empty bunch is switched off but kept in the pool, ready for the refill
    // below.
    EXPECT_FALSE(marker(1).gameObject->ActiveSelf());
    EXPECT_TRUE(marker(0).gameObject->ActiveSelf());
    // From here on, places are measured from the other end of the graph.
    graph.isReverse = true;
    racing->SetBunches(bunchesOf({{riders[0]}, {riders[1], riders[2]}}));
    RideUntil([] { return false; }, 0.4f);
    ASSERT_TRUE(marker(1).gameObject->ActiveSelf());
    // Rider 1 now leads the second bunch from 0.4, which the reversed profile shows at 0.6 of the
    // width.
    EXPECT_NEAR(marker(1).anchoredPosition.x, (1.0f - 0.4f) * width, 0.01f * width);
    // The own rider is only second in this bunch, yet its marker is the large one: membership
    // decides the size, the front rider the place.
    EXPECT_EQ(marker(1).transform->LocalScale().x, 2.0f);
    EXPECT_EQ(points->points.size(), 2u) << "the pool is reused";

    // Without a session the markers stay as they are.
    const Engine::Vector2 before = marker(0).anchoredPosition;
    // Only the world lets go of the session; the local pointer keeps it alive until the test ends.
    world->session = nullptr;
    // Moves the front rider of bunch 0 from 0.6 to 0.9, so a marker that was still being updated
    // would visibly shift.
    mice[0]->SetTF(0.9f);
    RideUntil([] { return false; }, 0.4f);
    EXPECT_EQ(marker(0).anchoredPosition, before);
    EXPECT_TRUE(marker(1).gameObject->ActiveSelf());

    graph.isReverse = false;
    // The graph must let go of the spline before the route that owns it is destroyed.
    graph.SetSpline(nullptr, false, false);
    world->SetInGame(false);
    // Calls the hook for the end of a ride directly, since no ride is being unloaded here; it
    // empties the pool.
    points->OnUnloadGame();
    EXPECT_TRUE(points->points.empty());
    for (auto& rider : riders)
        game->Destroy(*rider->gameObject);
    for (auto& mouse : mice)
        game->Destroy(*mouse->gameObject);
    game->Destroy(*route);
    game->Step();
}

// A short career race from the roll-out to the start menu, through the world's frame loop:
// bunch markers on the skipper's profile while it runs, the three first riders on the podium,
// and the ride summary of the player's own rider.
TEST_F(AfterRide, AShortCareerRaceToThePodiumAndTheRideSummary) {
    // A fixed seed makes the riders' random choices repeat from run to run.
    game->Random().Seed(41);
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (const char* id : {"me-1", "mate-2", "rival-3", "rival-4"}) {
        // The team follows from the first letter of the id: the two "rival" riders go to the rival
        // team, the others to the player's.
        auto rider = AddStoredRider(*store, id, id[0] == 'r' ? "rival" : "career");
        rider->stats.ftp = 4.5f;
        entrants.push_back(rider);
    }
    std::shared_ptr<Kelm::Race> race = store->races.Get("RidersParadise-Classic");
    ASSERT_TRUE(race);
    // The stored race's own field is replaced, so the ids in the race match the riders passed to
    // StartRacing.
    race->entrants.clear();
    for (const auto& rider : entrants)
        race->entrants.push_back(rider->id);
    // The first entrant is the player's own rider and also appears in the full field.
    auto session = world->StartRacing(race, entrants[0], entrants, 36000, Kelm::Weather::Clear, 0,
                                      0, 1, 0, 10);
    ASSERT_TRUE(session);
    // Loading runs over many frames. All three conditions are needed: the session is loaded, no
    // scene is still coming in and the world no longer waits for the player.
    ASSERT_TRUE(RideUntil(
        [&] { return session->loaded && !world->WaitingForPlayerReady && !world->SceneLoading; },
        600));
    // The trainer here gives no power: the own rider rides at a fixed 350 W.
    session->myPlayer->riderController->masterOverrideWatts = 350;
    world->RollOut();
    // The first bunches are worked out some time after the start, so waiting for the start alone
    // could leave the pointer null.
    ASSERT_TRUE(RideUntil([&] { return session->Started() && session->Bunches(); }, 120));
    RideUntil([] { return false; }, 3);

    // The skipper's profile carries one marker per bunch; the own rider's is the larger.
    // The player opens the skipper on races over 5 km; this short race's is opened directly.
    GameUI::Instance()->ShowMenuImmediate("Skipper");
    RideUntil([] { return false; }, 1);
    auto points = game->Find(Markers)->GetComponent<UIRiderGraphPoints>();
    ASSERT_TRUE(points);
    // A shared, unchangeable list: holding it keeps these bunches valid even if the session
    // publishes new ones. No frame runs between here and the end of the loop, so list and markers
    // describe the same moment.
    const std::shared_ptr<const Kelm::Session::BunchList> bunches = session->Bunches();
    ASSERT_TRUE(bunches && !bunches->empty());
    // At least as many, because the pool may hold spare markers from a moment with more bunches.
    ASSERT_GE(points->points.size(), bunches->size());
    const float width = game->Find(Markers)->GetComponent<Engine::RectTransform>()->Width();
    int own = 0;
    for (std::size_t i = 0; i < bunches->size(); ++i) {
        SCOPED_TRACE(i);
        Engine::RectTransform& marker = *points->points[i];
        ASSERT_TRUE(marker.gameObject->ActiveSelf());
        const bool mine =
            (*bunches)[i]->ContainsMyPlayer() || (*bunches)[i]->ContainsActivePlayer();
        own += mine ? 1 : 0;
        EXPECT_EQ(marker.transform->LocalScale().x, mine ? 2.0f : 1.25f);
        EXPECT_EQ(marker.transform->Find("Dot")->gameObject->GetComponent<Engine::Image>()->color,
                  mine ? points->activeColor : points->defaultColor);
        const float tf = (*bunches)[i]->players.front()->riderController->MouseController()->TF();
        // The riders have moved on since the last refresh, so the tolerance is one unit plus 2% of
        // the width.
        EXPECT_NEAR(marker.anchoredPosition.x, tf * width, 1.0f + 0.02f * width)
            << "placed at most 0.3 s ago";
    }
    EXPECT_EQ(own, 1) << "the own rider rides in one bunch";
    GameUI::Instance()->HideMenuImmediate("Skipper");

    // Everyone close to the line, the own rider first; the field finishes.
    for (const Engine::Handle<Player>& player : session->players) {
        Engine::SplineFollower* follower = player->riderController->MouseController();
        const bool mine = player == session->myPlayer;
        // The own rider is put 3 units before the end and the others 8, so the finish takes
        // seconds instead of the whole course.
        follower->SetDistance(follower->spline->GetSpline().Length() - (mine ? 3.0f : 8.0f));
    }
    // Each finisher adds one result, so equal sizes mean that the whole field is in.
    ASSERT_TRUE(RideUntil([&] { return session->results.size() == session->players.size(); }, 120));
    world->QuitToMainMenu();
    // Quitting asks for confirmation first. Once confirmed, a finished race leads to the podium
    // before the start menu.
    GameUI::Instance()->ConfirmChoice();
    ASSERT_TRUE(RideUntil([&] { return world->PodiumActive; }, 30, LongFrame));
    ASSERT_TRUE(session->raceResult);
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing("Podium"));
    EXPECT_EQ(Alpha("GameUI/Podium/ControlButtons/ButtonGCPodium"), 0.0f) << "a one-day race";
    Podium* podium = Podium::Instance();
    ASSERT_NE(podium, nullptr);
    ASSERT_EQ(podium->podiumPlayers.size(), 3u);
    const std::vector<Kelm::TimeResult> standings = session->TimeResultsSorted();
    // Place 1 is index 0 of the standings and stands on the child named PodiumPlayer1, and so on
    // to the third.
    for (int place = 1; place <= 3; ++place) {
        SCOPED_TRACE(place);
        Engine::Transform* step = podium->transform->Find("PodiumPlayer" + std::to_string(place));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->gameObject->GetComponent<Player>()->rider->id,
                  standings[static_cast<std::size_t>(place) - 1].riderId);
    }

    // The podium's quit: the start menu comes back with the ride summary first.
    Engine::UITestHarness ui(*game);
    ASSERT_TRUE(ui.Click("GameUI/Podium/QuitButton"));
    // The ride unloaded the start menu; it and its summary are made anew.
    ASSERT_TRUE(RideUntil(
        [&] {
            // Fetched again on every pass: the old menu is gone with the ride, so its pointer must
            // not be used, and the new one is null until it has been built. The null test below
            // therefore comes before IsMenuShowing.
            start = Kelm::UIService::StartUI();
            return !world->Unloading() && !world->InGame() && start != nullptr &&
                   start->IsMenuShowing("Activity");
        },
        120, LongFrame));
    summary = UIActivityMenu::Instance();
    ASSERT_NE(summary, nullptr);
    // This handle was taken during the race and must still be valid: unloading a ride clears the
    // markers but not the screen holding them.
    ASSERT_TRUE(points) << "the markers' screen lives on";
    EXPECT_TRUE(points->points.empty()) << "the markers went with the ride";
    // The test's own pointer keeps the finished session readable after the world has let go of it.
    const std::shared_ptr<Kelm::Activity> ride = session->activity;
    ASSERT_TRUE(ride);
    EXPECT_GT(ride->duration, 5.0f);
    EXPECT_GT(ride->distance, 0.0f);
    // Compares pointers: the menu shows the very ride the session recorded, not a copy.
    EXPECT_TRUE(summary->activity == ride);
    EXPECT_EQ(Text(Summary + "Panel/Title"), session->FullName());
    EXPECT_EQ(Text(Summary + "Panel/Metrics/MetricTime/Value"),
              Vendor::GetTimeString(ride->duration));
    // The ride counts world units; the factor turns them into metres before formatting.
    EXPECT_EQ(Text(Summary + "Panel/Metrics/MetricDistance/Value"),
              Vendor::GetDistanceString(ride->distance * World::WorldMeterFactor));
    ASSERT_TRUE(ui.Click(Summary + "Panel/ButtonBack"));
    RideUntil([] { return false; }, 1);
    // The back button's continuation leads on to this menu, which must hold the same result object
    // as the session.
    auto result = game->Find("UIStart/RaceResult")->GetComponent<UIRaceResultMenu>();
    EXPECT_TRUE(result->raceResult == session->raceResult) << "the race's result follows";
}

}  // namespace

// The in-race questions and the end of a ride on the booted game: the quit question and its
// warnings, the podium, leaving the world, what is shown after it, online quits, and the
// buttons that answer with a notice or a menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/Content/Activity.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Content/WorkoutBlock.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameWorkoutList.h"
#include "Scripts/UI/Menus/UIActivityMenu.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"

namespace {

// The online hub of a test: a game connection that is up or down, what was sent, and the
// "QuitStats" listener, which the test fires.
struct TestLink : WorldOnlineLink {
    // GameConnected answers from this flag. A test that wants the connection down clears it before
    // the ride is quit, and DisconnectGame clears it as a real hang-up would.
    bool connected = true;
    // Counted rather than flagged, so that a second quit request sent while the first is still
    // waiting shows up as 2.
    int quits = 0;
    int disconnects = 0;
    // Text and addressee in the order sent. The addressee is 0 for what goes to everybody and a
    // user number for a private message.
    std::vector<std::pair<std::string, std::int32_t>> chats;
    // Empty until the world registers a listener, so a test checks it before firing. A later
    // registration replaces the earlier one.
    std::function<void()> quitStats;
    std::shared_ptr<Kelm::Rider> OwnOnlineRider() const override { return nullptr; }
    void SendReady() override {}
    bool GameConnected() const override { return connected; }
    void SendChatMessage(const std::string& text, std::int32_t toUser) override {
        chats.emplace_back(text, toUser);
    }
    void SendQuitOnlineSession() override { ++quits; }
    // Drops the connection as well as counting, so whatever asks GameConnected after the first
    // disconnect gets false.
    void DisconnectGame() override {
        ++disconnects;
        connected = false;
    }
    void OnQuitStats(std::function<void()> listener) override { quitStats = std::move(listener); }
};

// Fixture that boots the whole game up to its start menu for each test. Rides are not started
// through the menus: Race and Training put a ready-made session straight into the world,
// AddRiderObject supplies riders where a test needs them, and the test then drives the world's
// quit calls, steps frames and reads the outcome from the texts and menus on screen.
class EndingRide : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    World* world = nullptr;
    Vendor* store = nullptr;
    GameUI* ui = nullptr;
    std::shared_ptr<Kelm::Team> career;

    void SetUp() override {
        ASSERT_TRUE(GameBoot::Boot(runtime));
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        // The singletons below are fetched only once the start menu's scene is there, since
        // booting carries on over several frames.
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }));
        world = World::Instance();
        store = Vendor::Instance();
        ui = GameUI::Instance();
        ASSERT_TRUE(world && store && ui);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        // The same id as the team stored below, so the player's own team can be found in the
        // store, and the riders of AddRiderObject ride for it.
        store->myPlayerData->campaign.teamId = "career";
        career = std::make_shared<Kelm::Team>();
        career->id = "career";
        store->teams.Set(career->id, career);
        // Let the start interface finish its own start first.
        runtime.RunFrames(30);
    }

    // A test can end early while the world is paused. The time scale is reached through static
    // calls, not through this fixture's runtime, so a pause must be undone before the next test.
    void TearDown() override { world->Unpause(); }

    // A missing object or text component yields a marker naming the path instead of a crash, so a
    // failed comparison says which part of the interface was not found.
    std::string TextAt(const std::string& path) const {
        Engine::Handle<Engine::GameObject> found = runtime.Find(path);
        auto text = found ? found->GetComponent<Engine::Text>() : Engine::Handle<Engine::Text>();
        return text ? text->text : "<no text at " + path + ">";
    }
    std::string Question() const { return TextAt("GameUI/Confirm/Panel/Message"); }
    std::string Notice() const { return TextAt("GameUI/Notice/Panel/Message"); }
    std::string Loading() const { return TextAt("GameUI/Loading/Message"); }

    // Builds a rider without loading a race. The rider record goes into the store first and the
    // player takes its identity from that record. The object joins no session by itself: the
    // caller puts the returned handle into the session's players.
    Engine::Handle<Player> AddRiderObject(const std::string& id) {
        auto object = runtime.CreateObject("Rider_" + id);
        object->AddComponent<RiderAI>();
        object->AddComponent<RiderController>();
        Engine::Handle<Player> player = object->AddComponent<Player>();
        player->IdentifyAs(AddStoredRider(*store, id, career->id), career, Kelm::Discipline::Road,
                           {});
        return player;
    }

    // Puts a race into the world as if it had been loaded. `total` sets only the announced field
    // size and `results` only how many result slots exist, with nothing filled in; the list of
    // players stays empty until a test sets it. Race(Road, 3, 1) is thus a race of three with one
    // finisher and two still riding.
    std::shared_ptr<Kelm::SessionRacing> Race(Kelm::Discipline discipline, int total, int results,
                                              bool online = false) {
        auto racing = std::make_shared<Kelm::SessionRacing>(
            nullptr, nullptr, discipline, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
            Kelm::Weather::Clear, nullptr);
        racing->playersTotal = total;
        racing->results.resize(static_cast<std::size_t>(results));
        racing->online = online;
        // Set by hand because no loading runs that would raise them.
        racing->ready = racing->loaded = true;
        // The world keeps the ride twice, as the general session and as the racing one. Both must
        // point to the same object, or code that reads one would disagree with code that reads the
        // other.
        world->session = racing;
        world->racingSession = racing;
        return racing;
    }

    // The training counterpart of Race. Without arguments it is an offline ride with no workout,
    // no riders and no route.
    std::shared_ptr<Kelm::SessionTraining> Training(std::shared_ptr<Kelm::Workout> workout = {},
                                                    bool online = false) {
        auto training = std::make_shared<Kelm::SessionTraining>(
            std::move(workout), nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
        training->online = online;
        training->ready = training->loaded = true;
        world->session = training;
        world->trainingSession = training;
        return training;
    }

    // False when the world is still unloading as the limit runs out. It returns true straight away
    // if no unload was under way, so tests check Unloading first where that matters.
    bool LeaveUntilDone() {
        return RunFramesUntil(
            runtime, [&] { return !world->Unloading(); }, 5000);
    }

    // Steps frames of `dt` until `seconds` of clock time have passed.
    void Ride(float seconds, float dt = 0.05f) {
        // The small margin absorbs the rounding of repeated additions: 0.4 s at 0.05 s is eight
        // steps, and a sum that lands a hair under 0.4 must not add a ninth.
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            runtime.Step(dt);
    }
};

}  // namespace

// Each case asks the question, answers no and clears its session, so the next one starts without a
// ride. The warnings about unfinished riders belong to offline races: the same races online get
// the bare question.
TEST_F(EndingRide, TheQuitQuestionWarnsWhatQuittingCosts) {
    const std::string question = "Are you sure you want to quit?";
    const std::string unfinished =
        " Any unfinished riders will have their time taken from their current gaps on the road.";
    struct Case {
        const char* name;
        // Kept as a function and run inside the loop, because a session built while the table is
        // filled in would be overwritten by the next one.
        std::function<void()> start;
        std::string expected;
    } cases[] = {
        {"time trial with 5 to start",
         [&] { Race(Kelm::Discipline::TimeTrial, 8, 0)->ridersStartedRamp = 3; },
         question + " There are still 5 rider(s) waiting to start the TT. Quitting will mean "
                    "you'll have to start again."},
        {"online time trial with riders to start",
         [&] { Race(Kelm::Discipline::TimeTrial, 8, 0, true)->ridersStartedRamp = 3; }, question},
        {"road race, every rider has a result", [&] { Race(Kelm::Discipline::Road, 3, 3); },
         question},
        {"road race, riders still on the road", [&] { Race(Kelm::Discipline::Road, 3, 1); },
         question + unfinished},
        {"online road race, riders still on the road",
         [&] { Race(Kelm::Discipline::Road, 3, 1, true); }, question},
        {"training ride", [&] { Training(); }, question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        // Paused first, so the checks below show that asking to quit lifts the pause and brings
        // the time scale back to 1.
        world->Pause();
        world->QuitToMainMenu();
        EXPECT_FALSE(world->Paused);
        EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
        EXPECT_EQ(Question(), c.expected);
        // The frames after the refusal give an unload that starts late the chance to show itself.
        ui->DenyChoice();
        runtime.RunFrames(2);
        EXPECT_FALSE(world->Unloading());
        world->DestroySession();
    }
    // No ride: nothing is asked.
    const std::string before = Question();
    world->QuitToMainMenu();
    EXPECT_EQ(Question(), before);
}

// With no result there is nothing for a podium to show, so confirming goes straight to the unload.
// The test fills the world with a rider, a route and a scene, then checks that each is gone and
// that only the menu's scenes remain.
TEST_F(EndingRide, QuittingBeforeAnyResultLeavesAtOnceAndSaysTheRaceCanBeRestarted) {
    auto racing = Race(Kelm::Discipline::Road, 2, 0);
    Engine::Handle<Player> rider = AddRiderObject("r1");
    racing->players = {rider};
    // Gives the spline store something to lose, otherwise the check that it is empty afterwards
    // would prove nothing.
    world->splineStore["road"] =
        SplineMaker::CollateIntoSpline({Engine::Vector3(0, 0, 0), Engine::Vector3(0, 0, 100)});
    // A world scene of the ride, with its terrain.
    auto load = runtime.Scenes().LoadSceneAsync("RidersParadise");
    ASSERT_TRUE(RunFramesUntil(runtime, [&] { return load->isDone; }));
    // The ride's scene is made the active one, so the unload also has to hand that role back to
    // the start menu.
    runtime.Scenes().SetActiveScene("RidersParadise");

    world->QuitToMainMenu();
    // QuitToMainMenu only asks. The quit happens within this call, which is why the world is
    // already unloading before another frame is stepped.
    ui->ConfirmChoice();
    EXPECT_TRUE(world->Unloading()) << "no podium without results";
    EXPECT_TRUE(racing->Completed) << "the worker is stopped";
    // Tests only how the text begins; what follows is free to vary.
    EXPECT_EQ(Loading().rfind("Leaving ", 0), 0u) << Loading();
    ASSERT_TRUE(LeaveUntilDone());
    runtime.RunFrames(3);
    EXPECT_FALSE(world->PodiumActive);
    EXPECT_FALSE(world->Session());
    // The session is let go, yet the snapshot still yields the finished ride for whoever asks
    // after the world has been left.
    EXPECT_EQ(world->SessionSnapshot(), racing);
    EXPECT_TRUE(world->splineStore.empty());
    EXPECT_TRUE(runtime.FindObjectsOfType<Player>(true).empty());
    std::set<std::string> loaded;
    // Compared as a set of names, so the order in which scenes were loaded does not matter.
    for (const Engine::SceneInfo& scene : runtime.Scenes().LoadedScenes()) {
        if (!scene.persistent)  // the engine's own scene of kept objects
            loaded.insert(scene.name);
    }
    EXPECT_EQ(loaded, (std::set<std::string>{"Game", "StartMenu"}));
    EXPECT_EQ(runtime.Scenes().ActiveScene()->name, "StartMenu");
    EXPECT_EQ(Notice(), World::RaceNotFinishedNotice);
    EXPECT_TRUE(ui->IsMenuShowing("Notice"));
    GameUI* start = Kelm::UIService::StartUI();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Dashboard");
}

// Two paths lead to the callback: the start menu being shown again and the end of the unload.
// Whichever comes first runs it and clears it. Here the menu is first, and both the finished
// unload and a second showing of the menu leave the count at 1.
TEST_F(EndingRide, TheReturnCallbackRunsOnceThoughBothTheStartMenuAndTheUnloadRunIt) {
    Training();
    int returned = 0;
    world->QuitGame([&] { ++returned; });
    ASSERT_TRUE(world->Unloading());
    UIStart* start = UIStart::Instance();
    ASSERT_NE(start, nullptr);
    start->ShowOriginMenu();  // the start interface is back first
    EXPECT_EQ(returned, 1);
    ASSERT_TRUE(LeaveUntilDone());
    runtime.RunFrames(3);
    EXPECT_EQ(returned, 1);
    start->ShowOriginMenu();
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(world->onReturnedToStartMenu);
}

// Follows the clock from the confirmed quit. The riders are still there after 0.4 s and gone by
// 0.6 s; the podium is not up at 5.4 s and is up by 5.6 s. Each moment is bracketed by two checks,
// so a change to these delays moves it out of its bracket.
TEST_F(EndingRide, APodiumWithoutItsCharacterShowsEmptyStepsUntilItsQuit) {
    // One result is enough for a podium, even though the second rider has not finished.
    auto racing = Race(Kelm::Discipline::Road, 2, 1);
    racing->players = {AddRiderObject("r1"), AddRiderObject("r2")};
    auto official = runtime.CreateObject("PodiumOfficial");
    official->AddComponent<Podium>();  // no podium character: its steps stay empty

    world->QuitToMainMenu();
    ui->ConfirmChoice();
    EXPECT_FALSE(world->Unloading());
    EXPECT_EQ(Loading(), "Loading Podium");
    EXPECT_TRUE(racing->Completed) << "finishing stops the worker";
    Ride(0.4f);
    EXPECT_EQ(runtime.FindObjectsOfType<Player>(true).size(), 2u);
    Ride(0.2f);
    EXPECT_TRUE(runtime.FindObjectsOfType<Player>(true).empty());
    EXPECT_TRUE(racing->players.empty());
    Ride(4.8f);  // 5.4 s
    EXPECT_FALSE(world->PodiumActive);
    EXPECT_FALSE(world->Unloading());
    Ride(0.2f);  // 5.6 s
    EXPECT_TRUE(world->PodiumActive);
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "Podium");
    EXPECT_FALSE(world->Unloading()) << "the podium stays until its quit";
    // Nothing but this tap ends the podium; the unload starts from here.
    world->QuitSessionTap();
    ASSERT_TRUE(LeaveUntilDone());
    EXPECT_FALSE(world->PodiumActive);
    EXPECT_FALSE(world->Session());
}

// The same race as in the test before but with no Podium object in the world. The wait is the
// same, then the podium screen and the unload come together between 5.4 and 5.6 s, with no tap
// needed.
TEST_F(EndingRide, AWorldWithoutAPodiumShowsThePodiumScreenAndLeavesAtOnce) {
    auto racing = Race(Kelm::Discipline::Road, 2, 1);
    racing->players = {AddRiderObject("r1"), AddRiderObject("r2")};
    world->QuitToMainMenu();
    ui->ConfirmChoice();
    Ride(5.4f);
    EXPECT_FALSE(world->Unloading());
    Ride(0.2f);
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "Podium");
    EXPECT_TRUE(world->Unloading()) << "a podium that cannot be set up is left at once";
    ASSERT_TRUE(LeaveUntilDone());
    EXPECT_FALSE(world->Session());
}

// Three ways out of an online ride: at once when the connection is down, as soon as the statistics
// arrive, or at the timeout when they do not. Each must disconnect exactly once, whatever is
// repeated or late.
TEST_F(EndingRide, AnOnlineQuitWaitsForTheServersStatisticsButNotForEver) {
    struct Case {
        const char* name;
        bool connected;
        float statsAfter;  // < 0: never
        // Seconds from the quit to the unload. The measured wait may be up to 0.2 s shorter or 0.1
        // s longer, which covers the 0.05 s steps: statistics fired at about 2 s are seen to work
        // near 2.05 s, within 1.9 to 2.2.
        float leftBy;
    } cases[] = {
        {"connection down", false, -1, 0},
        {"statistics after 2 s", true, 2, 2.1f},
        {"no statistics", true, -1, World::QuitStatsTimeoutSeconds + 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto link = std::make_shared<TestLink>();
        link->connected = c.connected;
        world->onlineLink = link;
        Training(nullptr, true);
        // Created before the quit so that it catches everything logged while leaving.
        Engine::LogCapture log;
        world->QuitSession();
        world->QuitSession();  // a second quit while waiting sends nothing more
        EXPECT_EQ(link->quits, c.connected ? 1 : 0);
        float waited = 0;
        // The 20 s bound makes a quit that never leaves fail the check below instead of hanging
        // the test.
        while (!world->Unloading() && waited < 20) {
            // The listener may be missing, since with the connection down there are no statistics
            // to wait for.
            if (c.statsAfter >= 0 && waited >= c.statsAfter && link->quitStats) {
                link->quitStats();
                link->quitStats();  // a repeated event leaves once
            }
            runtime.Step(0.05f);
            waited += 0.05f;
        }
        EXPECT_TRUE(world->Unloading());
        EXPECT_LE(waited, c.leftBy + 0.1f);
        EXPECT_GE(waited, c.leftBy - 0.2f);
        EXPECT_EQ(link->disconnects, 1);
        ASSERT_TRUE(LeaveUntilDone());
        // Statistics that come late change nothing.
        if (link->quitStats)
            link->quitStats();
        runtime.RunFrames(3);
        EXPECT_FALSE(world->Session());
        EXPECT_EQ(link->disconnects, 1);
        // The pages after an online ride follow it; without the server's statistics they
        // close at once to the dashboard.
        EXPECT_FALSE(log.Contains("GameUI no such menu 'MultiplayerAchieve'"));
        // Reached in all three cases, as even the case with statistics passes no content along
        // with them.
        EXPECT_TRUE(UIStart::Instance()->UI()->IsMenuShowing("Dashboard"));
    }
}

// Quitting with a return callback replaces the pages that follow an online ride: the callback runs
// once and the achievements page is not even attempted, so its name must be absent from the log
// altogether.
TEST_F(EndingRide, AServerOrderedQuitRunsTheServersReturn) {
    auto link = std::make_shared<TestLink>();
    link->connected = false;
    world->onlineLink = link;
    Training(nullptr, true);
    Engine::LogCapture log;
    int returned = 0;
    world->QuitGame([&] { ++returned; });
    ASSERT_TRUE(LeaveUntilDone());
    runtime.RunFrames(3);
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(log.Contains("MultiplayerAchieve"));
}

// Two conditions gate the message: the time ridden must exceed the workout's length and the rider
// must have rolled out. The first holds from the start here, 100 s against 60 s, so flipping the
// second shows that it alone was holding the question back.
TEST_F(EndingRide, TheWorkoutIsDeclaredCompleteOnceWhenTheRiderHasRiddenItThrough) {
    auto workout = std::make_shared<Kelm::Workout>(std::vector<Kelm::WorkoutBlock>(1));
    workout->blocks[0].duration = 60;
    auto training = Training(workout);
    Engine::Handle<Player> own = AddRiderObject("own");
    // Switched off, leaving the offset set below to put the rider past the end of the workout.
    own->riderController->SetEnabled(false);
    training->players = {own};
    training->myPlayer = own;
    UIIngameWorkoutList* list = UIIngameWorkoutList::Instance();
    ASSERT_NE(list, nullptr);
    list->ShowWorkoutList(true);
    // The compliance shown comes from the list's entries. With a single started block of 0.876 the
    // figure is 87%, since the fraction of a percent is cut off and not rounded up to 88.
    Kelm::WorkoutBlock scored;
    scored.started = true;
    scored.complianceDelta = 0.876f;
    list->entries.push_back({{}, scored});
    own->riderController->TimeElapsedOffset = 100;  // well past the workout's length

    const std::string before = Question();
    runtime.RunFrames(3);
    // The old text must still stand, as a question would have replaced it.
    EXPECT_EQ(Question(), before) << "not before the rider has started riding";
    EXPECT_FALSE(training->workoutComplete);

    own->riderAI->rolledOut = true;
    runtime.Step();
    EXPECT_EQ(Question(),
              "You completed the workout!\n Compliance: 87%\nWould you like to quit now?");
    EXPECT_TRUE(training->workoutComplete);
    ui->DenyChoice();
    // Long enough for a question repeated on every frame to reappear after the refusal, yet well
    // inside the 10 s for which the list stays.
    Ride(1.0f);
    EXPECT_FALSE(ui->IsMenuShowing("Confirm")) << "asked once";
    EXPECT_TRUE(list->Showing());
    // Brings the time since the message to about 10.5 s, just past the 10 s.
    Ride(9.5f);
    EXPECT_FALSE(list->Showing()) << "the list goes 10 s after";
    EXPECT_FALSE(ui->IsMenuShowing("Confirm"));
}

// Each refusal case meets the conditions checked before its own as far as it needs to, so the
// notice names the one it breaks. The last case breaks none and opens the skipper.
TEST_F(EndingRide, RouteSkippingIsOfferedOnlyInARoadRaceOverFiveKilometresNotYetWon) {
    // Route splines of 4800 m and of a little over 5000 m.
    auto spline = [](float meters) {
        // Splines are measured in world units, so metres are divided by the world's factor.
        return SplineMaker::CollateIntoSpline(
            {Engine::Vector3(0, 0, 0), Engine::Vector3(0, 0, meters / World::WorldMeterFactor)});
    };
    Engine::Handle<GameSpline> shortRoute = spline(4800), longRoute = spline(5001);
    // 4800 m come to 3200 units, a factor of 1.5. This guards the cases below: if the factor were
    // applied wrongly, the short route could slip over the limit or the long one under it.
    ASSERT_NEAR(shortRoute->GetSpline().Length(), 3200, 1);
    struct Case {
        const char* name;
        std::function<void()> start;
        std::string notice;  // empty: the skipper opens
    } cases[] = {
        {"training", [&] { Training()->spline = longRoute; },
         "Route skipping is only available for races"},
        {"time trial", [&] { Race(Kelm::Discipline::TimeTrial, 2, 0)->spline = longRoute; },
         "Route skipping is only available for road races"},
        {"4800 m", [&] { Race(Kelm::Discipline::Road, 2, 0)->spline = shortRoute; },
         "Route skipping is only available for races over 5km in length"},
        {"riders in the neutral start",
         [&] {
             auto racing = Race(Kelm::Discipline::Road, 2, 0);
             racing->spline = longRoute;
             // A new rider has not rolled out, which is what counts as being in the neutral start.
             racing->players = {AddRiderObject("a")};
         },
         "All riders must be past the neutral start before route skipping can be used"},
        {"won",
         [&] {
             // The one result is what makes the race won; the list of players is empty, so no
             // rider can be held in the neutral start.
             auto racing = Race(Kelm::Discipline::Road, 2, 1);
             racing->spline = longRoute;
             racing->SetBunches({std::make_shared<Kelm::Bunch>()});
         },
         "Route skipping is only available for races that haven't been won yet"},
        {"5000 m, rolled out, not won",
         [&] {
             auto racing = Race(Kelm::Discipline::Road, 2, 0);
             racing->spline = longRoute;
             Engine::Handle<Player> rider = AddRiderObject("b");
             // Takes the rider out of the neutral start, the difference from the refused case
             // above.
             rider->riderAI->rolledOut = true;
             racing->players = {rider};
             racing->SetBunches({std::make_shared<Kelm::Bunch>()});
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->HideAllMenusImmediate();
        // A marker text, so that a notice left over from the previous case cannot pass for this
        // one's, and an unchanged marker proves that none was given.
        ui->NoticeImmediate("-");
        c.start();
        world->ShowSkipperMenu();
        if (c.notice.empty()) {
            EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "Skipper");
            EXPECT_EQ(Notice(), "-");
        } else {
            EXPECT_EQ(Notice(), c.notice);
            EXPECT_NE(ui->GetCurrentPrimaryMenu(), "Skipper");
        }
        world->DestroySession();
    }
}

// The role counts only when the player rides in the race. A session without an own rider is led
// from the team car and may command, provided there is more than one rider.
TEST_F(EndingRide, CommandsAreForRoadCaptainsAndSportsDirectorsWithSomebodyToCommand) {
    auto me = std::make_shared<Kelm::Rider>();
    me->role = Kelm::TeamRole::Domestique;
    struct Case {
        const char* name;
        std::function<void()> start;
        std::string notice;  // empty: the commands menu opens
    } cases[] = {
        {"a domestique",
         [&] {
             auto racing = Race(Kelm::Discipline::Road, 2, 0);
             racing->rider = me;
             // Two riders, so that it is the role and not an empty road that refuses the commands.
             racing->players = {AddRiderObject("x"), AddRiderObject("y")};
         },
         "Only road captains / sports directors can give commands. You are riding as a "
         "Domestique."},
        {"alone", [&] { Training()->players = {AddRiderObject("z")}; },
         "There is nobody to command"},
        {"the team car",
         [&] {
             // Race leaves the session's own rider unset, and that is what makes this the team
             // car.
             Race(Kelm::Discipline::Road, 2, 0)->players = {AddRiderObject("u"),
                                                            AddRiderObject("v")};
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->HideAllMenusImmediate();
        ui->NoticeImmediate("-");
        c.start();
        world->ShowCommandsMenu();
        if (c.notice.empty())
            EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "Commands");
        else
            EXPECT_EQ(Notice(), c.notice);
        world->DestroySession();
    }
}

// Reversing the route has no call of its own on the link: it travels as the chat text "/r" to
// everybody, which is why it heads the list of messages checked at the end.
TEST_F(EndingRide, ChatAndReversingGoThroughTheGameServerOnline) {
    auto link = std::make_shared<TestLink>();
    world->onlineLink = link;
    Training(nullptr, true);
    world->ReverseRouteTap();
    // Fills the input box and confirms it as a player would. A missing field ends only this helper
    // and not the test, which then also fails on the list of messages.
    auto type = [&](const std::string& text) {
        Engine::Handle<Engine::GameObject> field = runtime.Find("GameUI/Input/Panel/InputField");
        ASSERT_TRUE(field);
        field->GetComponent<Engine::InputField>()->SetTextWithoutNotify(text);
        ui->ConfirmInput();
    };
    world->PromptChatTap();
    EXPECT_EQ(TextAt("GameUI/Input/Panel/Message"), "Enter chat message");
    EXPECT_EQ(TextAt("GameUI/Input/Panel/InputField/Text Area/Placeholder"), "Message...");
    type("hello all");
    // The number given here must come back as the addressee, while the public prompt before it
    // sends 0.
    world->PromptChatDM(42);
    EXPECT_EQ(TextAt("GameUI/Input/Panel/Message"), "Enter private chat message");
    type("hello you");
    EXPECT_EQ(link->chats, (std::vector<std::pair<std::string, std::int32_t>>{
                               {"/r", 0}, {"hello all", 0}, {"hello you", 42}}));
}

// After the unload the ride summary is shown if the ride has an activity; going back from it leads
// on to the menu the ride was set up from, or to the dashboard when none was noted. A race with a
// result but no activity goes directly to the result screen.
TEST_F(EndingRide, AfterTheRideComeTheSummaryThenTheResultOrTheMenuItStartedFrom) {
    UIActivityMenu* summary = UIActivityMenu::Instance();
    ASSERT_NE(summary, nullptr) << "the start screen has its ride summary";
    GameUI* start = Kelm::UIService::StartUI();
    ASSERT_NE(start, nullptr);
    auto result = std::make_shared<Kelm::RaceResult>();
    auto activity = std::make_shared<Kelm::Activity>();
    struct Case {
        const char* name;
        // Returns the session so that the loop can hold on to it while the world lets go of its
        // own references.
        std::function<std::shared_ptr<Kelm::Session>()> start;
        bool summaryFirst;
        std::string menu;
    } cases[] = {
        {"race with a result, no activity",
         [&] {
             auto racing = Race(Kelm::Discipline::Road, 2, 2);
             racing->raceResult = result;
             return racing;
         },
         false, "RaceResult"},
        {"training with an activity",
         [&] {
             auto training = Training();
             training->activity = activity;
             return training;
         },
         true, "Dashboard"},
        {"training set up on the training screen",
         [&] {
             auto training = Training();
             training->activity = activity;
             training->fromMenu = "Training";
             return training;
         },
         true, "Training"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the start interface to a page that no case expects, so the menu found afterwards
        // must have been opened by leaving the ride.
        start->ShowMenuImmediate("Splash");
        std::shared_ptr<Kelm::Session> left = c.start();
        // Leaves directly, without the question and the podium that QuitToMainMenu would bring in
        // for a race with results.
        world->QuitSession();
        ASSERT_TRUE(LeaveUntilDone());
        runtime.RunFrames(2);
        if (c.summaryFirst) {
            EXPECT_EQ(summary->activity, activity);
            EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Activity") << "the summary comes first";
            // Leaving the summary is what opens the next page, so the final check depends on this
            // tap.
            summary->GoBackTap();
        }
        EXPECT_EQ(start->GetCurrentPrimaryMenu(), c.menu);
    }
    // Read after all the cases: the screen still holds the result handed over by the first, and
    // the training rides since have not replaced it.
    auto* screen = runtime.Find("UIStart/RaceResult")->GetComponent<UIRaceResultMenu>().Get();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->raceResult, result);
    EXPECT_EQ(screen->resultsMode, Kelm::ResultsMode::Result);
    EXPECT_EQ(screen->fromMenu, "CampaignRaceAchieved");
}

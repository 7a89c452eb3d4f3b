// The in-race screens in the booted game: the heads-up screen's pause and fast-forward on the
// frame loop, the team commands given in a career race and carried out by the rider AI, the
// screen widgets that follow world objects, and the small panels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BootedRaceFixture.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/FastForward.h"
#include "Scripts/UI/Ingame/UICommandsMenu.h"
#include "Scripts/UI/Ingame/UIDifficultyMenu.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Ingame/UIIngameWorkoutList.h"
#include "Scripts/UI/Ingame/UISkipperMenu.h"
#include "Scripts/UI/Ingame/UIWidgets.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"

namespace {

// Ends in a slash so that a button's name can be appended directly.
constexpr const char* DrawerButtons = "GameUI/Ingame/Commands/SlidingPanel/Career/";

// Boots the game through the base fixture, then opens the in-race menu with a harness for clicks
// and label texts. The tests start with no session of their own; those that need one start it or
// put it into the world by hand.
class InRaceScreen : public BootedRaceFixture {
protected:
    std::unique_ptr<Engine::UITestHarness> ui;

    void SetUp() override {
        BootedRaceFixture::SetUp();
        // The base set-up has to come first, as the lines here use the runtime and the GameUI
        // instance it leaves behind.
        ui = std::make_unique<Engine::UITestHarness>(runtime);
        GameUI::Instance()->ShowMenuImmediate(UIIngameMenu::MenuName);
        runtime.Step();
    }

    void TearDown() override {
        // A test may stop at a failed assertion while the world is paused, so the pause is lifted
        // before the base class takes the game down.
        world->Unpause();
        BootedRaceFixture::TearDown();
    }

    // Drawn frames of `wall` seconds each for `seconds` of wall time, as the program's loop
    // runs them: several simulated frames per drawn frame when fast-forwarding.
    void Wall(float seconds, float wall = 0.05f) {
        // Adding 0.5 rounds to the nearest count, as a float division that lands just under a
        // whole number would otherwise lose a frame. Wall(2) draws 40 frames and Wall(0.2f) draws
        // 4.
        for (int i = 0; i < static_cast<int>(seconds / wall + 0.5f); ++i)
            runtime.Advance(wall);
    }

    Engine::Button& ForwardButton() {
        return ui->Get<Engine::Button>(std::string(DrawerButtons) + "ButtonForward");
    }
    // Press and release are sent as separate pointer events, so that a test can let wall time pass
    // in between and hold the button down.
    void PressForward() {
        Engine::PointerEventData press;
        ForwardButton().OnPointerDown(press);
    }
    void ReleaseForward() {
        Engine::PointerEventData release;
        ForwardButton().OnPointerUp(release);
    }
};

// --- Pause and fast-forward ---

// The forward button's hold time to the time scale, on a clock given by hand.
TEST(FastForwardScale, FollowsTheHoldTimeAndEndsOnReleaseOrAfterATap) {
    struct Step {
        double at;          // unscaled seconds
        const char* event;  // "press", "release", "tap", "pause" or "" (a frame only)
        float scale;        // the engine's scale after the frame; 0 while paused
    };
    // A hold asks for twice the seconds held, kept between 2 and 20: 0.5 s gives 2, 5 s gives 10
    // and 30 s gives 20. Letting go before 2 s leaves 2x running until 2 s after the press, while
    // letting go later drops to 1x at once.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"held: 2x in the first second, then 2x per held second",
         {{0, "press", 2}, {0.5, "", 2}, {2, "", 4}, {5, "", 10}, {9, "", 18}}},
        {"held past 10 s: at most 20x", {{0, "press", 2}, {10, "", 20}, {30, "", 20}}},
        {"released after 5 s: 1x at once", {{0, "press", 2}, {5, "", 10}, {5, "release", 1}}},
        {"a tap: 2x until 2 s after the press",
         {{0, "press", 2}, {0.2, "release", 2}, {1.9, "", 2}, {2.0, "", 1}}},
        {"a second tap does not extend a tapped period",
         {{0, "tap", 2}, {0.1, "release", 2}, {1.5, "tap", 2}, {2.1, "", 1}}},
        {"a press always starts a new hold", {{0, "tap", 2}, {1, "press", 2}, {3, "", 4}}},
        {"a pause wins over a held button",
         {{0, "press", 2}, {4, "", 8}, {4, "pause", 0}, {6, "", 0}}},
        {"a scale set elsewhere is left alone", {{0, "elsewhere", 3}, {5, "", 3}}},
        {"after its own forward, a scale set elsewhere is left alone",
         {{0, "press", 2}, {1, "release", 2}, {2.5, "", 1}, {3, "elsewhere", 3}, {4, "", 3}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FastForward forward;
        // Stands in for the engine's time scale and is carried from step to step, so a row's
        // result depends on the steps before it.
        float engine = 1;
        bool paused = false;
        for (const Step& step : test.steps) {
            SCOPED_TRACE(step.at);
            // The unscaled clock of a running game is well past 0, which means "no hold".
            const double at = 100 + step.at;
            // A string, because comparing two char pointers with == would compare addresses and
            // not the text.
            const std::string event = step.event;
            if (event == "press")
                forward.Press(at);
            else if (event == "release")
                forward.Release();
            else if (event == "tap")
                forward.Tap(at);
            else if (event == "elsewhere")
                engine = 3;  // a tool rides faster by itself
            else if (event == "pause") {
                // A pause does three things together: it raises the flag, sets the scale to 0 and
                // cancels the hold. In the pause row the scale is 8 after 4 s, then 0, and it is
                // still 0 at 6 s although no release was sent.
                paused = true;
                engine = 0;
                forward.Cancel();
            }
            // An empty result means that the forward has no scale to set, and the engine keeps the
            // one it has. This is how the 3 set elsewhere survives the later frames.
            if (std::optional<float> scale = forward.Step(at, engine, paused))
                engine = *scale;
            EXPECT_NEAR(engine, step.scale, 1e-4f);
        }
    }
}

TEST_F(InRaceScreen, FastForwardMovesTheSimulatedClockAndPauseStopsIt) {
    // Held 2 s: between 4x and 6x over the next wall second.
    PressForward();
    Wall(2);
    // The scale grows by 2 per second held, so one drawn frame of 0.05 s moves it by 0.1. The
    // tolerance leaves room for a single frame of difference.
    EXPECT_NEAR(Engine::Time::TimeScale(), 4.0f, 0.15f);
    double before = Engine::Time::TimeSinceStart();
    Wall(1);
    // The scale climbs from 4 to 6 during this second, so the simulated time gained lies between
    // those two figures, with 0.2 to spare on either side.
    EXPECT_GT(Engine::Time::TimeSinceStart() - before, 3.8);
    EXPECT_LT(Engine::Time::TimeSinceStart() - before, 6.2);

    // A pause while the button is still held wins: the clock stands still.
    ASSERT_TRUE(ui->Click(std::string(DrawerButtons) + "ButtonPauseResume"));
    EXPECT_TRUE(world->Paused);
    before = Engine::Time::TimeSinceStart();
    Wall(1);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    // Compared exactly, since a scale of 0 must add no simulated time at all, however many frames
    // are drawn.
    EXPECT_EQ(Engine::Time::TimeSinceStart(), before);
    EXPECT_TRUE(ui->IsShown(std::string(DrawerButtons) + "ButtonPauseResume/IconPlay"));

    // Resumed and released: real time again.
    ReleaseForward();
    // The button was let go during the pause, so no hold is left to pick up and the ride goes on
    // at 1x.
    ASSERT_TRUE(ui->Click(std::string(DrawerButtons) + "ButtonPauseResume"));
    EXPECT_FALSE(world->Paused);
    before = Engine::Time::TimeSinceStart();
    Wall(1);
    EXPECT_NEAR(Engine::Time::TimeSinceStart() - before, 1.0, 0.05);
    EXPECT_TRUE(ui->IsShown(std::string(DrawerButtons) + "ButtonPauseResume/IconPause"));
}

// The pause button shows one glyph, play while the race stands still and pause while it
// runs, whether the button, the world itself (World::Pause, as the team commands screen does)
// or a tap after a pause from code changed it.
TEST_F(InRaceScreen, ThePauseButtonShowsOneGlyphHoweverThePauseCame) {
    const std::string button = std::string(DrawerButtons) + "ButtonPauseResume";
    // Each step starts from the state the last one left. Pausing from code and then tapping must
    // resume the ride, which a button that kept its own on/off state would get wrong.
    struct Step {
        const char* how;  // "tap" the button, or "pause" / "unpause" the world from code
        bool paused;
    } steps[] = {{"pause", true}, {"unpause", false}, {"tap", true}, {"tap", false},
                 {"pause", true}, {"tap", false},     {"tap", true}, {"unpause", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.how) + (step.paused ? " to paused" : " to running"));
        const std::string how = step.how;
        if (how == "tap")
            ASSERT_TRUE(ui->Click(button));
        else if (how == "pause")
            world->Pause();
        else
            world->Unpause();
        // Four drawn frames, in which the button can catch up with a pause it did not cause
        // itself.
        Wall(0.2f);
        EXPECT_EQ(world->Paused, step.paused);
        // The glyph is checked as well as the icon around it, since an icon can be shown while the
        // child that draws the sign is hidden.
        EXPECT_EQ(ui->IsShown(button + "/IconPlay/Glyph"), step.paused);
        EXPECT_EQ(ui->IsShown(button + "/IconPause/Glyph"), !step.paused);
        EXPECT_EQ(ui->IsShown(button + "/IconPlay"), step.paused);
        EXPECT_EQ(ui->IsShown(button + "/IconPause"), !step.paused);
    }
}

// --- Team commands ---

TEST_F(InRaceScreen, TeamCommandsReachTheRiderAIAndChangeWhatItDoes) {
    std::shared_ptr<Kelm::Race> race = store->races.Get("RidersParadise-Classic");
    ASSERT_TRUE(race);
    // The player follows as the team car, so both career riders take commands.
    auto session = world->StartRacing(race, nullptr, entrants, 36000, Kelm::Weather::Clear, 0, 0, 1,
                                      0, 100 / World::WorldMeterFactor);
    ASSERT_TRUE(session);
    // Loading runs over many frames, so the test steps the runtime until the session and the scene
    // are both ready. The limit of 5000 frames turns a load that never ends into a failure.
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded && !world->SceneLoading; }, 5000));
    world->RollOut();
    // The commands below are meant for riders who are already on the road, so the test waits for
    // the whole field to roll out.
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->AllRidersRolledOut(); }, 5000));
    runtime.RunFrames(30);

    // Skipping and reversing: a race has the skipper, not the reverse button.
    EXPECT_TRUE(ui->IsShown(std::string(DrawerButtons) + "ButtonSkip"));
    EXPECT_FALSE(ui->IsShown(std::string(DrawerButtons) + "ButtonReverse"));
    EXPECT_EQ(ui->TextOf("GameUI/Ingame/Race/Title"), session->Name());
    EXPECT_FALSE(UIIngameWorkoutList::Instance()->Showing()) << "no workout in a race";

    ASSERT_TRUE(ui->Click(std::string(DrawerButtons) + "ButtonCommands"));
    runtime.Step();
    ASSERT_TRUE(GameUI::Instance()->IsMenuShowing(UICommandsMenu::MenuName));
    EXPECT_TRUE(world->Paused) << "the menu pauses the ride";
    UICommandsMenu& menu = *UICommandsMenu::Instance();
    // Only the career team's riders, none of the rival team.
    ASSERT_EQ(menu.playerToggles.size(), 2u);
    for (const auto& [player, toggle] : menu.playerToggles)
        EXPECT_EQ(player->team->id, "career");

    // A command with nobody selected is refused.
    for (const auto& [player, toggle] : menu.playerToggles)
        toggle->SetIsOn(false);
    // These pointers are used after the menu has closed: the pace command is given when the menu
    // is open for the second time. The commands therefore have to outlive a single showing.
    const Commandable* attack = nullptr;
    const Commandable* pace = nullptr;
    for (const Commandable* entry : menu.ListedCommands()) {
        if (entry->command == RiderAICommand::Attack10)
            attack = entry;
        if (entry->command == RiderAICommand::SetPaceFront)
            pace = entry;
    }
    ASSERT_TRUE(attack && pace);
    // A refusal shows in two ways: the notice appears and the menu stays open, whereas an accepted
    // command closes it.
    menu.ChooseCommand(*attack);
    EXPECT_EQ(ui->TextOf("GameUI/Notice/Panel/Message"), UICommandsMenu::NoRiderSelected);
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing(UICommandsMenu::MenuName));

    // The first rider attacks: a tap on its toggle and on the command's row.
    const Engine::Handle<Player> attacker = menu.playerToggles[0].first;
    // The riders are kept by handle and not by position, so that the second round can find the
    // pacer among the toggles after the menu has been opened again.
    const Engine::Handle<Player> pacer = menu.playerToggles[1].first;
    menu.playerToggles[0].second->SetIsOn(true);
    Engine::GameObject* attackRow = nullptr;
    const Engine::Transform& rows = *menu.commandsList->container->transform;
    // The row is found by the text of its Name child, as the list gives no other link here from a
    // command to its row.
    for (int i = 0; i < rows.ChildCount(); ++i) {
        Engine::GameObject& row = *rows.GetChild(i)->gameObject;
        if (row.transform.Find("Name")->gameObject->GetComponent<Engine::Text>()->text ==
            attack->name)
            attackRow = &row;
    }
    ASSERT_NE(attackRow, nullptr);
    // Pressing the row covers the way from the list's button to the command, which the direct
    // calls of ChooseCommand in this test pass by.
    ASSERT_TRUE(attackRow->GetComponent<Engine::Button>()->Press());
    runtime.Step();
    EXPECT_FALSE(world->Paused) << "closing resumes the ride the menu paused";
    // The command is carried out by the AI while the ride runs, so it gets a few frames before its
    // state is read.
    runtime.RunFrames(3);
    EXPECT_TRUE(attacker->riderAI->Attacking);
    EXPECT_GE(attacker->riderAI->engine->zoneTo.load(), RiderAI::ATTACK_ZONE);
    // The pacer's toggle was switched off, so the attack must not reach him.
    EXPECT_FALSE(pacer->riderAI->Attacking);

    // The second rider sets the pace at the front: it rides harder until it is there.
    ui->Click(std::string(DrawerButtons) + "ButtonCommands");
    runtime.Step();
    ASSERT_EQ(menu.playerToggles.size(), 2u);
    for (const auto& [player, toggle] : menu.playerToggles)
        toggle->SetIsOn(player == pacer);
    // Read while the open menu holds the ride, so nothing but the command comes between this
    // figure and the one compared with it.
    const float zoneBefore = pacer->riderAI->engine->zoneTo.load();
    // The capture has to exist before the command is given, because one of the two accepted
    // outcomes is a log line.
    Engine::LogCapture log;
    menu.ChooseCommand(*pace);
    runtime.RunFrames(3);
    // Where the pacer rides by now is not fixed. If he is already at the front he has no cause to
    // ride harder, and the message is accepted in place of a higher zone.
    EXPECT_TRUE(pacer->riderAI->engine->zoneTo.load() > zoneBefore ||
                log.Contains("Player is already at the front"));
    runtime.RunFrames(30);
    EXPECT_FALSE(GameUI::Instance()->IsMenuShowing(UICommandsMenu::MenuName));
}

// --- Screen widgets ---

TEST_F(InRaceScreen, WidgetsFollowTheirTargetsThroughTheActiveCamera) {
    CameraManager& cameras = *CameraManager::Instance();
    auto eye = runtime.CreateObject("TestEye")->AddComponent<Engine::Camera>();
    // With the camera at the origin and unturned, a positive z lies ahead of it and a negative z
    // behind.
    eye->transform->SetPositionAndRotation({0, 0, 0}, Engine::Quaternion::identity);
    cameras.SetActiveCamera(eye);
    UIWidgets& widgets = *UIWidgets::Instance();
    auto widgetTemplate = runtime.CreateObject("WidgetTemplate");
    Engine::RectTransform::Ensure(*widgetTemplate).sizeDelta = {100, 30};

    auto near = runtime.CreateObject("Near");
    auto far = runtime.CreateObject("Far");
    Engine::Handle<Engine::GameObject> nearTag =
        widgets.AddWidget(*widgetTemplate, "NearTag", near);
    Engine::Handle<Engine::GameObject> farTag = widgets.AddWidget(*widgetTemplate, "FarTag", far);
    const Engine::RectTransform& panel = *widgets.GetComponent<Engine::RectTransform>();
    const float w = panel.Width(), h = panel.Height();

    struct Case {
        const char* name;
        Engine::Vector3 at;
        bool shown;
    };
    const Case cases[] = {
        {"straight ahead: the centre", {0, 0, 20}, true},
        {"ahead and up", {3, 4, 20}, true},
        {"behind the camera", {0, 0, -20}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        far->transform.SetPosition(test.at);
        near->transform.SetPosition({0, 0, 5});
        runtime.Step();
        const Engine::Vector3 v = eye->WorldToViewportPoint(test.at);
        const Engine::Vector2 placed =
            farTag->GetComponent<Engine::RectTransform>()->anchoredPosition;
        // Viewport coordinates run from 0 to 1, while the widget is placed from the panel's
        // centre. A point at 0.5 lands on 0, and one at 0 lands half a width to the left.
        EXPECT_NEAR(placed.x, v.x * w - w / 2, 0.5f);
        EXPECT_NEAR(placed.y, v.y * h - h / 2, 0.5f);
        // A widget behind the camera is made invisible through its alpha and not taken away, so
        // its position is still checked in that case.
        EXPECT_EQ(farTag->GetComponent<Engine::CanvasGroup>()->alpha, test.shown ? 1.0f : 0.0f);
    }
    // A point at viewport x = 1.4, outside the view, still shows.
    const Engine::Vector3 aside = eye->ViewportPointToRay({1.4f, 0.5f}).GetPoint(20);
    far->transform.SetPosition(aside);
    runtime.Step();
    EXPECT_EQ(farTag->GetComponent<Engine::CanvasGroup>()->alpha, 1.0f);
    // Back to 20, so that the far target really is farther off than the near one, which stands at
    // 5.
    far->transform.SetPosition({0, 0, 20});

    // Nearer widgets are drawn last, over the farther ones.
    runtime.Step();
    // Later siblings are drawn over earlier ones, so the tag at distance 20 needs a lower index
    // than the tag at 5.
    EXPECT_LT(farTag->transform.GetSiblingIndex(), nearTag->transform.GetSiblingIndex());
    // Now 40 against 20: the same two tags have to swap places, which shows that the order follows
    // the distance and not the order they were added in.
    near->transform.SetPosition({0, 0, 40});
    runtime.Step();
    EXPECT_GT(farTag->transform.GetSiblingIndex(), nearTag->transform.GetSiblingIndex());

    // The target moves on: the widget moves with it, frame by frame.
    far->transform.SetPosition({2, 1, 20});
    runtime.Step();
    const Engine::Vector3 v = eye->WorldToViewportPoint({2, 1, 20});
    EXPECT_NEAR(farTag->GetComponent<Engine::RectTransform>()->anchoredPosition.x, v.x * w - w / 2,
                0.5f);

    // A destroyed target takes its widget with it; a name nobody has is logged.
    runtime.Destroy(*far);
    runtime.RunFrames(2);
    // A handle reads as false once its object is gone, which shows the tag's removal although
    // nobody called RemoveWidget for it.
    EXPECT_FALSE(farTag);
    EXPECT_TRUE(nearTag);
    Engine::LogCapture log;
    widgets.RemoveWidget("Nobody");
    EXPECT_TRUE(log.Contains("Nobody does not exist"));
    widgets.RemoveWidget("NearTag");
    runtime.Step();
    EXPECT_FALSE(nearTag);
}

// --- Workout progress ---

TEST(WorkoutAccuracy, PowerCountsFiveTimesAsMuchAsCadenceAndNeitherAboveItsTarget) {
    struct Case {
        const char* name;
        // Both shares are capped at 1 and weighted 1 to 0.2, then divided by 1.2. Half the power
        // at full cadence gives (0.5 + 0.2) / 1.2, about 0.58, and full power without cadence
        // gives about 0.83. A target of 0 watts counts as met, so the division by the target never
        // decides the result.
        float watts, target, cadence, targetCadence, expected;
    } cases[] = {
        {"on target and on cadence", 200, 200, 90, 90, 1.0f},
        {"half the power on cadence", 100, 200, 90, 90, (0.5f + 0.2f) / 1.2f},
        {"above the power, above the cadence", 300, 200, 110, 90, 1.0f},
        {"on power, no cadence", 200, 200, 0, 90, 1.0f / 1.2f},
        {"a block asking no power", 0, 0, 90, 90, 1.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_NEAR(UIIngameWorkoutList::Accuracy(test.watts, test.target, test.cadence,
                                                  test.targetCadence),
                    test.expected, 1e-5f);
    }
}

TEST_F(InRaceScreen, ATrainingRidesWorkoutListFollowsTheBlocksAndScoresThem) {
    std::shared_ptr<Kelm::Map> map = store->maps.Get("RidersParadise");
    ASSERT_TRUE(map);
    auto workout = std::make_shared<Kelm::Workout>(std::vector<Kelm::WorkoutBlock>(2));
    // The two lengths are what the later steps rely on: a jump of 30 s leaves the first block, and
    // the 90 s of the second leave over a minute on its clock.
    workout->blocks[0].duration = 30;
    workout->blocks[0].zone = 2;
    workout->blocks[1].duration = 90;
    workout->blocks[1].zone = 4;
    workout->Reindex();
    auto session = world->StartTraining(workout, map, map->routes.Get("RidersParadise-Short"),
                                        Kelm::Discipline::Road, entrants[0], {}, 32400,
                                        Kelm::Weather::Clear, 0, 0);
    ASSERT_TRUE(session);
    // The player is waited for as well, because the test reaches through it to the rider's
    // controller further down.
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded && !world->SceneLoading && session->myPlayer; },
        5000));
    world->RollOut();
    runtime.RunFrames(60);
    // A training ride: the reverse button, no skipper.
    EXPECT_FALSE(ui->IsShown(std::string(DrawerButtons) + "ButtonSkip"));
    EXPECT_TRUE(ui->IsShown(std::string(DrawerButtons) + "ButtonReverse"));

    const std::string panel = "GameUI/Ingame/WorkoutList";
    UIIngameWorkoutList& list = *UIIngameWorkoutList::Instance();
    ASSERT_TRUE(list.Showing());
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(ui->TextOf(panel + "/Progress/Blocks"), "1/2");
    // The score depends on how the ride has gone so far, so the expected text is built from the
    // list's own figure. What is checked is its rounding to a whole percent.
    EXPECT_EQ(ui->TextOf(panel + "/Progress/Percent"),
              std::to_string(static_cast<int>(std::nearbyint(list.ComplianceDelta() * 100))) + "%");
    // These references are used again after the change of block, so the list has to keep its items
    // and restyle them, not build new ones.
    Engine::GameObject& first = *list.entries[0].uiItem;
    Engine::GameObject& second = *list.entries[1].uiItem;
    EXPECT_EQ(first.GetComponent<Engine::CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(second.GetComponent<Engine::CanvasGroup>()->alpha, 0.4f);
    EXPECT_TRUE(list.entries[0].block.started);
    EXPECT_FALSE(list.entries[1].block.started);
    EXPECT_EQ(
        first.transform.Find("Performance")->gameObject->GetComponent<Engine::CanvasGroup>()->alpha,
        1.0f);
    // The watts are cut down to a whole number by the cast, unlike the percentage above, which is
    // rounded.
    EXPECT_EQ(ui->TextOf(panel + "/Progress/Power"),
              std::to_string(static_cast<int>(
                  workout->blocks[0].GetWattsFor(*entrants[0], entrants[0]->weight))) +
                  "w");

    // Into the second block: it becomes current, opens up and counts in the compliance.
    RiderController& rider = *session->myPlayer->riderController;
    // Moves the rider's clock on by the whole length of the first block without simulating it.
    // Together with the time already ridden, this lands a little way into the second.
    rider.TimeElapsedOffset += 30;
    runtime.RunFrames(3);
    EXPECT_EQ(ui->TextOf(panel + "/Progress/Blocks"), "2/2");
    EXPECT_EQ(first.GetComponent<Engine::CanvasGroup>()->alpha, 0.4f);
    EXPECT_EQ(second.GetComponent<Engine::CanvasGroup>()->alpha, 1.0f);
    EXPECT_TRUE(list.entries[1].block.started);
    // The current block is the one opened up, so its row must be taller than the plain template
    // row.
    EXPECT_GT(Engine::RectTransform::Ensure(second).Height(),
              Engine::RectTransform::Ensure(*list.uiList->listItemTemplate).Height());
    // With both blocks started, the overall score is the plain mean of the two, not weighted by
    // their 30 s and 90 s.
    EXPECT_FLOAT_EQ(
        list.ComplianceDelta(),
        (list.entries[0].block.complianceDelta + list.entries[1].block.complianceDelta) / 2);
    // The time left in the 90 s block, a little under 1'30".
    const std::string left = ui->TextOf(panel + "/Progress/Time");
    // Position 0 means that the text begins with one minute, which holds as long as less than 30 s
    // of the block has been ridden.
    EXPECT_EQ(left.find("1'"), 0u) << left;
}

// --- Small panels ---

TEST_F(InRaceScreen, TheDifficultyLabelShowsTheHourAndTwentyMinutePower) {
    auto session = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
        Kelm::Weather::Clear, nullptr);
    // The menu writes the slider's value into the session, so one without riders or a race is
    // enough, but it has to be in place before the menu opens.
    world->session = session;
    GameUI::Instance()->ShowMenuImmediate("Difficulty");
    runtime.Step();
    const std::string label = "GameUI/Difficulty/Panel/WpkgLabel";
    // Both figures scale with the slider: at 0.5, 6.8 becomes 3.4 and 7.2 becomes 3.6.
    struct Case {
        float slider;
        const char* text;
    } cases[] = {{1.0f, "6.8 w/kg (1 hour) or 7.2 w/kg (20 mins)"},
                 {0.5f, "3.4 w/kg (1 hour) or 3.6 w/kg (20 mins)"}};
    for (const Case& test : cases) {
        ui->SetSlider("GameUI/Difficulty/Panel/Slider", test.slider);
        EXPECT_EQ(ui->TextOf(label), test.text);
        EXPECT_FLOAT_EQ(session->difficultyPowerMult, test.slider);
    }
    world->session = nullptr;
}

TEST_F(InRaceScreen, TheSkipperRefusesPointsNearTheEndsAndAsksBeforeSkipping) {
    auto session = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
        Kelm::Weather::Clear, nullptr);
    // 10 000 world units: 15 km shown.
    session->spline =
        SplineMaker::CollateIntoSpline({Engine::Vector3(0, 0, 0), Engine::Vector3(0, 0, 10000)});
    // Set before the menu is shown, since the slider's opening value depends on how far this
    // session's riders have come.
    world->session = session;
    GameUI& menus = *GameUI::Instance();
    menus.ShowMenuImmediate(UISkipperMenu::MenuName);
    runtime.Step();
    EXPECT_EQ(ui->Get<Engine::Slider>("GameUI/Skipper/Panel/Slider").value, 0.0f)
        << "opened where the front rider is: nobody has ridden yet";
    // Built with the game's own formatter, so that the expected notices carry the distance in the
    // same wording as the screen.
    const std::string km = Vendor::GetDistanceString(1000);
    // On the 15 km shown, 0.95 leaves 750 m to go and 0.05 lies 750 m from the start, both inside
    // the 1 km kept clear at either end. At 0.5 there are 7.5 km on both sides, so the skip is
    // offered.
    struct Case {
        float to;
        std::string notice;  // empty: asks for confirmation
    } cases[] = {{0.95f, "Please skip to a point before " + km + " to go"},
                 {0.05f, "Please skip to a point after " + km + " to go"},
                 {0.5f, ""}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.to);
        ui->SetSlider("GameUI/Skipper/Panel/Slider", test.to);
        ASSERT_TRUE(ui->Click("GameUI/Skipper/Panel/ButtonSkip"));
        runtime.Step();
        if (!test.notice.empty()) {
            EXPECT_EQ(ui->TextOf("GameUI/Notice/Panel/Message"), test.notice);
            // Closed before the next case, which looks for a notice or a confirmation of its own.
            menus.HideMenuImmediate("Notice");
        } else {
            EXPECT_TRUE(menus.IsMenuShowing("Confirm"));
            EXPECT_EQ(ui->TextOf("GameUI/Confirm/Panel/Message"), UISkipperMenu::Warning);
            // Answers no, so nothing is skipped and the slider stays at one half for the distance
            // check after the loop.
            menus.DenyChoice();
        }
    }
    EXPECT_EQ(ui->TextOf("GameUI/Skipper/Panel/DistanceLabel"),
              Vendor::GetDistanceString(7500) + " to go");
    world->session = nullptr;
}

}  // namespace

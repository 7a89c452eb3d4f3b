// Finish detection, the continuation onto a road, the sprint and mountain lines and the points
// panel, on small hand-made roads in a booted game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Menus/UIClassificationMenu.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/UI/Menus/UIMiniClassificationMenu.h"
#include "Scripts/World/RiderAchieve.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "engine/Render/Camera.h"
#include "engine/UI/UI.h"
#include "riders/RiderFixture.h"

using Engine::MovementDirection;
using Engine::Vector3;

namespace {

// Checks what happens when riders reach the end of a spline, cross a sprint or mountain line, or
// come near one, by placing them on straight hand-made roads and stepping the game. SetUp boots
// the fixture, lays a 1000-unit road and starts a road race on it; a test then swaps the session
// with UseRace or UseTraining, adds riders with Place or Ride and advances frames. The helpers
// share the session member, which Use also hands to the World, so a rider belongs to whichever
// session was current when it was placed. A road has to exist before Use, which copies it into the
// session.
struct RiderAchieveTest : RiderFixture {
    RiderAchieveTest() : RiderFixture(1.0f / 30.0f) {}

    World* world = nullptr;
    CameraManager* cameras = nullptr;
    UIIngameRidersMenu* ridersList = nullptr;
    Engine::Handle<GameSpline> road;  // a base road 1000 units north from the origin
    std::shared_ptr<Kelm::Session> session;

    // The base SetUp comes first because the World and camera instances are read right after it.
    // The road is laid before UseRace, since Use writes it into the new session.
    void SetUp() override {
        RiderFixture::SetUp();
        world = World::Instance();
        cameras = CameraManager::Instance();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(cameras, nullptr);
        // The game scene's in-race screen brings its riders list; a bare one otherwise.
        ridersList = UIIngameRidersMenu::Instance();
        if (ridersList == nullptr)
            ridersList =
                runtime.CreateObject("RidersList")->AddComponent<UIIngameRidersMenu>().Get();
        road = BaseRoad("RoadA", Line({0, 0, 0}, {0, 0, 1}, 1000));
        UseRace(Kelm::Discipline::Road);
        // Continuations are spaced by 3 s from the start of the clock.
        RunSeconds(3.5f);
    }

    // Points lie step apart from the start, both ends included, so control point i is at i * step:
    // a length of 1000 with step 100 gives 11 points, and point 3 is at 300. The small tolerance
    // keeps rounding from dropping the last point.
    static std::vector<Vector3> Line(Vector3 from, Vector3 direction, float length,
                                     float step = 100) {
        std::vector<Vector3> points;
        for (float d = 0; d <= length + 1e-3f; d += step)
            points.push_back(from + direction.Normalized() * d);
        return points;
    }

    // Builds an unlinked spline: no base road tag, and not in the World's list of routes. Linear
    // interpolation keeps the curve on straight segments between the points, so lengths can be
    // worked out by hand. The refresh follows once the points and the closed flag are set.
    Engine::Handle<GameSpline> Spline(const std::string& name, const std::vector<Vector3>& points,
                                      Engine::Transform* parent = nullptr, bool closed = false) {
        auto spline = runtime.CreateObject(name, parent)->AddComponent<GameSpline>();
        spline->GetSpline().SetInterpolation(Engine::SplineInterpolation::Linear);
        spline->GetSpline().SetClosed(closed);
        for (const Vector3& p : points)
            spline->GetSpline().AddPoint(p);
        spline->RefreshSpline();
        return spline;
    }

    // Makes a spline count as a road: it hangs under the one RouteSplines object, created on first
    // use, and carries the base route tag. The World's list is then read again, so a road added in
    // the middle of a test is known as well.
    Engine::Handle<GameSpline> BaseRoad(const std::string& name, const std::vector<Vector3>& points,
                                        bool closed = false) {
        Engine::Handle<Engine::GameObject> roads = runtime.Find("RouteSplines");
        if (!roads)
            roads = runtime.CreateObject("RouteSplines");
        auto spline = Spline(name, points, &roads->transform, closed);
        spline->gameObject->tag = RiderController::BaseRouteTag;
        world->SetRouteSplines(World::GetRouteSplines());
        return spline;
    }

    // Each call starts a new race with no riders and no results. The session is returned with its
    // racing type so that a test can change race-only fields, such as clearing the rider to put
    // the player in the team car.
    std::shared_ptr<Kelm::SessionRacing> UseRace(Kelm::Discipline discipline) {
        auto racing = std::make_shared<Kelm::SessionRacing>(
            nullptr, nullptr, discipline, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f,
            Kelm::Weather::Clear, nullptr);
        racing->rider = std::make_shared<Kelm::Rider>();  // the player rides, not the car
        Use(racing);
        return racing;
    }

    // Training gives the tests a ride that goes on past the end of a spline without being
    // classified.
    void UseTraining() {
        Use(std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0.0f, Kelm::Weather::Clear));
    }

    // Replaces the session in the fixture and in the World together, so the helpers and the game
    // look at the same one. Both of its splines start as the fixture's road; a test on another
    // route sets them afterwards.
    void Use(std::shared_ptr<Kelm::Session> s) {
        session = std::move(s);
        session->spline = road;
        session->followSpline = road;
        world->session = session;
        // The cast gives null for a session that is not a race, so a race left from before does
        // not linger in the World.
        world->racingSession = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    }

    // A rider of the session held still at a distance on a spline.
    Engine::Handle<Player> Place(const std::string& id, const Engine::Handle<GameSpline>& spline,
                                 float distance,
                                 MovementDirection direction = MovementDirection::Forward) {
        // The mouse controller is set up on the spline before its direction and distance are
        // written. Switched-off physiology and a full brake hold the rider there, so a later
        // change of position comes from the code under test and not from riding.
        Engine::Handle<Player> p = MakeRider(id);
        Physiology(p).active = false;
        RiderController& c = Controller(p);
        c.SetupMouse(spline);
        c.MouseController()->direction = direction;
        c.MouseController()->SetDistance(distance);
        c.breakingForce = 1;
        p->riderAI->rolledOut = true;
        session->players.push_back(p);
        // Counts just the riders placed so far, so a lone rider is the whole field. It also
        // overwrites a larger total from OthersStillRiding, which lasts only until the next Place.
        session->playersTotal = static_cast<int>(session->players.size());
        ridersList->AddPlayer(p);
        return p;
    }

    // The player's own rider, riding on a steady power.
    Engine::Handle<Player> Ride(const Engine::Handle<GameSpline>& spline, float distance,
                                float power = 400) {
        // Starts from a held rider and lets it go: the brake is released, the power is set by hand
        // because the physiology stays off, and a starting speed spares the run-up from
        // standstill.
        Engine::Handle<Player> p = Place("Own", spline, distance);
        RiderController& c = Controller(p);
        c.watts = power;
        c.masterOverrideWatts = power;
        c.breakingForce = 0;
        c.moveSpeed = 4;
        session->myPlayer = p;
        return p;
    }

    static RiderAchieve& Achieve(const Engine::Handle<Player>& p) {
        return *p->gameObject->GetComponent<RiderAchieve>();
    }
    // The position as a fraction of the spline, 0 at its start and 1 at its end whichever way the
    // rider faces. A backward rider therefore finishes near 0.
    static float TF(const Engine::Handle<Player>& p) {
        return Controller(p).MouseController()->TF();
    }
    // A missing object or canvas group reads as -1, which is neither hidden (0) nor shown (1), so
    // a wrong path fails both kinds of expectation.
    static float Alpha(const std::string& path) {
        auto found = Engine::Runtime::Current().Find(path);
        auto group = found ? found->GetComponent<Engine::CanvasGroup>() : nullptr;
        return group ? group->alpha : -1.0f;
    }
    static bool ClassificationShowing() {
        return GameUI::Instance()->IsMenuShowing(RiderAchieve::ClassificationMenu);
    }
    // Keeps the race from counting as everyone finished.
    void OthersStillRiding(int total) {
        // Puts the riders placed so far into one bunch and raises the total above their number, so
        // finishers among them are not yet the whole field. Call it after placing them, as the
        // bunch takes the list as it is now.
        auto bunch = std::make_shared<Kelm::Bunch>();
        bunch->players = session->players;
        session->SetBunches({bunch});
        session->playersTotal = total;
    }
};

// --- The end of the spline ---

TEST(RiderAchieveEnd, TheEndIsWithinOneOverTheLengthOfTheEndRiddenTowards) {
    // The window is 1 / length wide. At 1000 units that is 0.001, so 0.9991 is at the end and
    // 0.998 is not; at 10 units it is 0.1, so 0.95 already counts. Riding backward mirrors this
    // around 0. A length of 0 has to give false rather than a division by zero that matches
    // everything.
    struct Case {
        float tf, length;
        MovementDirection direction;
        bool atEnd;
    } cases[] = {
        {1.0f, 1000, MovementDirection::Forward, true},
        {0.9991f, 1000, MovementDirection::Forward, true},
        {0.998f, 1000, MovementDirection::Forward, false},
        {0.0f, 1000, MovementDirection::Forward, false},
        {0.0f, 1000, MovementDirection::Backward, true},
        {0.0009f, 1000, MovementDirection::Backward, true},
        {0.002f, 1000, MovementDirection::Backward, false},
        {1.0f, 1000, MovementDirection::Backward, false},
        {0.95f, 10, MovementDirection::Forward, true},  // a short spline has a wide end
        {1.0f, 0, MovementDirection::Forward, false},   // no length, no end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tf << " of " << c.length);
        EXPECT_EQ(RiderAchieve::AtEndOfSpline(c.tf, c.length, c.direction), c.atEnd);
    }
}

TEST_F(RiderAchieveTest, ABackwardRiderFinishesAtTheStartNotAtTheFarEnd) {
    // Half a unit from either end of the 1000-unit road is a TF of 0.0005 or 0.9995, inside the
    // 0.001 window. Both ends are tried in both directions, so a check that ignores direction
    // fails two of the four.
    struct Case {
        const char* name;
        float distance;
        MovementDirection direction;
        bool finishes;
    } cases[] = {
        {"backward at the start", 0.5f, MovementDirection::Backward, true},
        {"backward at the far end", 999.5f, MovementDirection::Backward, false},
        {"forward at the far end", 999.5f, MovementDirection::Forward, true},
        {"forward at the start", 0.5f, MovementDirection::Forward, false},
    };
    std::vector<Engine::Handle<Player>> riders;
    for (const Case& c : cases)
        riders.push_back(Place(c.name, road, c.distance, c.direction));
    OthersStillRiding(10);
    runtime.Step();
    for (std::size_t i = 0; i < riders.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The controller's flag and the AI's flag are separate and have to agree after the same
        // frame.
        EXPECT_EQ(Controller(riders[i]).finishedSession, cases[i].finishes);
        EXPECT_EQ(riders[i]->riderAI->finished.load(), cases[i].finishes);
    }
}

TEST_F(RiderAchieveTest, ARiderThatJumpsTheEndInOneLongStepIsStillDetected) {
    Engine::Handle<Player> own = Ride(road, 970);
    OthersStillRiding(5);
    // One unit of road as a TF: 0.001 here. A rider covering more than one unit in a 0.3 s step,
    // about 3.3 units a second, can leap over the whole window.
    const float eps = 1.0f / road->GetSpline().Length();
    float before = 0;
    // The frame cap ends the loop even if the rider stalls; the assertion after it then reports
    // that the end was not reached. The value kept in before is the TF at the start of the last
    // step.
    for (int frame = 0; frame < 50 && TF(own) < 1.0f; ++frame) {
        before = TF(own);
        runtime.Step(0.3f);
    }
    // Exact equality is meant: a step that would overshoot has to leave the rider on the end
    // itself, where the next frame can find it.
    ASSERT_EQ(TF(own), 1.0f);
    EXPECT_LT(before, 1.0f - eps) << "the step onto the end should start outside it";
    // Found at the end by the next frame at the latest.
    runtime.Step(0.3f);
    EXPECT_TRUE(Controller(own).finishedSession);
}

TEST_F(RiderAchieveTest, AFinishClassifiesTheRiderOnceAndTakesItOffTheRoad) {
    // The camera is registered before the finish so that there is one to switch to when the
    // watched rider leaves the road.
    auto finishCam = runtime.CreateObject("FinishLine Cam")->AddComponent<Engine::Camera>();
    cameras->AddCamera(finishCam, false);
    Engine::Handle<Player> mate = Place("Mate", road, 500);
    Engine::Handle<Player> finisher = Place("Finisher", road, 999.5f);
    OthersStillRiding(5);
    session->SetActivePlayer(finisher);
    RiderController& c = Controller(finisher);
    // Read before the step because finishing halves it. A second finish would halve it again to a
    // quarter, which the last check of this test would catch.
    const float cadence = c.cadence;
    // Starts the effort well above zone 2, so the drop to the easy riding level after the line
    // shows up.
    Physiology(finisher).SetWPKG(9);
    runtime.Step();

    EXPECT_TRUE(finisher->riderAI->finished);
    EXPECT_TRUE(c.finishedSession);
    EXPECT_NEAR(c.TimeElapsedFinished, c.TimeElapsed(), 0.1f);
    EXPECT_FLOAT_EQ(c.cadence, cadence * 0.5f);
    EXPECT_FLOAT_EQ(Physiology(finisher).GetWPKG(), finisher->rider->ZoneToWPKG(2));
    EXPECT_LT(Physiology(finisher).GetWPKG(), 9.0f);
    // The mate, halfway along the road, stays in the riders list, which shows that only the
    // finisher was taken out and the list was not simply emptied.
    EXPECT_EQ(ridersList->Players(), std::vector<Engine::Handle<Player>>{mate});
    EXPECT_EQ(Alpha(std::string("GameUI/Ingame/") + UIIngameMenu::ClassificationButtonPath), 1.0f);
    // The watched finisher hands the screen to the finish-line camera.
    EXPECT_TRUE(cameras->activeCamera == finishCam);
    EXPECT_FALSE(session->PlayerSelected());

    // Later frames at the end do not finish it again.
    const float finishedAt = c.TimeElapsedFinished;
    RunSeconds(1);
    EXPECT_EQ(c.TimeElapsedFinished, finishedAt);
    EXPECT_EQ(c.cadence, cadence * 0.5f);
}

TEST_F(RiderAchieveTest, TheFirstFinisherOfARoadRaceWinsAndATimeTrialLeavesTheFlag) {
    Engine::Handle<Player> first = Place("First", road, 999.5f);
    OthersStillRiding(5);
    runtime.Step();
    EXPECT_TRUE(first->riderAI->IsWinner);
    // The classification's row of the first finisher.
    session->results.emplace_back();
    Engine::Handle<Player> second = Place("Second", road, 999.5f);
    // Preset to true so that the later false proves the finish clears the flag for a rider who is
    // not first, instead of leaving it as it was.
    second->riderAI->IsWinner = true;
    runtime.Step();
    EXPECT_TRUE(Controller(second).finishedSession);
    EXPECT_FALSE(second->riderAI->IsWinner);
    EXPECT_TRUE(first->riderAI->IsWinner);

    // Both starting values are tried: code that wrote a fixed true or false in a time trial would
    // pass one round and fail the other.
    for (const bool preset : {false, true}) {
        UseRace(Kelm::Discipline::TimeTrial);
        Engine::Handle<Player> tt = Place("TT", road, 999.5f);
        tt->riderAI->IsWinner = preset;
        OthersStillRiding(5);
        runtime.Step();
        EXPECT_TRUE(Controller(tt).finishedSession);
        EXPECT_EQ(tt->riderAI->IsWinner, preset);
    }
}

TEST_F(RiderAchieveTest, TheClassificationShowsTwelveSecondsAfterAFinishThatConcernsThePlayer) {
    // A finish opens the classification if it is the player's own, if the player follows the race
    // from the team car, or if nobody is left riding. A rival finishing while others ride must
    // leave the screen alone.
    struct Case {
        const char* name;
        bool own;
        bool teamCar;
        bool everyoneFinished;
        bool shows;
    } cases[] = {
        {"the own rider", true, false, false, true},
        {"a rival while riders are out", false, false, false, false},
        {"the winner seen from the team car", false, true, false, true},
        {"the last rider", false, false, true, true},
    };
    GameUI& ui = *GameUI::Instance();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto racing = UseRace(Kelm::Discipline::Road);
        if (test.teamCar) {
            racing->rider = nullptr;
            // The team car watches the broadcast, not the player's own orbit camera.
            cameras->KillCamera();
        }
        // The menu and the TV mode belong to the shared game and not to the session, so what an
        // earlier case left showing has to be put back first.
        ui.HideMenuImmediate(RiderAchieve::ClassificationMenu);
        cameras->TVMode = false;
        Engine::Handle<Player> p = Place(test.name, road, 999.5f);
        if (test.own)
            session->myPlayer = p;
        // Without this call the total stays at the one rider Place counted, so this finisher is
        // also the last.
        if (!test.everyoneFinished)
            OthersStillRiding(5);
        runtime.Step();
        ASSERT_TRUE(Controller(p).finishedSession);
        // The TV mode changes in the finishing frame itself, while the menu waits for its delay.
        EXPECT_EQ(cameras->TVMode, test.shows);
        // The two waits bracket the 12 seconds: still hidden after 11.5 and showing after 12.5.
        RunSeconds(11.5f);
        EXPECT_FALSE(ClassificationShowing());
        RunSeconds(1);
        EXPECT_EQ(ClassificationShowing(), test.shows);
    }
}

TEST_F(RiderAchieveTest, TheClassificationMenuIsAMenuThatHearsOfEveryClassifiedRider) {
    GameUI& ui = *GameUI::Instance();
    Engine::GameObject* menu = ui.GetMenu(RiderAchieve::ClassificationMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(runtime.Find("Classification").Get(), menu) << "the session finds it by name";
    auto screen = menu->GetComponent<UIClassificationMenu>();
    ASSERT_TRUE(screen);
    // The same message is sent twice to show that the screen counts each one, since one arrives
    // per classified rider.
    EXPECT_EQ(menu->SendMessage("OnClassificationUpdated"), 1);
    EXPECT_EQ(menu->SendMessage("OnClassificationUpdated"), 1);
    EXPECT_EQ(screen->classificationUpdates, 2);
}

TEST_F(RiderAchieveTest, AFinishedRiderLeavesTheRoadAMinuteLaterEvenWhileWatched) {
    Engine::Handle<Player> own = Place("Own", road, 999.5f);
    session->myPlayer = own;  // watched: the active rider falls back to the own rider
    Place("Other", road, 100);
    OthersStillRiding(5);
    runtime.Step();
    ASSERT_TRUE(Controller(own).finishedSession);
    EXPECT_TRUE(session->ActivePlayer() == own);
    // Brackets the minute: at 59.5 s the rider still exists, at 60.5 s its handle reads as empty
    // and the session has one rider fewer. Being watched must not delay this.
    RunSeconds(59.5f);
    EXPECT_TRUE(own);
    EXPECT_EQ(session->players.size(), 2u);
    RunSeconds(1);
    EXPECT_FALSE(own);
    EXPECT_EQ(session->players.size(), 1u);
}

TEST_F(RiderAchieveTest, OnlineTheServerDecidesAndTrainingNeverFinishes) {
    session->online = true;
    Engine::Handle<Player> online = Place("Online", road, 999.5f);
    OthersStillRiding(5);
    runtime.Step();
    EXPECT_FALSE(Controller(online).finishedSession);
    EXPECT_FALSE(online->riderAI->finished);
    // Nothing is decided locally online, so the rider simply stays at the end of the same road.
    EXPECT_TRUE(Controller(online).CurrentSpline() == road);
    EXPECT_GE(TF(online), 0.999f);

    // This is a new session, so the online flag set above went with the old one and the result
    // here is due to training alone.
    UseTraining();
    Engine::Handle<Player> training = Place("Training", road, 999.5f);
    runtime.Step();
    EXPECT_FALSE(Controller(training).finishedSession);
    EXPECT_FALSE(training->riderAI->finished);
}

// --- Riding on after the end ---

TEST_F(RiderAchieveTest, OnAClosedCircuitTheRiderRejoinsAtTheStartAndRidesOn) {
    UseTraining();
    // Four sides of 400 units make a closed loop 1600 long. It lies 1000 units beyond the end of
    // the fixture's road, so that road is no near alternative.
    auto loop =
        BaseRoad("Loop", {{0, 0, 2000}, {400, 0, 2000}, {400, 0, 2400}, {0, 0, 2400}}, true);
    const float length = loop->GetSpline().Length();
    // Within one unit of the end, so inside the window. The rider is held still, so only the
    // continuation can bring it back to the start.
    Engine::Handle<Player> p = Place("Rider", loop, length - 0.2f);
    runtime.Step();
    EXPECT_TRUE(Controller(p).CurrentSpline() == loop);
    EXPECT_LT(TF(p), 0.01f);
    EXPECT_EQ(Controller(p).MouseController()->direction, MovementDirection::Forward);

    // Back at the end within 3 s: it waits there; after that it wraps again.
    Controller(p).MouseController()->SetDistance(length);
    // One second after the wrap is inside the 3 s spacing, so the rider has to wait; 2.5 s more
    // makes 3.5 s, and the next wrap is allowed.
    RunSeconds(1);
    EXPECT_GE(TF(p), 0.999f);
    RunSeconds(2.5f);
    EXPECT_LT(TF(p), 0.01f);
}

TEST_F(RiderAchieveTest, WithoutANearestRoadTheSlowSearchFindsOneAndTheRiderRidesOn) {
    UseTraining();
    // A route that ends half way along road A and was never linked to the roads.
    auto route = Spline("RouteSpline", Line({1, 0, 0}, {0, 0, 1}, 500));
    // The route ends one unit beside the middle of the road and runs the same way. The rider
    // should therefore land on the road at a TF of about 0.5, facing forward.
    Engine::Handle<Player> p = Place("Rider", route, 499.8f);
    // The capture has to exist before the step, since both messages are logged during it.
    Engine::LogCapture log;
    runtime.Step();
    EXPECT_TRUE(log.Contains(
        "Could not find nearest route spline for finish continuation. Route splines list: 1"));
    EXPECT_TRUE(log.Contains("Attempting to find continuation spline slow way"));
    RiderController& c = Controller(p);
    EXPECT_TRUE(c.CurrentSpline() == road);
    EXPECT_NEAR(TF(p), 0.5f, 0.01f);
    EXPECT_EQ(c.MouseController()->direction, MovementDirection::Forward);
}

TEST_F(RiderAchieveTest, AtTheDeadEndOfTheOnlyRoadTheRiderWaitsAndIsStillClassified) {
    Engine::Handle<Player> p = Place("Rider", road, 999.8f);
    OthersStillRiding(5);
    // Longer than the 3 s spacing between continuations, so the rider has stayed put even after
    // another one was allowed.
    RunSeconds(4);
    EXPECT_TRUE(Controller(p).CurrentSpline() == road);
    EXPECT_GE(TF(p), 0.999f);
    EXPECT_TRUE(Controller(p).finishedSession);
}

// --- The sprint and mountain lines ---

TEST_F(RiderAchieveTest, EachLineIsPassedOnceEvenOnASecondLap) {
    auto racing = world->racingSession;
    racing->sprintLineCp = road->ControlPoint(3);  // at 300
    racing->komLineCp = road->ControlPoint(6);     // at 600
    // Stands short of both lines and never moves, so it must not be marked when another rider
    // crosses them.
    Engine::Handle<Player> before = Place("Before", road, 250);
    Engine::Handle<Player> own = Ride(road, 280);
    // On another spline, past the line's TF there: not the line.
    auto elsewhere = BaseRoad("Elsewhere", Line({500, 0, 0}, {0, 0, 1}, 1000));
    Engine::Handle<Player> aside = Place("Aside", elsewhere, 900);
    OthersStillRiding(5);
    RiderAchieve& a = Achieve(own);
    const auto rideTo = [&](float distance) {
        // Steps until the distance is reached, with a cap of 400 frames or 120 s, so a stalled
        // rider fails the checks that follow instead of hanging the test.
        for (int frame = 0; frame < 400 && Controller(own).MouseController()->Distance() < distance;
             ++frame)
            runtime.Step(0.3f);
    };
    rideTo(320);
    EXPECT_TRUE(a.sprintPassed);
    EXPECT_FALSE(a.komPassed);
    rideTo(650);
    EXPECT_TRUE(a.komPassed);
    const std::size_t sprintRows = racing->resultsSprint.size();
    const std::size_t komRows = racing->resultsKOM.size();
    // At most one row per line is accepted, so the test does not insist that a crossing writes
    // one. What it does insist on is that the second lap leaves the counts unchanged.
    EXPECT_LE(sprintRows, 1u);
    EXPECT_LE(komRows, 1u);

    // The second lap crosses both lines again.
    Controller(own).MouseController()->SetDistance(200);
    rideTo(700);
    EXPECT_TRUE(a.sprintPassed);
    EXPECT_TRUE(a.komPassed);
    EXPECT_EQ(racing->resultsSprint.size(), sprintRows);
    EXPECT_EQ(racing->resultsKOM.size(), komRows);

    EXPECT_FALSE(Achieve(before).sprintPassed);
    EXPECT_FALSE(Achieve(aside).sprintPassed);
    EXPECT_FALSE(Achieve(aside).komPassed);
}

// --- The points panel ---

TEST_F(RiderAchieveTest, ThePointsPanelShowsTheNearerLineInItsWindow) {
    const std::string panelPath = std::string("GameUI/") + RiderAchieve::MiniClassPath;
    auto panel = runtime.Find(panelPath);
    ASSERT_TRUE(panel);
    auto image = panel->GetComponent<Engine::Image>();
    UIMiniClassificationMenu* mini = UIMiniClassificationMenu::Instance();
    ASSERT_NE(mini, nullptr);
    // A route with a control point every 10 units; the watched rider at 1000.
    auto route = BaseRoad("Fine", Line({-300, 0, 0}, {0, 0, 1}, 3000, 10));
    // Use had set the session's spline to the short road, but the lines below are control points
    // of this finer route.
    session->spline = route;
    Engine::Handle<Player> own = Place("Own", route, 1000);
    session->myPlayer = own;
    // Serves both as input for a missing line and as the distance the rider should then report.
    constexpr float None = RiderAchieve::NoLineDistance;
    struct Case {
        const char* name;
        float sprint, kom;  // line distance from the rider; None: no such line
        Kelm::MiniClassificationType type;
        float shown;  // the panel's alpha
    } cases[] = {
        {"sprint nearer ahead", 800, 900, Kelm::MiniClassificationType::Sprint, 1},
        {"sprint just passed, mountain ahead", -50, 40, Kelm::MiniClassificationType::KOM, 1},
        {"only a sprint, just inside", 990, None, Kelm::MiniClassificationType::Sprint, 1},
        {"sprint too far", 1000, None, Kelm::MiniClassificationType::None, 0},
        {"sprint 500 behind", -500, None, Kelm::MiniClassificationType::None, 0},
        {"no lines", None, None, Kelm::MiniClassificationType::None, 0},
    };
    auto racing = world->racingSession;
    // Turns an offset from the rider at 1000 into a control point of the route, which has one
    // every 10 units: 800 gives point 180 at 1800, and -500 gives point 50. A missing line becomes
    // null.
    const auto lineAt = [&](float offset) {
        return offset == None ? nullptr
                              : route->ControlPoint(static_cast<int>((1000 + offset) / 10));
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears what the previous case left, so the type and the switched-off image have to come
        // from this case's own frame.
        mini->type = Kelm::MiniClassificationType::None;
        image->SetEnabled(true);
        racing->sprintLineCp = lineAt(test.sprint);
        racing->komLineCp = lineAt(test.kom);
        runtime.Step();
        EXPECT_NEAR(Achieve(own).DistanceToSprintPoint(), test.sprint, 0.05f);
        EXPECT_NEAR(Achieve(own).DistanceToKOMPoint(), test.kom, 0.05f);
        EXPECT_EQ(mini->type, test.type);
        EXPECT_EQ(Alpha(panelPath), test.shown);
        if (test.shown > 0) {
            EXPECT_NEAR(mini->DistanceToPoint,
                        test.type == Kelm::MiniClassificationType::KOM ? test.kom : test.sprint,
                        0.05f);
            EXPECT_FALSE(image->Enabled());
        }
    }

    // A finished rider has no panel; nor has a ride that is no race.
    racing->sprintLineCp = lineAt(300);
    runtime.Step();
    ASSERT_EQ(Alpha(panelPath), 1.0f);
    // Set by hand because the rider stands at 1000 of 3000 and would not finish by itself.
    own->riderAI->finished = true;
    runtime.Step();
    EXPECT_EQ(Alpha(panelPath), 0.0f);
    // The panel has to come back before the session changes; otherwise its being hidden in
    // training would prove nothing.
    own->riderAI->finished = false;
    runtime.Step();
    ASSERT_EQ(Alpha(panelPath), 1.0f);
    UseTraining();
    // The new session knows no player of its own yet. Without this the panel could be hidden
    // merely because nobody is watched.
    session->myPlayer = own;
    runtime.Step();
    EXPECT_EQ(Alpha(panelPath), 0.0f);
}

TEST_F(RiderAchieveTest, BeforeTheFirstUpdateTheDistancesReadAsNotMeasured) {
    // Only the World loses its session; the fixture keeps its own, so Place still works while the
    // rider's update has no session to measure against.
    world->session = nullptr;
    Engine::Handle<Player> p = Place("Rider", road, 100);
    runtime.Step();
    // This value means that no distance has been worked out yet, unlike NoLineDistance, which a
    // measured rider reports when the race has no such line.
    EXPECT_EQ(Achieve(p).DistanceToSprintPoint(), RiderAchieve::NotMeasured);
    EXPECT_EQ(Achieve(p).DistanceToKOMPoint(), RiderAchieve::NotMeasured);
}

}  // namespace

// The session worker: course order, bunches, the bunches' times and poster riders, errors in a
// step, stopping and joining the thread, and the deterministic once-a-second step.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/SpeedDistanceTime.h"
#include "Scripts/World/World.h"
#include "riders/RiderFixture.h"

namespace {

using Kelm::Session;

// A training session whose rider steps can be made to fail, and which counts its steps.
class ProbedSession : public Kelm::SessionTraining {
public:
    ProbedSession()
        : SessionTraining(nullptr, nullptr, nullptr, Kelm::Discipline::Road,
                          std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear) {}
    // Both counters are atomic because the step may run on the worker thread while the test reads
    // or sets them on its own.
    std::atomic<int> failuresLeft{0};
    std::atomic<int> riderPasses{0};

protected:
    void UpdateRiderWorkers(const WorkerInputs& inputs) override {
        // Throws before the base class is called, so a failing step leaves the riders untouched
        // and uncounted. Each failure uses up one of the count, and later steps work normally
        // again.
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("rider step broke");
        }
        SessionTraining::UpdateRiderWorkers(inputs);
        // Reached only when the base pass returned without throwing, so this counts completed
        // passes and not attempts.
        ++riderPasses;
    }
};

// Riders standing on a straight route of 1000 units (a control point every 100).
struct SessionWorker : RiderFixture {
    SessionWorker() : RiderFixture(0.1f) {}
    std::shared_ptr<ProbedSession> session;
    Engine::Handle<GameSpline> road;

    void SetUp() override {
        RiderFixture::SetUp();
        road = MakeRoad({0, 0, 0}, {0, 0, 1}, 1000);
        session = std::make_shared<ProbedSession>();
        session->spline = road;
        // The world needs the session too, since frames and the rider code reach it there.
        // TearDown takes it out again so that the next test does not inherit it.
        World::Instance()->session = session;
    }
    void TearDown() override {
        // Joined before the world lets go of the session, so no step can still be running on the
        // riders while the fixture is taken down.
        session->StopWorkerThread();
        World::Instance()->session.reset();
    }

    // Adds a rider to the current session at a distance in units from the start of the road. The
    // distance becomes a fraction of 1000 units, so 300 is set as 0.3; another road passed in must
    // have the same length for this to hold. The brake keeps the rider at that place while frames
    // run.
    Engine::Handle<Player> StandingAt(const std::string& id, float distance,
                                      Engine::Handle<GameSpline> on = {}) {
        Engine::Handle<Player> p = MakeRider(id);
        RiderController& c = Controller(p);
        c.SetupMouse(on ? on : road);
        c.SetMouseTF(distance / 1000.0f);
        c.breakingForce = 1;
        session->players.push_back(p);
        return p;
    }

    // Publishes the riders and their places as a frame does, then sets the average speeds
    // (after the frame, whose averaging would overwrite them) and runs one step.
    void Step(const std::vector<std::pair<Engine::Handle<Player>, float>>& speeds = {}) {
        runtime.Step();
        // The worker step works from what was last published, so riders added or moved since the
        // previous call would be missed without this.
        session->PublishWorkerInputs();
        for (const auto& [p, kmph] : speeds)
            Controller(p).avgSpeedKmph = kmph;
        session->WorkerStep();
    }

    // Sizes from the front of the race to the back, so {1, 2} means a lone leader followed by a
    // pair.
    std::vector<std::size_t> BunchSizes() const {
        std::vector<std::size_t> sizes;
        for (const auto& bunch : *session->Bunches())
            sizes.push_back(bunch->players.size());
        return sizes;
    }
};

TEST(SpeedDistanceTimeTest, TimesCountSlowSpeedsAsOneKmphAndSpeedsAdjustByElevation) {
    // Units are metres here: 2 km/h is 2 / 3.6 metres per second, so 2.5 units take 4.5 seconds.
    // At the floor of 1 km/h, 1000 units take 3600 seconds, which also keeps zero and negative
    // speeds from giving endless or negative times.
    EXPECT_FLOAT_EQ(SpeedDistanceTime::CalculateTimeSeconds(2.5f, 2), 4.5f);
    EXPECT_FLOAT_EQ(SpeedDistanceTime::CalculateTimeSeconds(2.5f, 40), 0.225f);
    for (float slow : {0.5f, 0.0f, -10.0f})
        EXPECT_FLOAT_EQ(SpeedDistanceTime::CalculateTimeSeconds(1000, slow), 3600.0f) << slow;
    // The second argument acts in thousandths of the speed: 30 with 10 gives 30 * 1.01 = 30.3, and
    // 30 with -20 gives 30 * 0.98 = 29.4.
    EXPECT_FLOAT_EQ(SpeedDistanceTime::AdjustSpeed(30, 10), 30.3f);
    EXPECT_FLOAT_EQ(SpeedDistanceTime::AdjustSpeed(30, -20), 29.4f);
}

TEST_F(SessionWorker, CourseOrderTakesOnlyRidersOnTheRouteFurthestFirst) {
    auto side = MakeRoad({50, 0, 0}, {0, 0, 1}, 1000, "SideRoad");
    auto middle = StandingAt("Middle", 400);
    auto front = StandingAt("Front", 600);
    auto back = StandingAt("Back", 200);
    // The three riders that must be left out stand ahead of the rest, at 900, 800 and 700, so
    // letting in any of them would shift the places checked below.
    auto elsewhere = StandingAt("Elsewhere", 900, side);
    auto finished = StandingAt("Finished", 800);
    auto gone = StandingAt("Gone", 700);
    finished->riderAI->finished = true;
    runtime.Destroy(*gone->gameObject);
    Step();

    const auto sorted = session->PlayersSorted();
    ASSERT_EQ(sorted->size(), 3u);
    EXPECT_TRUE((*sorted)[0] == front);
    EXPECT_TRUE((*sorted)[1] == middle);
    EXPECT_TRUE((*sorted)[2] == back);
    EXPECT_EQ(Controller(front).positionOnRoad, 1);
    EXPECT_EQ(Controller(middle).positionOnRoad, 2);
    EXPECT_EQ(Controller(back).positionOnRoad, 3);
    // A place of 0 means the rider was not in the course order; places on the road start at 1.
    EXPECT_EQ(Controller(elsewhere).positionOnRoad, 0);
    EXPECT_EQ(Controller(finished).positionOnRoad, 0);
    // Off the route or finished, the rider is stepped all the same.
    EXPECT_EQ(session->riderPasses, 1);
    EXPECT_LT(Controller(elsewhere)._distanceFromFinish, 99999.0f);
    EXPECT_LT(Controller(finished)._distanceFromFinish, 99999.0f);
}

TEST_F(SessionWorker, BunchesSplitWhereBothTheGapAndItsTimeAreTooLarge) {
    auto a = StandingAt("A", 500);
    auto b = StandingAt("B", 500);
    auto c = StandingAt("C", 500);
    struct Case {
        const char* name;
        float gapAB, gapBC;  // units behind the rider ahead
        float kmph;          // every rider's average speed
        std::vector<std::size_t> sizes;
    };
    // A split needs a gap that is too long in units and in seconds. A gap of 2.5 units splits at
    // 4.5 s but not at 0.225 s, while 1.99 units hold together even though they take over 7 s at
    // the floor speed. Two gaps of 1.5 put C 3 units behind A, yet nobody is dropped, because each
    // gap is measured to the rider just ahead. At 40 km/h, 60 and 30 units take 5.4 s and 2.7 s,
    // both too long.
    const Case cases[] = {
        {"2.5 units at 2 km/h: 4.5 s", 2.5f, 1.0f, 2, {1, 2}},
        {"2.5 units at 40 km/h: 0.225 s", 2.5f, 1.0f, 40, {3}},
        {"just under 2 units never splits", 1.99f, 1.99f, 0.1f, {3}},
        {"below 1 km/h counts as 1: 9 s", 2.5f, 2.5f, 0.5f, {1, 1, 1}},
        {"a negative average counts as 1", 1.0f, 2.5f, -20, {2, 1}},
        {"gaps count from the rider just ahead", 1.5f, 1.5f, 0.1f, {3}},
        {"large gaps at race speed", 60, 30, 40, {1, 1, 1}},
    };
    for (const Case& k : cases) {
        // B and C are placed from A, which stays at 500: with gaps of 2.5 and 1.0 they stand at
        // 497.5 and 496.5.
        Controller(b).SetMouseTF((500 - k.gapAB) / 1000.0f);
        Controller(c).SetMouseTF((500 - k.gapAB - k.gapBC) / 1000.0f);
        // All three get the same average, so a case does not depend on whose speed the gap is
        // timed with.
        Step({{a, k.kmph}, {b, k.kmph}, {c, k.kmph}});
        EXPECT_EQ(BunchSizes(), k.sizes) << k.name;
        // Every rider knows its bunch and place, the bunches hold the course order.
        int place = 0;
        for (const auto& bunch : *session->Bunches()) {
            for (std::size_t i = 0; i < bunch->players.size(); ++i) {
                const RiderController& rc = Controller(bunch->players[i]);
                EXPECT_EQ(rc.CurrentBunch.load(), bunch) << k.name;
                EXPECT_EQ(rc.PositionInBunch, static_cast<int>(i) + 1) << k.name;
                // The place on the road runs on across bunches while the place in the bunch starts
                // again at 1. With sizes {1, 2}, the last rider is second in its bunch and third
                // on the road.
                EXPECT_EQ(rc.positionOnRoad, ++place) << k.name;
            }
        }
    }
}

TEST_F(SessionWorker, WithoutRidersOnTheCourseBothListsEmptyAndWithoutASplineBunchesStay) {
    Step();
    EXPECT_TRUE(session->PlayersSorted()->empty());
    EXPECT_TRUE(session->Bunches()->empty());

    auto rider = StandingAt("Solo", 300);
    Step();
    // Keeping the list pointer lets the check after the next step tell an untouched list from a
    // new one with equal contents.
    const auto bunches = session->Bunches();
    ASSERT_EQ(bunches->size(), 1u);
    // The route spline goes: nobody rides on the session's spline, the bunches stay.
    session->spline = {};
    Step();
    EXPECT_TRUE(session->PlayersSorted()->empty());
    // Compares the pointers: without a spline the bunch list is not even replaced, whereas the
    // course order is emptied.
    EXPECT_EQ(session->Bunches(), bunches);
    EXPECT_EQ(Controller(rider).CurrentBunch.load(), bunches->front());
}

TEST_F(SessionWorker, AFinishedRiderLeavesTheOrderButKeepsItsBunch) {
    auto first = StandingAt("First", 520);
    auto second = StandingAt("Second", 519);
    // One unit apart at 40 km/h, so the two share a bunch.
    Step({{first, 40}, {second, 40}});
    const auto before = Controller(first).CurrentBunch.load();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->players.size(), 2u);

    first->riderAI->finished = true;
    Step({{first, 40}, {second, 40}});
    ASSERT_EQ(session->PlayersSorted()->size(), 1u);
    EXPECT_TRUE(session->PlayersSorted()->front() == second);
    // The finished rider is no longer assigned to bunches and still holds the old one, which stays
    // alive through that pointer after the session has replaced its list.
    EXPECT_EQ(Controller(first).CurrentBunch.load(), before);
    ASSERT_EQ(session->Bunches()->size(), 1u);
    // Bunches are made anew at each step instead of being changed in place, so a reader holding an
    // old one never sees it change members.
    EXPECT_NE(session->Bunches()->front(), before);
    EXPECT_EQ(Controller(second).positionOnRoad, 1);
}

TEST_F(SessionWorker, BunchTimesAreTheFrontRidersOfThePreviousSecond) {
    auto front = StandingAt("Front", 600);
    auto back = StandingAt("Back", 100);
    Step();
    // The first bunches: the riders had not been stepped yet.
    auto bunches = session->Bunches();
    ASSERT_EQ(bunches->size(), 2u);
    // Bunches are filled before the riders are stepped, so the first ones copy the value a rider
    // has before its first step.
    EXPECT_EQ((*bunches)[0]->distanceFromFinish, 99999.0f);
    EXPECT_EQ((*bunches)[1]->distanceFromFinish, 99999.0f);

    Step();
    bunches = session->Bunches();
    ASSERT_EQ(bunches->size(), 2u);
    // Each bunch is compared with its front rider. The bunch copied the values of the first step
    // and the rider has since been stepped again; exact equality works because the riders stand
    // still.
    for (const auto& [bunch, rider] : {std::pair{(*bunches)[0], front}, {(*bunches)[1], back}}) {
        const RiderController& c = Controller(rider);
        EXPECT_EQ(bunch->distanceFromStart, c._distanceFromStart.load());
        EXPECT_EQ(bunch->distanceFromFinish, c._distanceFromFinish.load());
        EXPECT_EQ(bunch->distanceFromFront, c._distanceFromFront.load());
        EXPECT_EQ(bunch->timeFromFinish, c._timeFromFinish.load());
        EXPECT_EQ(bunch->timeFromFront, c._timeFromFront.load());
    }
    // 1000 - 600 leaves 400 to the finish for the leader, and 600 - 100 puts the second bunch 500
    // behind the front.
    EXPECT_NEAR((*bunches)[0]->distanceFromFinish, 400, 1e-2f);
    EXPECT_NEAR((*bunches)[1]->distanceFromFront, 500, 1e-2f);
    EXPECT_EQ((*bunches)[0]->weight, 0.0f);

    // A new bunch starts without times until its first update.
    const Kelm::Bunch made({front});
    // -1 marks a value not yet worked out, which differs from the 0 a leader may really have.
    EXPECT_EQ(made.distanceFromStart, -1.0f);
    EXPECT_EQ(made.timeFromFront, -1.0f);
}

TEST_F(SessionWorker, ThePosterIsTheBestPaidFirstOfEquals) {
    // The first three stand half a unit apart and form one bunch, in this order. The fourth is 399
    // units behind them and forms its own.
    auto cheap = StandingAt("Cheap", 500);
    auto star = StandingAt("Star", 499.5f);
    auto equal = StandingAt("Equal", 499);
    auto unpaid = StandingAt("Unpaid", 100);
    // Sets the salaries, runs a step and returns the poster rider of the front bunch. The salaries
    // must be set first, as the poster is chosen when the step makes the bunches.
    const auto pay = [&](int cheapPay, int starPay, int equalPay) {
        cheap->rider->_threadSafeSalaryValue = cheapPay;
        star->rider->_threadSafeSalaryValue = starPay;
        equal->rider->_threadSafeSalaryValue = equalPay;
        unpaid->rider->_threadSafeSalaryValue = 0;
        Step({{cheap, 40}, {star, 40}, {equal, 40}, {unpaid, 40}});
        const auto bunches = session->Bunches();
        EXPECT_EQ(bunches->size(), 2u);
        EXPECT_FALSE(bunches->back()->posterPlayer);  // nobody paid there
        return bunches->front()->posterPlayer;
    };
    EXPECT_TRUE(pay(100, 900, 300) == star);
    // On equal pay the rider further ahead wins, so Star beats Equal here and Cheap beats Equal in
    // the next case.
    EXPECT_TRUE(pay(100, 900, 900) == star);
    EXPECT_TRUE(pay(500, 200, 500) == cheap);
    // A salary of 0 never makes a poster rider, so a bunch of unpaid riders has none.
    EXPECT_FALSE(pay(0, 0, 0));
}

TEST_F(SessionWorker, InALaterStageTheGeneralClassificationComesFirst) {
    Vendor& store = *Vendor::Instance();
    Kelm::Race tour;
    tour.id = "tour";
    tour.name = "Tour";
    tour.type = Kelm::RaceTypes::StageRace;
    tour.SetNewRaceDefaults();
    for (int day : {1, 2, 3}) {
        Kelm::RaceStage stage;
        stage.mapId = tour.mapId;
        stage.routeId = tour.routeId;
        stage.date = Engine::DateTime(2025, 5, day, 12, 0, 0, Engine::DateTimeKind::Utc);
        tour.AddStage(stage);
    }
    auto first = std::make_shared<Kelm::RaceResult>();
    first->id = "s1";
    store.raceResults.Set("s1", first);
    // Only the first stage gets a result. The second stage can therefore look back on a
    // classification, while the third finds none for the stage before it.
    tour.stages[0].resultsId = "s1";

    std::vector<std::pair<Engine::Handle<Player>, float>> speeds;
    std::vector<Engine::Handle<Player>> riders;
    for (int i = 0; i < 4; ++i) {
        // Made without joining the fixture's session, because every case below puts the same
        // riders into a racing session of its own.
        riders.push_back(MakeRider("R" + std::to_string(i)));
        store.riders.Set(riders.back()->rider->id, riders.back()->rider);
        // Pay rises with the index, from 100 for R0 to 400 for R3, so choosing by salary and
        // choosing by classification give different riders.
        riders.back()->rider->_threadSafeSalaryValue = 100 * (i + 1);
        speeds.emplace_back(riders.back(), 40);
    }
    // R3 is the best paid; R1 leads the classification, which also names a rider not here.
    first->gcResults.resize(3);
    first->gcResults[0].riderId = "absent";
    first->gcResults[1].riderId = "R1";
    first->gcResults[2].riderId = "R2";
    // The leader of the classification exists in the store but not in the session, so it has to be
    // passed over for not riding here and not for being unknown.
    store.riders.Set("absent", std::make_shared<Kelm::Rider>());
    store.riders.Get("absent")->id = "absent";

    struct Case {
        const char* name;
        int stageIndex;
        const char* poster;
    };
    const Case cases[] = {
        {"second stage: the classification's first rider here", 1, "R1"},
        {"third stage: its previous stage has no result", 2, "R3"},
        {"first stage: no previous stage", 0, "R3"},
    };
    for (const Case& k : cases) {
        auto racing = std::make_shared<Kelm::SessionRacing>(
            nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{},
            0, Kelm::Weather::Clear,
            tour.Stages()[static_cast<std::size_t>(k.stageIndex)].ToRace());
        racing->spline = road;
        for (std::size_t i = 0; i < riders.size(); ++i) {
            Controller(riders[i]).SetupMouse(road);
            // Half a unit between riders, from 500 back to 498.5, keeps all four in one bunch with
            // R0 in front. The poster rider is then never simply the first one.
            Controller(riders[i]).SetMouseTF(0.5f - 0.0005f * static_cast<float>(i));
            racing->players.push_back(riders[i]);
        }
        runtime.Step();
        racing->StartWorkerOnMainThread();
        // Set after the frame, as in Step(), because the frame's own averaging would overwrite
        // them.
        for (const auto& [p, kmph] : speeds)
            Controller(p).avgSpeedKmph = kmph;
        racing->WorkerStep();
        ASSERT_EQ(racing->Bunches()->size(), 1u) << k.name;
        const auto poster = racing->Bunches()->front()->posterPlayer;
        ASSERT_TRUE(poster) << k.name;
        EXPECT_EQ(poster->rider->id, k.poster) << k.name;
    }
}

TEST_F(SessionWorker, AnErrorSkipsTheRestOfItsStepOnlyAndIsLogged) {
    auto rider = StandingAt("Solo", 300);
    session->failuresLeft = 1;
    Engine::LogCapture log;
    Step();
    // The text of the exception ends up in the log line, behind the worker's prefix.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Session Worker FATAL: rider step broke"), 1);
    // The lists replaced before the error stay replaced; the riders were not stepped.
    EXPECT_EQ(session->PlayersSorted()->size(), 1u);
    EXPECT_EQ(session->Bunches()->size(), 1u);
    EXPECT_EQ(session->riderPasses, 0);
    EXPECT_EQ(Controller(rider)._distanceFromFinish, 99999.0f);
    // The failure was used up, so the same session carries on without a restart: the rider at 300
    // now has 700 left, and no second error is logged.
    Step();
    EXPECT_EQ(session->riderPasses, 1);
    EXPECT_NEAR(Controller(rider)._distanceFromFinish, 700, 1e-2f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

TEST_F(SessionWorker, TheThreadStepsWhenHandedAStepUntilStoppedAndIsJoinedThen) {
    StandingAt("Solo", 300);
    runtime.Step();
    Engine::LogCapture log;
    session->StartWorkerThread();
    EXPECT_TRUE(log.Contains("Start worker thread"));
    ASSERT_TRUE(session->WorkerThread);
    // The thread steps only when a frame hands it a step, and the step is done on return.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(session->riderPasses, 0);
    session->RunWorkerStepOnThread();
    // Can be read straight away, since the call comes back only after the worker has done the
    // step.
    EXPECT_EQ(session->riderPasses, 1);
    EXPECT_NEAR(Controller(session->players.front())._distanceFromFinish, 700, 1e-2f);
    session->RunWorkerStepOnThread();
    EXPECT_EQ(session->riderPasses, 2);
    // A second start is refused.
    session->StartWorkerThread();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "already"), 1);

    // Stopping wakes the waiting worker and joins it: no step comes afterwards, and handing
    // one over returns at once.
    const auto stopStart = std::chrono::steady_clock::now();
    session->StopWorkerThread();
    // The bound lies under a second, so a stop that first waited out a whole second between steps
    // would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::milliseconds(900));
    EXPECT_TRUE(session->Completed);
    // The thread object stays in place after the stop; not joinable means that it has been joined.
    EXPECT_FALSE(session->WorkerThread->joinable());
    session->RunWorkerStepOnThread();
    // Even a direct call does nothing once the session is completed, so a late caller cannot step
    // a stopped session.
    session->WorkerStep();
    EXPECT_EQ(session->riderPasses, 2);
}

TEST_F(SessionWorker, DroppingARunningSessionStopsAndJoinsItsThread) {
    StandingAt("Solo", 300);
    runtime.Step();
    // A weak pointer watches the session without keeping it alive, which a shared one would do.
    std::weak_ptr<ProbedSession> watched = session;
    session->StartWorkerThread();
    // The token keeps the stop state alive by itself, so it can still be asked after the thread
    // object has been destroyed with its session.
    const std::stop_token token = session->WorkerThread->get_stop_token();
    World::Instance()->session.reset();
    // The riders hold their session too; the last of them goes with its rider.
    for (const auto& p : runtime.FindObjectsOfType<Player>(true))
        runtime.Destroy(*p->gameObject);
    runtime.Step();
    // With the world and the riders out of the way this is the last owner, so the destructor runs
    // here and has to stop the thread.
    session.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(token.stop_requested());
    // Made again for TearDown.
    session = std::make_shared<ProbedSession>();
}

TEST_F(SessionWorker, BothPathsStepOncePerSimulatedSecondOnTheSameFrames) {
    const Engine::Handle<Player> solo = StandingAt("Solo", 300);
    for (const bool deterministic : {true, false}) {
        SCOPED_TRACE(deterministic ? "on the main thread" : "on its thread");
        session->StopWorkerThread();
        // A fresh session per round, so that the passes count from zero; the rider is shared by
        // both rounds.
        session = std::make_shared<ProbedSession>();
        session->spline = road;
        session->players = {solo};
        World& world = *World::Instance();
        world.session = session;
        // Has to be set before the start, which decides by it whether a thread is made.
        world.deterministicWorker = deterministic;
        Engine::LogCapture log;
        world.StartSessionWorker();
        EXPECT_EQ(static_cast<bool>(session->WorkerThread), !deterministic);
        EXPECT_EQ(log.Contains("Start worker thread"), !deterministic);
        // 0.1 s frames: the first frame steps, then every tenth, each step at the frame's end
        // and done when the next frame starts (as a program that reads between frames asks).
        std::vector<int> passes;
        for (int frame = 0; frame < 31; ++frame) {
            runtime.Step();
            // Without the wait the threaded round could read the count before the step of this
            // frame was done.
            world.WaitForSessionWorker();
            passes.push_back(session->riderPasses);
        }
        // Steps fall on frames 0, 10, 20 and 30, so 31 frames give four passes, the same on both
        // paths.
        EXPECT_EQ(passes[0], 1);
        EXPECT_EQ(passes[9], 1);
        EXPECT_EQ(passes[10], 2);
        EXPECT_EQ(passes[19], 2);
        EXPECT_EQ(passes[20], 3);
        EXPECT_EQ(passes[30], 4);
        // A stopped session is not stepped again.
        session->StopWorkerThread();
        // Twenty frames are two simulated seconds, in which a running session would have stepped
        // twice more.
        runtime.RunFrames(20);
        EXPECT_EQ(session->riderPasses, 4);
    }
}

TEST_F(SessionWorker, AChangedRiderListIsPublishedForTheWorkerByTheNextFrame) {
    auto first = StandingAt("First", 300);
    World::Instance()->deterministicWorker = true;
    World::Instance()->StartSessionWorker();
    runtime.Step();
    EXPECT_EQ(session->PublishedWorkerInputs()->players.size(), 1u);
    // Added to the session's list directly, without telling the worker; the next frame has to
    // notice the change and publish it.
    auto second = StandingAt("Second", 200);
    runtime.Step();
    const auto inputs = session->PublishedWorkerInputs();
    ASSERT_EQ(inputs->players.size(), 2u);
    // Asserted, as the next line would otherwise go through a null pointer.
    ASSERT_NE(inputs->Find(second), nullptr);
    EXPECT_EQ(inputs->Find(second)->riderId, "Second");
    // A removal is published at once, with no frame in between, so a later step does not work on a
    // rider about to be destroyed.
    session->RemovePlayer(first);
    EXPECT_EQ(session->PublishedWorkerInputs()->players.size(), 1u);
    EXPECT_EQ(session->PublishedWorkerInputs()->Find(first), nullptr);
}

}  // namespace

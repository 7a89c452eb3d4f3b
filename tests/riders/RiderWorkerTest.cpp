#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/Riders/RiderWorkerStep.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"

namespace {

// One averaging sample a frame: the fixed frame is the sampling interval.
struct RiderAverages : RiderFixture {
    RiderAverages() : RiderFixture(0.1f) {}

    // A computer rider held at a power the test sets, on a long straight road.
    Engine::Handle<Player> Rider(float watts) {
        auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 5000);
        Engine::Handle<Player> p = MakeRider("Averaged");
        Physiology(p).active = false;
        RiderController& c = Controller(p);
        c.SetupMouse(road);
        c.watts = watts;
        return p;
    }

    // Steps until the ride has taken `samples` samples.
    void RunSamples(const RiderController& c, int samples) {
        for (int guard = 0; c.avgPowerCount < samples && guard < 10 * samples; ++guard)
            runtime.Step();
        ASSERT_EQ(c.avgPowerCount, samples);
    }
};

TEST_F(RiderAverages, WindowsStartAgainWhenFullAndRideAndBlockSumsNever) {
    struct Case {
        int samples;
        int count3s, count5s, count10s;
    };
    const Case cases[] = {
        {1, 1, 1, 1},    {29, 29, 29, 29},   {30, 30, 30, 30}, {31, 1, 31, 31},   {50, 20, 50, 50},
        {51, 21, 1, 51}, {100, 10, 50, 100}, {101, 11, 1, 1},  {250, 10, 50, 50},
    };
    auto rider = Rider(200);
    RiderController& c = Controller(rider);
    for (const Case& k : cases) {
        RunSamples(c, k.samples);
        EXPECT_EQ(c.avgPowerCount3s, k.count3s) << k.samples;
        EXPECT_EQ(c.avgGradCount5s, k.count5s) << k.samples;
        EXPECT_EQ(c.avgPowerCount10s, k.count10s) << k.samples;
        EXPECT_EQ(c.avgGradCount10s, k.count10s) << k.samples;
        EXPECT_EQ(c.avgPowerCountBlock, k.samples) << k.samples;
        EXPECT_EQ(c.avgCadCountBlock, k.samples) << k.samples;
    }
}

TEST_F(RiderAverages, AThreeSecondAverageJustAfterItsWindowStartsAgainIsTheNewestSample) {
    auto rider = Rider(100);
    RiderController& c = Controller(rider);
    RunSamples(c, 30);
    EXPECT_FLOAT_EQ(c.GetPower3sAvg(), 100.0f);
    c.watts = 400;
    RunSamples(c, 31);
    EXPECT_FLOAT_EQ(c.GetPower3sAvg(), 400.0f);
    EXPECT_FLOAT_EQ(c.avgtruewatts3s, 400.0f);
    // The longer windows and the ride still hold the earlier samples.
    const float mean = (30 * 100.0f + 400.0f) / 31.0f;
    EXPECT_NEAR(c.avgwatts10s, mean, 1e-3f);
    EXPECT_NEAR(c.AvgWatts(), mean, 1e-3f);
    EXPECT_NEAR(c.AvgWattsBlock(), mean, 1e-3f);
    // Without a trainer the raw power window holds zeros.
    EXPECT_EQ(c.PowerReading(), 0.0f);
    EXPECT_EQ(c.avgwatts3sR, 0.0f);
}

// A fixed series: 3 s at 200 W, a 1 s dropout at 0 W, a pause, then 300 W. The
// windows hold what they should, nothing reads NaN, and a paused ride takes no samples.
TEST_F(RiderAverages, AFixedSeriesWithADropoutAndAPauseKeepsEveryWindowFinite) {
    auto rider = Rider(200);
    RiderController& c = Controller(rider);
    // Before the first sample every average is 0, never NaN.
    for (float value : {c.GetPower3sAvg(), c.avgwatts10s, c.GetAvgGrad5s(), c.GetAvgSpeed(),
                        c.AvgWpkg3s(), c.DisplayWpkg()})
        EXPECT_EQ(value, 0.0f);
    RunSamples(c, 30);
    EXPECT_FLOAT_EQ(c.GetPower3sAvg(), 200.0f);
    c.watts = 0;
    RunSamples(c, 40);
    EXPECT_FLOAT_EQ(c.GetPower3sAvg(), 0.0f) << "the new window holds only the dropout";
    EXPECT_NEAR(c.avgwatts10s, 30 * 200.0f / 40, 1e-3f);

    const float before3s = c.GetPower3sAvg(), before10s = c.avgwatts10s;
    Engine::Time::SetTimeScale(0.0f);
    for (int i = 0; i < 50; ++i)
        runtime.Step();
    Engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(c.avgPowerCount, 40) << "a paused ride takes no samples";
    EXPECT_EQ(c.GetPower3sAvg(), before3s);
    EXPECT_EQ(c.avgwatts10s, before10s);

    c.watts = 300;
    RunSamples(c, 60);
    EXPECT_NEAR(c.GetPower3sAvg(), 300.0f * 20 / 30, 1e-3f) << "ten dropouts, twenty at 300 W";
    EXPECT_NEAR(c.avgwatts10s, (30 * 200.0f + 20 * 300.0f) / 60, 1e-3f);
    for (float value : {c.GetPower3sAvg(), c.avgwatts10s, c.GetAvgGrad5s(), c.GetAvgGrad10s(),
                        c.GetAvgSpeed(), c.AvgWatts()})
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(RiderAverages, ThreeSecondSpeedIsTheMeanOfItsWindowAndRideSpeedFollowsDistance) {
    auto rider = Rider(300);
    RiderController& c = Controller(rider);
    rider->riderAI->rolledOut = true;
    // The speed each sample reads is the one the last frame's motion left.
    std::vector<float> window;
    float sampledDistance = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const float before = c.speedMs;
        const float distance = c.distanceRidden;
        const int count = c.avgPowerCount;
        runtime.Step();
        if (c.avgPowerCount == count)
            continue;
        sampledDistance = distance;
        if (c.avgPowerCount3s == 1)
            window.clear();
        window.push_back(before * 3.6f);
        const float mean =
            std::accumulate(window.begin(), window.end(), 0.0f) / static_cast<float>(window.size());
        ASSERT_NEAR(c.avgSpeedKmph3s, mean, 1e-3f * std::max(mean, 1.0f)) << frame;
    }
    EXPECT_GT(c.avgSpeedKmph3s, 10.0f);
    // The ride's speed as the last sample saw it, before that frame's motion.
    const float ride = sampledDistance / c.TimeElapsed() * 3.6f * World::SpeedMult;
    ASSERT_GT(ride, 10.0f);
    EXPECT_NEAR(c.GetAvgSpeed(), ride, 1e-3f * ride);
    EXPECT_NEAR(c.avgSpeedKmph, ride, 1e-3f * ride);
}

TEST_F(RiderAverages, AveragedWpkgDividesByTheBodyWeightWhateverTheBikeWeighs) {
    for (const float bike : {0.0f, 6.8f, 15.0f}) {
        auto rider = Rider(280);
        // After the kit is mounted, which sets the bike's weight from its item.
        runtime.Step();
        rider->weightKg = 70;
        rider->bikeWeight = bike;
        RiderController& c = Controller(rider);
        RunSamples(c, 20);
        EXPECT_NEAR(rider->weightKgTotal, 70.0f + bike, 1e-4f);
        EXPECT_NEAR(c.AvgWpkg(), 4.0f, 1e-5f) << bike;
        EXPECT_NEAR(c.AvgWpkg3s(), 4.0f, 1e-5f) << bike;
        EXPECT_NEAR(c.GetWpkg3sAvg(), 4.0f, 1e-5f) << bike;
        EXPECT_NEAR(c.GetWpkg10sAvg(), 4.0f, 1e-5f) << bike;
        EXPECT_NEAR(c.GetWpkgTrue3sAvg(), 4.0f, 1e-5f) << bike;
        // The instantaneous figure divides by the total.
        EXPECT_NEAR(c.NetWpkg(), 280.0f / (70.0f + bike), 1e-4f) << bike;
        runtime.Destroy(*rider->gameObject);
    }
}

TEST_F(RiderAverages, AWorkoutBlockStartsItsAveragesAgain) {
    auto rider = Rider(150);
    RiderController& c = Controller(rider);
    RunSamples(c, 40);
    c.ResetAvgWattsBlock();
    c.ResetAvgCadBlock();
    EXPECT_EQ(c.AvgWattsBlock(), 0.0f);
    EXPECT_EQ(c.AvgCadenceBlock(), 0.0f);
    EXPECT_EQ(c.avgPowerCountBlock, 0);
    EXPECT_EQ(c.avgCadCountBlock, 0);
    c.watts = 250;
    std::vector<float> cadences;
    for (int samples = 41; samples <= 45; ++samples) {
        cadences.push_back(c.Cadence());
        RunSamples(c, samples);
    }
    EXPECT_EQ(c.avgPowerCountBlock, 5);
    EXPECT_FLOAT_EQ(c.AvgWattsBlock(), 250.0f);
    EXPECT_NEAR(c.AvgCadenceBlock(), std::accumulate(cadences.begin(), cadences.end(), 0.0f) / 5.0f,
                1e-3f);
    EXPECT_NEAR(c.AvgWatts(), (40 * 150.0f + 5 * 250.0f) / 45.0f, 1e-3f);
}

// Riders standing on a straight route of eleven control points 100 units apart, stepped by
// the worker pass on the main thread.
struct RiderWorker : RiderFixture {
    std::shared_ptr<Kelm::SessionTraining> session;
    Engine::Handle<GameSpline> road;

    void SetUp() override {
        RiderFixture::SetUp();
        road = MakeRoad({0, 0, 0}, {0, 0, 1}, 1000);
        session = std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
        World::Instance()->session = session;
    }

    Engine::Handle<Player> StandingAt(const std::string& id, float tf) {
        Engine::Handle<Player> p = MakeRider(id);
        RiderController& c = Controller(p);
        c.SetupMouse(road);
        c.SetMouseTF(tf);
        c.breakingForce = 1;
        return p;
    }

    std::uint64_t Key(const Engine::Handle<Player>& p) { return p->gameObject->InstanceId(); }
    SplineControlPoint& Cp(int index) { return *road->ControlPoint(index); }
};

TEST_F(RiderWorker, DistancesAndTimesToTheFinishAndTheLeader) {
    auto leader = StandingAt("Leader", 0.55f);
    auto chaser = StandingAt("Chaser", 0.25f);
    auto last = StandingAt("Last", 1.0f);
    auto nowhere = MakeRider("Nowhere");
    session->SetPlayersSorted({leader, chaser, last, nowhere});
    runtime.Step();
    EXPECT_EQ(Controller(chaser)._distanceFromFinish, 99999.0f);
    EXPECT_EQ(RiderWorkerStep::Run(*session), 4);

    struct Case {
        const char* name;
        Engine::Handle<Player> rider;
        float fromStart, fromFinish, fromFront;
    };
    const Case cases[] = {
        {"leader", leader, 500, 500, 0},
        {"chaser", chaser, 200, 800, 300},
        {"on the last control point", last, 1000, 0, -500},
        {"without a mouse", nowhere, 0, 9999, 9499},
    };
    for (const Case& k : cases) {
        const RiderController& c = Controller(k.rider);
        EXPECT_NEAR(c._distanceFromStart, k.fromStart, 1e-2f) << k.name;
        EXPECT_NEAR(c.GetDistanceFromStart(), k.fromStart, 1e-2f) << k.name;
        EXPECT_NEAR(c._distanceFromFinish, k.fromFinish, 1e-2f) << k.name;
        EXPECT_NEAR(c._distanceFromFront, k.fromFront, 1e-2f) << k.name;
        // Standing still the average speed is 0 km/h: the estimate uses 1 km/h.
        EXPECT_EQ(c.avgSpeedKmph, 0.0f) << k.name;
        EXPECT_NEAR(c._timeFromFinish, k.fromFinish / 1000.0f * 3600.0f, 1e-2f) << k.name;
    }
}

TEST_F(RiderWorker, TheGapToTheLeaderComesFromThePassingTimesAndGoesStale) {
    auto leader = StandingAt("Leader", 0.55f);
    auto chaser = StandingAt("Chaser", 0.25f);
    session->SetPlayersSorted({leader, chaser});
    runtime.Step();
    RiderController& c = Controller(chaser);
    const RiderController& front = Controller(leader);
    EXPECT_EQ(c.timecheckCp.get(), &Cp(2));
    Cp(2).SetTimeCheck(*leader->gameObject, 10.0f);
    Cp(2).SetTimeCheck(*chaser->gameObject, 17.5f);
    Cp(5).SetTimeCheck(*leader->gameObject, 20.0f);
    runtime.Step();
    EXPECT_FALSE(c.TimecheckFromFrontAvailable());
    RiderWorkerStep::Run(*session);
    EXPECT_FLOAT_EQ(c._timeFromFront, 7.5f);
    EXPECT_EQ(front._timeFromFront, 0.0f);
    EXPECT_EQ(front._distanceFromFront, 0.0f);
    // The main thread takes the mark over in its next frame.
    EXPECT_TRUE(c._timecheckUpdated);
    runtime.Step();
    EXPECT_FALSE(c._timecheckUpdated);
    EXPECT_TRUE(c.TimecheckFromFrontAvailable());

    // On to a control point the leader never passed: the old gap stays, and once a second of
    // worker passes brings nothing fresh it is unavailable 10 s later.
    c.SetMouseTF(0.35f);
    runtime.Step();
    EXPECT_EQ(c.timecheckCp.get(), &Cp(3));
    EXPECT_GT(Cp(3).Timecheck(Key(chaser)), 0.0f);
    EXPECT_EQ(Cp(3).Timecheck(Key(leader)), 0.0f);
    for (int second = 1; second <= 11; ++second) {
        RiderWorkerStep::Run(*session);
        EXPECT_FLOAT_EQ(c._timeFromFront, 7.5f) << second;
        EXPECT_FALSE(c._timecheckUpdated) << second;
        RunSeconds(1.0f);
        EXPECT_EQ(c.TimecheckFromFrontAvailable(), second < 10) << second;
    }
}

TEST_F(RiderWorker, WithoutASortedListOrLeaderOnlyTheDistancesAreStepped) {
    auto leader = StandingAt("Leader", 0.55f);
    auto chaser = StandingAt("Chaser", 0.25f);
    runtime.Step();
    RiderController& c = Controller(chaser);
    c._distanceFromFront = 42;
    c.UpdateWorker(*session);
    EXPECT_NEAR(c._distanceFromFinish, 800.0f, 1e-2f);
    EXPECT_EQ(c._distanceFromFront, 42.0f);

    // A leader destroyed during the ride is read as missing; the pass skips it.
    session->SetPlayersSorted({leader, chaser});
    runtime.Destroy(*leader->gameObject);
    runtime.Step();
    EXPECT_EQ(RiderWorkerStep::Run(*session), 1);
    EXPECT_EQ(c._distanceFromFront, 42.0f);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/Riders/RiderWorkerStep.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"

namespace {

// The session worker's pattern: the main thread rides frames and re-sorts the riders list
// once a simulated second; a thread of its own runs one worker pass per simulated second
// meanwhile. Built with ThreadSanitizer (scripts/tsan.sh) this shows the worker's reads race
// with nothing the main thread writes.
struct RiderWorkerThread : RiderFixture {
    RiderWorkerThread() : RiderFixture(0.2f) {}

    void SetUp() override {
        RiderFixture::SetUp();
        // One physics step a frame: the run is about threads, not about the body's easing,
        // and five minutes of 50 riders' triggers at the default step take too long.
        runtime.Clock().fixedDeltaTime = 0.2f;
    }
};

TEST_F(RiderWorkerThread, FiftyRidersForFiveMinutesWithTheWorkerOnItsThread) {
    constexpr int Riders = 50;
    constexpr int Seconds = 300;
    ASSERT_TRUE(runtime.Scenes().LoadScene("RidersParadise"));
    for (const auto& tile : Kelm::Terrain::TerrainStreaming::Instance()->streamableTerrains)
        ASSERT_TRUE(runtime.Scenes().LoadScene(tile.regularSceneName));
    std::vector<Engine::Handle<GameSpline>> roads;
    for (const auto& spline : runtime.FindObjectsOfType<GameSpline>()) {
        if (spline->GetSpline().Length() > 300.0f)
            roads.push_back(spline);
    }
    ASSERT_FALSE(roads.empty());

    auto session = std::make_shared<Kelm::SessionTraining>(
        nullptr, nullptr, nullptr, Kelm::Discipline::Road,
        std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
    World::Instance()->session = session;
    Kelm::Session::PlayerList riders;
    for (int i = 0; i < Riders; ++i) {
        Engine::Handle<Player> p = MakeRider("Worker" + std::to_string(i), 65 + i % 10,
                                             3.2f + 0.02f * static_cast<float>(i));
        RiderController& c = Controller(p);
        // Two riders to a road and place, so that they draft and cross control points together.
        c.SetupMouse(roads[static_cast<std::size_t>(i / 2) % roads.size()]);
        c.SetMouseTF(0.01f * static_cast<float>(i % 4));
        p->riderAI->rolledOut = true;
        riders.push_back(p);
    }
    session->players = riders;
    session->SetPlayersSorted(riders);
    runtime.Step();
    for (const auto& p : riders)
        Physiology(p).SetWPKG(3.0f + 0.02f * static_cast<float>(p->weightKg));

    Engine::LogCapture log;
    std::mutex mutex;
    std::condition_variable wake;
    int secondsRidden = 0;
    int passes = 0;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        int done = 0;
        while (true) {
            wake.wait(lock, [&] { return stop || secondsRidden > done; });
            if (secondsRidden == done && stop)
                return;
            done = secondsRidden;
            lock.unlock();
            RiderWorkerStep::Run(*session);
            lock.lock();
            ++passes;
        }
    });

    const int framesPerSecond = static_cast<int>(std::lround(1.0f / runtime.FrameTime()));
    for (int second = 1; second <= Seconds; ++second) {
        for (int frame = 0; frame < framesPerSecond; ++frame)
            runtime.Step();
        // The riders list re-sorts by distance to the finish and publishes a new list.
        Kelm::Session::PlayerList sorted = riders;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return Controller(a)._distanceFromFinish < Controller(b)._distanceFromFinish;
        });
        session->SetPlayersSorted(std::move(sorted));
        {
            std::lock_guard lock(mutex);
            secondsRidden = second;
        }
        wake.notify_one();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_one();
    worker.join();

    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, Seconds);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "rider worker step"), 0);
    // Every rider was stepped and rode: its distances and estimates are real numbers.
    for (const auto& p : riders) {
        const RiderController& c = Controller(p);
        EXPECT_LT(c._distanceFromFinish, 99999.0f) << p->gameObject->name;
        EXPECT_TRUE(std::isfinite(c._timeFromFinish)) << p->gameObject->name;
        EXPECT_GT(c.distanceRidden, 100.0f) << p->gameObject->name;
        EXPECT_GT(c.avgSpeedKmph, 0.0f) << p->gameObject->name;
    }
    EXPECT_GT(Physiology(riders.front()).netZone, 0.0f);
}

}  // namespace

// A one-day race on the test map with the session worker on its own thread, from loading to
// the quit. Built with ThreadSanitizer (scripts/tsan.sh) it shows that the worker's reads race
// with nothing the main thread writes, and that the thread is gone once the ride is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Engine.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

TEST(WorkerRace, TwentyRidersRaceWithTheWorkerOnItsThreadUntilTheQuit) {
    constexpr int Riders = 20;
    // Long frames, one physics step each: the run is about threads, not the body's easing.
    constexpr float Frame = 0.25f;
    constexpr int Seconds = 60;  // the field is still on the road: the short route takes longer
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    Engine::Runtime runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return runtime.Scenes().GetSceneByName("StartMenu") != nullptr; }));
    World& world = *World::Instance();
    Vendor& store = *Vendor::Instance();
    LoadTestMapRecords(store);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->campaign.teamId = "career";
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (int t = 0; t < 4; ++t) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = t == 0 ? "career" : "team" + std::to_string(t);
        team->name = "Team " + std::to_string(t);
        store.teams.Set(team->id, team);
        for (int r = 0; r < Riders / 4; ++r) {
            auto rider = AddStoredRider(store, team->id + "-" + std::to_string(r), team->id);
            rider->stats.ftp = 3.5f + 0.1f * static_cast<float>(r);
            entrants.push_back(rider);
        }
    }
    std::shared_ptr<Kelm::Race> race = store.races.Get("RidersParadise-Classic");
    ASSERT_TRUE(race);
    Engine::LogCapture log;
    auto session = world.StartRacing(race, entrants.front(), entrants, 36000, Kelm::Weather::Clear,
                                     0, 0, 1, 0, 10);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded && !world.SceneLoading; }, 5000));
    ASSERT_EQ(session->players.size(), static_cast<std::size_t>(Riders));
    EXPECT_TRUE(log.Contains("Start worker thread"));
    ASSERT_TRUE(session->WorkerThread);
    EXPECT_TRUE(session->WorkerThread->joinable());

    // The roll-out screen's start: the countdown, then every rider is let go.
    world.RollOut();
    runtime.Clock().fixedDeltaTime = Frame;
    for (int frame = 0; frame < static_cast<int>(Seconds / Frame); ++frame)
        runtime.Step(Frame);

    // The worker ran on its thread all along: every rider is placed and in a bunch, and every
    // rider's own step ran.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Session Worker FATAL"), 0);
    const auto sorted = session->PlayersSorted();
    ASSERT_EQ(sorted->size(), static_cast<std::size_t>(Riders));
    std::set<int> places;
    std::size_t inBunches = 0;
    for (const auto& bunch : *session->Bunches())
        inBunches += bunch->players.size();
    EXPECT_EQ(inBunches, static_cast<std::size_t>(Riders));
    float furthest = 0;
    for (const auto& player : *sorted) {
        const RiderController& c = *player->riderController;
        places.insert(c.positionOnRoad);
        EXPECT_TRUE(c.CurrentBunch.load()) << player->gameObject->name;
        EXPECT_GE(c.PositionInBunch, 1) << player->gameObject->name;
        EXPECT_LT(c._distanceFromFinish, 99999.0f) << player->gameObject->name;
        furthest = std::max(furthest, c.distanceRidden);
    }
    EXPECT_EQ(places.size(), static_cast<std::size_t>(Riders));
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(*places.rbegin(), Riders);
    EXPECT_GT(furthest, 10.0f);

    // Leaving the ride stops the worker and waits for it.
    world.QuitGame();
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world.Unloading(); }, 5000));
    EXPECT_TRUE(session->Completed);
    EXPECT_FALSE(session->WorkerThread->joinable());
}

}  // namespace

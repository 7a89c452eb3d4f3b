// Drafting in a whole road race through the world: nothing is called by hand, so the frame
// loop itself must hand each rider's sample to the worker, take its draft partner back and
// pull the rider towards it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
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
#include "Scripts/Riders/RiderSphere.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Engine.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

struct RiderState {
    bool drafting = false;  // has a partner that takes air off it
    float speedMs = 0, gradAngle = 0, netWpkg = 0, ridingWpkg = 0, attractWpkg = 0;
};

RiderState StateOf(const RiderController& c) {
    RiderState s;
    s.drafting = c.ClosestRider().Alive() && c.dragCoeff < 1.0f;
    s.speedMs = c.speedMs;
    s.gradAngle = c.gradAngle;
    const float w = c.player->weightKgTotal;
    s.netWpkg = c.NetWatts() / w;
    s.ridingWpkg = c.GetWatts() / w;
    s.attractWpkg = c.attractWpkg;
    return s;
}

TEST(DraftRace, AfterTheRollOutMostRidersDraftAndSpendLessThanRidersInTheWind) {
    constexpr int Riders = 20;
    constexpr float Frame = 0.2f;
    constexpr int Seconds = 45;
    constexpr int SampleFrom = 25;  // the roll-out is over and the field has closed up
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
    // The worker stepped by the frame: the same race every run.
    world.deterministicWorker = true;
    auto session =
        world.StartRacing(race, nullptr, entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    ASSERT_TRUE(session);
    // Until the line-up every rider stands at the start of the route: a rider that tracked
    // the others there would make loading cost the cube of the field.
    std::size_t trackedBeforeLineUp = 0;
    int loadingFrames = 0;
    ASSERT_TRUE(RunFramesUntil(
        runtime,
        [&] {
            bool linedUp = false;
            std::size_t tracked = 0;
            for (const Engine::Handle<Player>& player : session->players) {
                linedUp = linedUp || player->LinedUp;
                if (auto sphere = player->gameObject->GetComponentInChildren<RiderSphere>())
                    tracked += sphere->overlappingPlayers.size();
                tracked += player->riderController->draftRiders.size();
            }
            if (!linedUp && session->players.size() > 1) {
                ++loadingFrames;
                trackedBeforeLineUp = std::max(trackedBeforeLineUp, tracked);
            }
            return session->loaded && !world.SceneLoading;
        },
        5000));
    ASSERT_EQ(session->players.size(), static_cast<std::size_t>(Riders));
    EXPECT_GT(loadingFrames, 0);
    EXPECT_EQ(trackedBeforeLineUp, 0u) << "riders in each other's avoidance or draft lists";
    world.RollOut();
    runtime.Clock().fixedDeltaTime = Frame;

    int samples = 0, draftingSum = 0, pulled = 0;
    // Riders in the draft against riders in the wind at the same speed on the same slope.
    int pairs = 0;
    double spendRatioSum = 0;
    for (int frame = 0; frame < static_cast<int>(Seconds / Frame); ++frame) {
        runtime.Step(Frame);
        if (static_cast<float>(frame) * Frame < SampleFrom || frame % 5 != 0)
            continue;
        std::vector<RiderState> states;
        for (const Engine::Handle<Player>& player : session->players) {
            ASSERT_TRUE(player->riderAI->rolledOut) << player->gameObject->name;
            states.push_back(StateOf(*player->riderController));
        }
        ++samples;
        for (const RiderState& s : states) {
            draftingSum += s.drafting;
            pulled += s.attractWpkg > 0;
            if (!s.drafting) {
                // In the wind a rider spends all the power that moves it.
                EXPECT_NEAR(s.netWpkg, s.ridingWpkg, 1e-4f);
                continue;
            }
            EXPECT_LT(s.netWpkg, s.ridingWpkg);
            for (const RiderState& wind : states) {
                if (wind.drafting || wind.speedMs <= 0 ||
                    std::fabs(wind.speedMs - s.speedMs) > 0.02f * wind.speedMs ||
                    std::fabs(wind.gradAngle - s.gradAngle) > 0.2f)
                    continue;
                ++pairs;
                spendRatioSum += s.netWpkg / wind.netWpkg;
            }
        }
    }
    ASSERT_GT(samples, 0);
    // Most of the field sits on a wheel (the lone leaders cannot).
    const double drafting = static_cast<double>(draftingSum) / samples;
    EXPECT_GE(drafting, 0.6 * Riders) << "riders with a draft partner on average";
    // Some of them are drawn up to their partner.
    EXPECT_GT(pulled, 0);
    ASSERT_GT(pairs, 0) << "no rider in the wind rode as fast as one in the draft";
    EXPECT_LT(spendRatioSum / pairs, 0.95) << "draft against wind power at the same speed";

    world.QuitGame();
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world.Unloading(); }, 5000));
}

}  // namespace

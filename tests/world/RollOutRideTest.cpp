// The roll-out of a one-day race in the booted game: the riders lined up on the grid, the
// start button, the countdown, and the riders riding off over the start line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Riders/RiderEngine.h"
#include "WorldFixture.h"
#include "engine/Spline/SplineFollower.h"
#include "engine/UI/UI.h"
#include "engine/UI/UIAnimation.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

float MenuAlpha(Engine::Runtime& runtime, const char* path) {
    Engine::Handle<Engine::GameObject> menu = runtime.Find(path);
    auto group = menu ? menu->GetComponent<Engine::CanvasGroup>() : nullptr;
    return group ? group->alpha : -1.0f;
}

}  // namespace

TEST(RollOutRide, TheStartButtonRollsOutARaceWhoseRidersThenRide) {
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
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = team->name = id;
        store.teams.Set(id, team);
    }
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (const char* id : {"me-0001", "mate-0002", "rival-0003", "rival-0004"})
        entrants.push_back(AddStoredRider(store, id, id[0] == 'r' ? "rival" : "career"));
    std::shared_ptr<Kelm::Race> race = store.races.Get("RidersParadise-Classic");
    ASSERT_TRUE(race);
    auto session = world.StartRacing(race, entrants[0], entrants, 36000, Kelm::Weather::Clear, 0, 0,
                                     0.8f, 0, 100 / World::WorldMeterFactor);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded && !world.SceneLoading; }, 5000));

    // Lined up on the grid and held there, behind the start line.
    ASSERT_EQ(session->originPlayers.size(), entrants.size());
    for (const Engine::Handle<Player>& player : session->players) {
        EXPECT_TRUE(player->LinedUp);
        EXPECT_EQ(player->riderController->breakingForce, 1.0f);
        EXPECT_FALSE(player->riderAI->StartedRiding());
    }
    // The in-race screen overlays the roll-out screen, whose start button is live.
    EXPECT_GT(MenuAlpha(runtime, "GameUI/Rollout"), 0.0f);
    Engine::Handle<Engine::GameObject> start = runtime.Find("GameUI/Rollout/StartRacingButton");
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->GetComponent<Engine::Button>()->Press());
    runtime.Step(0.05f);
    auto countdown = runtime.Find("GameUI/Countdown")->GetComponent<Engine::UIAnimation>();
    ASSERT_TRUE(countdown);
    EXPECT_TRUE(countdown->IsPlaying("CountdownRace"));
    const auto ride = [&](float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / 0.05f); ++frame)
            runtime.Step(0.05f);
    };
    ride(1.0f);
    EXPECT_GT(MenuAlpha(runtime, "GameUI/Countdown"), 0.0f);
    EXPECT_EQ(MenuAlpha(runtime, "GameUI/Rollout"), 0.0f);
    EXPECT_FALSE(session->Started());
    ride(2.5f);
    EXPECT_TRUE(session->Started());
    for (const Engine::Handle<Player>& player : session->players)
        EXPECT_TRUE(player->riderAI->StartedRiding());

    // The computer riders ride over the start line, roll out and race at their zone; the own
    // rider rides on the trainer's power, which this test gives none.
    ride(60.0f);
    EXPECT_EQ(MenuAlpha(runtime, "GameUI/Countdown"), 0.0f);
    for (const Engine::Handle<Player>& player : session->players) {
        if (player == session->myPlayer)
            continue;
        SCOPED_TRACE(player->gameObject->name);
        EXPECT_TRUE(player->riderAI->rolledOut);
        EXPECT_GT(player->riderController->MouseController()->Distance(), session->runinLength);
        EXPECT_GT(player->riderController->speedMs, 3.0f);
        EXPECT_GT(player->gameObject->GetComponent<RiderEngine>()->wpkgTo, 2.0f);
    }
    world.QuitGame();
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world.Unloading(); }, 5000));
}

// The roll-out of a one-day race in the booted game: the riders lined up on the grid, the
// start button, the countdown, and the riders riding off over the start line.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BootedRaceFixture.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Riders/RiderEngine.h"
#include "WorldFixture.h"
#include "engine/Spline/SplineFollower.h"
#include "engine/UI/UI.h"
#include "engine/UI/UIAnimation.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

class RollOutRide : public BootedRaceFixture {
protected:
    // The race started with the first entrant as the player's rider, once it has loaded.
    std::shared_ptr<Kelm::SessionRacing> StartAndLoad(std::shared_ptr<Kelm::Race> race) {
        auto session = world->StartRacing(race, entrants[0], entrants, 36000, Kelm::Weather::Clear,
                                          0, 0, 0.8f, 0, 100 / World::WorldMeterFactor);
        if (session && !RunFramesUntil(
                           runtime, [&] { return session->loaded && !world->SceneLoading; }, 5000))
            return nullptr;
        return session;
    }

    void Ride(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / 0.05f); ++frame)
            runtime.Step(0.05f);
    }

    bool PressStart() {
        Engine::Handle<Engine::GameObject> start = runtime.Find("GameUI/Rollout/StartRacingButton");
        return start && start->GetComponent<Engine::Button>()->Press();
    }
};

}  // namespace

TEST_F(RollOutRide, TheStartButtonRollsOutARaceWhoseRidersThenRide) {
    std::shared_ptr<Kelm::Race> race = store->races.Get("RidersParadise-Classic");
    ASSERT_TRUE(race);
    auto session = StartAndLoad(race);
    ASSERT_TRUE(session);

    // Lined up on the grid and held there, behind the start line.
    ASSERT_EQ(session->originPlayers.size(), entrants.size());
    for (const Engine::Handle<Player>& player : session->players) {
        EXPECT_TRUE(player->LinedUp);
        EXPECT_EQ(player->riderController->breakingForce, 1.0f);
        EXPECT_FALSE(player->riderAI->StartedRiding());
    }
    // The in-race screen overlays the roll-out screen, whose start button is live.
    EXPECT_GT(MenuAlpha("GameUI/Rollout"), 0.0f);
    ASSERT_TRUE(PressStart());
    runtime.Step(0.05f);
    auto countdown = runtime.Find("GameUI/Countdown")->GetComponent<Engine::UIAnimation>();
    ASSERT_TRUE(countdown);
    EXPECT_TRUE(countdown->IsPlaying("CountdownRace"));
    Ride(1.0f);
    EXPECT_GT(MenuAlpha("GameUI/Countdown"), 0.0f);
    EXPECT_EQ(MenuAlpha("GameUI/Rollout"), 0.0f);
    EXPECT_FALSE(session->Started());
    Ride(2.5f);
    EXPECT_TRUE(session->Started());
    for (const Engine::Handle<Player>& player : session->players)
        EXPECT_TRUE(player->riderAI->StartedRiding());

    // The computer riders ride over the start line, roll out and race at their zone; the own
    // rider rides on the trainer's power, which this test gives none.
    Ride(60.0f);
    EXPECT_EQ(MenuAlpha("GameUI/Countdown"), 0.0f);
    for (const Engine::Handle<Player>& player : session->players) {
        if (player == session->myPlayer)
            continue;
        SCOPED_TRACE(player->gameObject->name);
        EXPECT_TRUE(player->riderAI->rolledOut);
        EXPECT_GT(player->riderController->MouseController()->Distance(), session->runinLength);
        EXPECT_GT(player->riderController->speedMs, 3.0f);
        EXPECT_GT(player->gameObject->GetComponent<RiderEngine>()->wpkgTo, 2.0f);
    }

    // Each frame the wheels roll with the rider: the distance it moved over the wheel's radius,
    // whatever its speed.
    std::vector<std::pair<Engine::Transform*, Engine::Quaternion>> wheels;
    for (const Engine::Handle<Player>& player : session->players) {
        Engine::Transform* wheel =
            player->gameObject->transform.Find(RiderController::FrontWheelPath);
        ASSERT_NE(wheel, nullptr) << player->gameObject->name;
        wheels.emplace_back(wheel, wheel->LocalRotation());
    }
    runtime.Step(0.05f);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const RiderController& controller = *session->players[i]->riderController;
        const auto& [wheel, before] = wheels[i];
        const float rolled = controller.displacement /
                             (RiderController::WheelRadius * wheel->LossyScale().y) *
                             Engine::Mathf::Rad2Deg;
        EXPECT_NEAR(Engine::Quaternion::Angle(before, wheel->LocalRotation()), rolled, 0.5f)
            << session->players[i]->gameObject->name << " moved " << controller.displacement;
    }
}

TEST_F(RollOutRide, TimeTrialRidersRollUpOntoTheRampAndStartOneByOne) {
    auto race = std::make_shared<Kelm::Race>(store->races.Get("RidersParadise-Classic")->Clone());
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    auto session = StartAndLoad(race);
    ASSERT_TRUE(session);
    ASSERT_TRUE(runtime.Find("RF_StartTent"));
    Engine::Handle<Player> first = session->playerOnRamp;
    ASSERT_TRUE(first);
    // The career team starts first; only the own rider shows in the tent.
    EXPECT_EQ(first->team->id, "career");
    const auto shown = [](const Engine::Handle<Player>& player) {
        return player->gameObject->layer == Player::PlayerLayer;
    };
    for (const Engine::Handle<Player>& player : session->players) {
        if (player != first)
            EXPECT_EQ(shown(player), player == session->myPlayer);
    }

    // The first rider rolls from the tent onto the ramp and waits there on the brake.
    Ride(20.0f);
    ASSERT_TRUE(first->riderAI->ReadyToStart);
    const Engine::Transform* point = session->startLine->transform.Find("StartRampSpawn");
    ASSERT_NE(point, nullptr);
    EXPECT_LT(Engine::Vector3::Distance(first->transform->Position(), point->Position()), 1.0f);
    EXPECT_EQ(first->riderController->breakingForce, 1.0f);
    EXPECT_TRUE(shown(first));
    EXPECT_EQ(session->ridersStartedRamp, 0);

    ASSERT_TRUE(PressStart());
    Ride(3.5f);
    EXPECT_EQ(session->ridersStartedRamp, 1);
    EXPECT_TRUE(session->Started());
    EXPECT_TRUE(first->riderAI->StartedRiding());
    // The next rider is on the ramp 7 s later and starts 20 s after the first.
    Ride(8.0f);
    Engine::Handle<Player> second = session->playerOnRamp;
    ASSERT_TRUE(second);
    EXPECT_FALSE(second == first);
    Ride(12.0f);
    EXPECT_EQ(session->ridersStartedRamp, 2);
    EXPECT_TRUE(second->riderAI->ReadyToStart);
    Ride(60.0f);
    EXPECT_EQ(session->ridersStartedRamp, 4);
    EXPECT_EQ(session->RidersToStartRamp(), 0);
    for (const Engine::Handle<Player>& player : session->players) {
        if (player == session->myPlayer)
            continue;
        SCOPED_TRACE(player->gameObject->name);
        EXPECT_TRUE(player->riderAI->rolledOut);
        EXPECT_GT(player->riderController->speedMs, 3.0f);
    }
}

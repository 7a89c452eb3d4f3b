// Where each rider's power comes from in a booted race: the computer riders on their
// physiology, the player's own rider on the simulated trainer, an online rider on the server.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "BootedRaceFixture.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Riders/RiderPowerSource.h"
#include "Scripts/World/Player.h"
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"
#include "engine/Spline/SplineFollower.h"
#include "support/FrameWait.h"
#include "support/TrainerPairing.h"

namespace {

using Kind = RiderPowerSource::Kind;

// The record shares the given rider instead of copying it, so an online player can carry the same
// rider as an entrant.
std::shared_ptr<Kelm::OnlinePlayer> OnlineRecord(int id, std::shared_ptr<Kelm::Rider> rider) {
    auto record = std::make_shared<Kelm::OnlinePlayer>();
    record->id = id;
    record->rider = std::move(rider);
    return record;
}

class PowerSourceRace : public BootedRaceFixture {
protected:
    // Passed to StartRacing as the bonus on the player's own power: 0.1 turns a reading of 200
    // watts into 220.
    static constexpr float SelfPowerBuff = 0.1f;
    std::shared_ptr<Kelm::SessionRacing> session;

    // The race with the first entrant as the player's rider, loaded and rolled out.
    void StartAndRollOut() {
        session = world->StartRacing(store->races.Get("RidersParadise-Classic"), entrants[0],
                                     entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, SelfPowerBuff,
                                     100 / World::WorldMeterFactor);
        ASSERT_TRUE(session);
        // Loading is spread over frames, so the runtime is stepped until both flags agree, for at
        // most 5000 frames. The roll-out comes after that, when the riders and the scene are
        // there.
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return session->loaded && !world->SceneLoading; }, 5000));
        world->RollOut();
    }
    void Ride(float seconds) {
        // The time is cut into frames of 0.05 seconds, so 20 seconds are about 400 steps.
        for (int frame = 0; frame < static_cast<int>(seconds / 0.05f); ++frame)
            runtime.Step(0.05f);
    }
    static Kind KindOf(const Engine::Handle<Player>& p) {
        return p->riderController->PowerSource().GetKind();
    }
    // The player's own rider has this component too, although the trainer drives it, which lets a
    // test check that it stayed untouched.
    static RiderEngine& Physiology(const Engine::Handle<Player>& p) {
        return *p->gameObject->GetComponent<RiderEngine>();
    }
    BracBluetoothComponent& Link() { return *Vendor::Bluetooth->Component.Get(); }
};

}  // namespace

TEST_F(PowerSourceRace, EachSpawnedRiderGetsTheSourceItsRoleNames) {
    StartAndRollOut();
    // The remote rider joins after the roll-out and uses an entrant's record, so the roles below
    // are told apart by player handle and not by rider.
    Engine::Handle<Player> remote = world->AddRemotePlayer(OnlineRecord(41, entrants[1]));
    ASSERT_TRUE(remote);
    runtime.Step(0.05f);
    ASSERT_TRUE(session->myPlayer);
    for (const Engine::Handle<Player>& player : session->players) {
        SCOPED_TRACE(player->gameObject->name);
        const Kind expected = player == remote              ? Kind::Remote
                              : player == session->myPlayer ? Kind::Trainer
                                                            : Kind::Effort;
        EXPECT_EQ(KindOf(player), expected);
        EXPECT_EQ(player->riderController->PowerSource().FollowsServer(), player == remote);
    }
}

TEST_F(PowerSourceRace, TheOwnRiderRidesOnTheSimulatedTrainerAndTheOthersOnTheirPhysiology) {
    // Pairing comes before the start so that the trainer is already connected when the own rider
    // rides its first frame.
    ASSERT_TRUE(PairDevice(runtime, Link(), Kelm::Bluetooth::ServiceType::Power));
    StartAndRollOut();
    Ride(40);
    const Engine::Handle<Player> own = session->myPlayer;
    ASSERT_TRUE(own);
    ASSERT_TRUE(own->riderAI->rolledOut);

    // The own rider's power is the trainer's reading with the race's power bonus, and the
    // reading is the simulated trainer's.
    const auto& sim = dynamic_cast<Engine::SimulatedBluetoothPlugin&>(*Vendor::Bluetooth->Plugin());
    // The reading is taken once and used for all the comparisons. It may differ a little from the
    // trainer's present power, hence the margin of 15 watts.
    const int reading = Link().Readings.Power;
    EXPECT_GT(reading, 100);
    EXPECT_NEAR(reading, sim.Trainer().PowerWatts(), 15);
    const RiderController& mine = *own->riderController;
    EXPECT_FLOAT_EQ(mine.watts, (1 + SelfPowerBuff) * static_cast<float>(reading));
    EXPECT_EQ(mine.bpm, Link().Readings.Heartrate);
    EXPECT_GT(mine.speedMs, 2.0f);
    // Its physiology never drove it, not even on its first frame.
    EXPECT_EQ(Physiology(own).wpkgResult, 0.0f);
    // A full tank and no lactate are the untouched starting values; even one frame of effort could
    // have moved them.
    EXPECT_EQ(Physiology(own).tank, 1.0f);
    EXPECT_EQ(Physiology(own).lactate, 0.0f);

    // A computer rider's power is its physiology's output, eased in before the speed model.
    for (const Engine::Handle<Player>& player : session->players) {
        if (player == own)
            continue;
        SCOPED_TRACE(player->gameObject->name);
        RiderController& c = *player->riderController;
        const RiderEngine& physiology = Physiology(player);
        // The power before the frame is kept because a single step closes only part of the gap to
        // the target: 2.5 times 0.05, or one eighth. From 200 watts towards 240 the result is 205.
        const float before = c.watts;
        runtime.Step(0.05f);
        // The target is read after the step, since the controller eased towards the output that
        // the physiology worked out in that same frame.
        const float target = physiology.wpkgResult * player->weightKgTotal;
        EXPECT_GT(physiology.wpkgResult, 1.0f);
        EXPECT_NEAR(c.watts, before + (target - before) * 2.5f * 0.05f, 1e-3f);
    }
}

TEST_F(PowerSourceRace, AnOnlineRiderIsLeftToTheServerWhileTheFieldRides) {
    StartAndRollOut();
    Engine::Handle<Player> remote = world->AddRemotePlayer(OnlineRecord(42, entrants[2]));
    ASSERT_TRUE(remote);
    // A value this high would drive the rider visibly if the override were applied to a remote
    // rider.
    remote->riderController->masterOverrideWatts = 500;
    runtime.Step(0.05f);
    // The position is taken after one frame, once the rider has been placed, and must be exactly
    // the same after 20 seconds because no server moves it here.
    const Engine::Vector3 at = remote->gameObject->transform.Position();
    Ride(20);
    const RiderController& c = *remote->riderController;
    EXPECT_EQ(c.speedMs, 0.0f);
    EXPECT_EQ(c.MouseController()->speed, 0.0f);
    EXPECT_EQ(remote->gameObject->transform.Position(), at);
    // Neither the template's override nor the trainer reaches it here.
    EXPECT_NE(c.watts, 500.0f);
    for (const Engine::Handle<Player>& player : session->players) {
        // The own rider is left out because no trainer is paired in this test, so nothing here
        // promises that it moves.
        if (player != remote && player != session->myPlayer)
            EXPECT_GT(player->riderController->speedMs, 2.0f) << player->gameObject->name;
    }
}

// A ten-minute training ride on the simulated trainer, headless on the fixed clock, through
// what a real link does to a ride: a record split over two notifications, the power meter's
// crank counters starting again, and a 20 s dropout after which the player pairs the trainer
// again. The ride and its activity come through whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Activity.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"
#include "engine/Engine.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"
#include "support/TrainerPairing.h"
#include "support/UITestHarness.h"

namespace {

using Kelm::Bluetooth::ServiceType;
using Bytes = std::vector<std::uint8_t>;

constexpr float Frame = 0.05f;
const std::vector<ServiceType> Roles{ServiceType::Controllable, ServiceType::Power,
                                     ServiceType::Cadence, ServiceType::Heartrate};

class TrainerDropoutRide : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    World* world = nullptr;
    Vendor* store = nullptr;
    std::shared_ptr<Kelm::Rider> me;

    void SetUp() override {
        ASSERT_TRUE(BootToStartMenu(runtime));
        world = World::Instance();
        store = Vendor::Instance();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(store, nullptr);
        LoadTestMapRecords(*store);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->campaign.teamId = "career";
        auto team = std::make_shared<Kelm::Team>();
        team->id = "career";
        team->name = "Career";
        store->teams.Set(team->id, team);
        me = AddStoredRider(*store, "me-0001", "career");
    }

    void Ride(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Frame + 0.5f); ++frame)
            runtime.Step(Frame);
    }
};

}  // namespace

TEST_F(TrainerDropoutRide, ATenMinuteRideComesThroughADropoutACounterRestartAndASplitRecord) {
    ASSERT_NE(Vendor::Bluetooth, nullptr);
    BracBluetoothComponent& link = *Vendor::Bluetooth->Component;
    auto* sim = dynamic_cast<Engine::SimulatedBluetoothPlugin*>(Vendor::Bluetooth->Plugin());
    ASSERT_NE(sim, nullptr);
    for (ServiceType role : Roles)
        ASSERT_TRUE(PairDevice(runtime, link, role));
    std::shared_ptr<Kelm::Map> map = store->maps.Get("HighRidge");
    ASSERT_TRUE(map);
    auto session =
        world->StartTraining(nullptr, map, map->routes.Get("HighRidge-Flat"),
                             Kelm::Discipline::Road, me, {}, 32400, Kelm::Weather::Clear, 0, 0);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded && !world->SceneLoading; }, 5000));
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->WaitingForPlayerReady; }, 5000));
    ASSERT_TRUE(session->myPlayer);
    RiderController& rider = *session->myPlayer->riderController;
    Engine::UITestHarness ui(runtime);
    auto* menus = dynamic_cast<GameUI*>(world->ui.Get());
    ASSERT_NE(menus, nullptr);
    world->RollOut();
    const double start = Engine::Time::TimeSinceStart();
    const auto rideTime = [&] { return Engine::Time::TimeSinceStart() - start; };

    Ride(180);
    // A stretch of split records, then the power meter's counters start again.
    sim->SetSplitIndoorBikeData(true);
    Ride(30);
    sim->SetSplitIndoorBikeData(false);
    const int cadenceBefore = link.Readings.Cadence;
    EXPECT_GT(cadenceBefore, 40);
    sim->Trainer().RestartCounters();
    Ride(5);
    EXPECT_GT(link.Readings.Cadence, 40) << "the cadence counts on from the new baseline";
    Ride(85);

    // The link drops for 20 s: the ride goes on, and the player is told.
    ASSERT_FALSE(rider.riderAI->finished);
    sim->DropLink();
    for (int second = 0; second < 20; ++second) {
        Ride(1);
        ASSERT_TRUE(menus->IsMenuShowing("Notice")) << second;
        EXPECT_NE(ui.ShownTextOf("GameUI/Notice/Panel/Message").find("lost"), std::string::npos);
        EXPECT_FALSE(link.LinkNotice.empty());
    }
    EXPECT_EQ(link.Readings.Power, 0);
    ASSERT_TRUE(ui.Tap("GameUI/Notice/Panel/OK"));
    // Paired again as the player does it on the equipment screen, role by role.
    const std::size_t writesBefore = sim->ControlPointWrites().size();
    for (ServiceType role : Roles)
        ASSERT_TRUE(PairDevice(runtime, link, role));
    EXPECT_TRUE(link.LinkNotice.empty());
    ASSERT_TRUE(menus->IsMenuShowing("Notice"));
    EXPECT_EQ(ui.ShownTextOf("GameUI/Notice/Panel/Message"), "Simulated Trainer is paired again.");
    Ride(2);
    // The trainer is under control again and holds the road's level.
    ASSERT_GT(sim->ControlPointWrites().size(), writesBefore);
    EXPECT_EQ(sim->ControlPointWrites()[writesBefore], Bytes{0x00});
    EXPECT_EQ(sim->Trainer().Level(), static_cast<int>(rider.lastResistanceLevel));
    EXPECT_GT(link.Readings.Power, 50);

    while (rideTime() < 600.0 && !rider.riderAI->finished)
        Ride(1);
    EXPECT_GE(rideTime(), 599.0) << "the ride lasted ten minutes";
    EXPECT_EQ(sim->Trainer().Level(), static_cast<int>(rider.lastResistanceLevel));

    // The activity holds every second of the ride, with no impossible reading.
    const std::vector<Kelm::ActivityWaypoint> samples = session->ActivityWaypoints;
    EXPECT_NEAR(static_cast<double>(samples.size()), rideTime(), 3.0);
    int zeros = 0;
    for (const Kelm::ActivityWaypoint& sample : samples) {
        EXPECT_GE(sample.power, 0.0f);
        EXPECT_LE(sample.power, 1500.0f);
        EXPECT_GE(sample.cadence, 0.0f);
        EXPECT_LE(sample.cadence, 220.0f);
        zeros += sample.power == 0.0f ? 1 : 0;
    }
    // Only the dropout (and its 3 s hold) and the re-pairing read no power.
    EXPECT_LT(zeros, 40);
    session->SaveActivity();
    ASSERT_TRUE(session->savedActivity);
    ASSERT_TRUE(session->activity);
    std::shared_ptr<Kelm::Activity> stored = store->activities.Get(session->activity->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ActivityWaypoints.size(), samples.size());
}

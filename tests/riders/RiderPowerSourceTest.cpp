// The power source a rider's data names, and a rider rewired to another source mid-ride.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/Riders/RiderPowerSource.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"

namespace {

using Kind = RiderPowerSource::Kind;

// The session has no riders or map of its own; tests set its own rider and the world's trainer
// reading as they need them.
struct PowerSources : RiderFixture {
    std::shared_ptr<Kelm::SessionTraining> session;

    void SetUp() override {
        RiderFixture::SetUp();
        session = std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
        World::Instance()->session = session;
    }
    void TearDown() override {
        // The world is reached through a shared instance, so the reading and the session are
        // cleared here rather than left for whatever uses it next.
        World::Instance()->TestReading = {};
        World::Instance()->session = nullptr;
    }
};

struct SourceCase {
    const char* name;
    bool remote, own, readsTrainer;
    Kind kind;
};

// Being remote outranks being the session's own rider: the last case sets both and must still
// follow the server.
TEST_F(PowerSources, TheRidersDataNamesItsSource) {
    const SourceCase cases[] = {
        {"a computer rider", false, false, false, Kind::Effort},
        {"the session's own rider", false, true, false, Kind::Trainer},
        {"a preview rider set to read the trainer", false, false, true, Kind::Trainer},
        {"an online rider", true, false, false, Kind::Remote},
        {"the player's own online rider", true, true, false, Kind::Remote},
    };
    for (const SourceCase& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::Handle<Player> p = MakeRider(k.name);
        p->IsRemote = k.remote;
        Controller(p).ReadMetricsFromDevice = k.readsTrainer;
        // An empty handle means that the session has no own rider, so the rider under test counts
        // as somebody else's.
        session->myPlayer = k.own ? p : Engine::Handle<Player>();
        // The flags were set after the rider was made; a frame runs before the source is read.
        runtime.Step();
        const RiderPowerSource& source = Controller(p).PowerSource();
        EXPECT_EQ(source.GetKind(), k.kind);
        EXPECT_EQ(source.FollowsServer(), k.kind == Kind::Remote);
        runtime.Destroy(*p->gameObject);
    }
}

TEST_F(PowerSources, ARiderSetToReadTheTrainerLeavesItsPhysiologyAndReturnsToIt) {
    Engine::Handle<Player> p = MakeRider("Preview");
    RiderController& c = Controller(p);
    RiderEngine& physiology = Physiology(p);
    p->riderAI->rolledOut = true;
    physiology.SetWPKG(3);
    RunSeconds(5);
    ASSERT_EQ(c.PowerSource().GetKind(), Kind::Effort);
    ASSERT_GT(c.watts, 100.0f);

    // On the trainer: its reading is the power, and the physiology neither eases it nor steps
    // its tank.
    World::Instance()->TestReading = {true, 321, 88, 140, 0};
    c.ReadMetricsFromDevice = true;
    // Half full leaves room to rise or fall, so a tank that was still being stepped would show.
    // The exact comparisons below rely on nothing touching either value for 2 seconds.
    physiology.tank = 0.5f;
    const float result = physiology.wpkgResult;
    RunSeconds(2);
    EXPECT_EQ(c.PowerSource().GetKind(), Kind::Trainer);
    EXPECT_FLOAT_EQ(c.watts, 321.0f);
    EXPECT_EQ(c.bpm, 140);
    EXPECT_FLOAT_EQ(c.Cadence(), 88.0f);
    EXPECT_EQ(physiology.tank, 0.5f);
    EXPECT_EQ(physiology.wpkgResult, result);

    // Back on its physiology: the power eases towards its effort again and the tank refills.
    c.ReadMetricsFromDevice = false;
    // One frame is enough for the switch: the power starts down from 321 towards the 3 W/kg still
    // set as the target, and the tank has begun to refill.
    runtime.Step();
    EXPECT_EQ(c.PowerSource().GetKind(), Kind::Effort);
    EXPECT_LT(c.watts, 321.0f);
    EXPECT_GT(physiology.tank, 0.5f);
}

}  // namespace

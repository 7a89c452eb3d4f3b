// The player's rider and the smart trainer: readings into power and cadence, the cadence every
// rider shows, and the resistance level written to the trainer's control point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/Characteristic.h"
#include "Scripts/BracBluetooth/Device.h"
#include "Scripts/BracBluetooth/Service.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"
#include "support/TrainerPairing.h"

using Kelm::Bluetooth::ServiceType;
using Meta = Kelm::Bluetooth::BluetoothMeta;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Divides by the miles-per-hour factor 2.237, so 40 mph comes out as about 17.9 m/s, the unit of
// speedMs.
constexpr float MsPerMph = 1.0f / 2.237f;

// A booted game with a training session whose own rider stands still at a gradient the test
// sets; the simulated trainer is paired by the tests that need it.
struct TrainerCoupling : RiderFixture {
    std::shared_ptr<Kelm::SessionTraining> session;
    Engine::Handle<Player> me;
    // Borrowed from the Bluetooth component and filled in by SetUp; the fixture never deletes it.
    BracBluetoothComponent* link = nullptr;

    void SetUp() override {
        // Comes before the base set-up because the plugin has to be chosen by the time the game
        // boots; Sim() relies on that choice.
        setenv("TAVRIN_BLUETOOTH", "simulated", 1);
        RiderFixture::SetUp();
        ASSERT_NE(Vendor::Bluetooth, nullptr);
        link = Vendor::Bluetooth->Component.Get();
        ASSERT_NE(link, nullptr);
        // A new profile for each test, so settings such as the trainer difficulty do not carry
        // over from the one before.
        Vendor::Instance()->myPlayerData = std::make_shared<Kelm::PlayerData>();
        session = std::make_shared<Kelm::SessionTraining>(
            nullptr, nullptr, nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 0, Kelm::Weather::Clear);
        me = MakeRider("Me");
        // With the physiology off, the own rider's power comes from what a test feeds in and not
        // from a simulated effort.
        Physiology(me).active = false;
        session->myPlayer = me;
        World::Instance()->session = session;
        runtime.Step();  // the riders start
    }
    // The extra frame lets the new rider start before a test touches its controller. It is not
    // made the session's myPlayer, so it counts as a computer rider.
    Engine::Handle<Player> MakeStartedRider(const std::string& id) {
        Engine::Handle<Player> rider = MakeRider(id);
        runtime.Step();
        return rider;
    }
    void TearDown() override {
        // The world outlives the test body's use of the session, so its reference is dropped here;
        // the check covers a set-up that ended without a world.
        if (World* w = World::Instance())
            w->session = nullptr;
    }

    RiderController& Mine() { return Controller(me); }
    // Pitches the standing rider: positive is uphill.
    void SetGradient(float degrees) {
        // The sign flips because a positive angle about x points the nose downhill: a gradient of
        // 10 becomes a pitch of -10. The controller's gradAngle follows only once frames have run.
        me->gameObject->transform.SetRotation(Engine::Quaternion::Euler(-degrees, 0, 0));
    }
    // Pairs the simulated trainer; the rider is not the session's own meanwhile, so nothing
    // is written before the test has arranged what it needs.
    std::shared_ptr<Kelm::Bluetooth::Device> PairTrainer(
        ServiceType role = ServiceType::Controllable) {
        const Engine::Handle<Player> own = std::exchange(session->myPlayer, {});
        auto trainer = PairDevice(runtime, *link, role);
        // An ASSERT needs a void function, so a failed pairing is only recorded here and the
        // caller gets the null pointer.
        EXPECT_TRUE(trainer);
        session->myPlayer = own;
        return trainer;
    }
    Engine::SimulatedBluetoothPlugin& Sim() {
        // The cast is dereferenced unchecked, which holds only while SetUp selects the simulated
        // plugin.
        return *dynamic_cast<Engine::SimulatedBluetoothPlugin*>(Vendor::Bluetooth->Plugin());
    }
    // The resistance commands that reached the trainer.
    std::vector<Bytes> LevelWrites() {
        std::vector<Bytes> writes;
        for (const Bytes& write : Sim().ControlPointWrites()) {
            // Other commands may share the control point, so the first byte decides which writes
            // are kept. Their order stays, which lets tests index them by time.
            if (!write.empty() && write[0] == 0x04)
                writes.push_back(write);
        }
        return writes;
    }
    // Frames until the next resistance write; its time.
    float NextWriteTime() {
        // A write is noticed by its time stamp changing. The loop gives up after 600 frames, so a
        // write that never comes fails the expectation and returns the old time instead of hanging
        // the test.
        const float before = Mine().lastGradientUpdate;
        for (int frame = 0; frame < 600 && Mine().lastGradientUpdate == before; ++frame)
            runtime.Step();
        EXPECT_NE(Mine().lastGradientUpdate, before);
        return Mine().lastGradientUpdate;
    }
};

// --- The late step ---

struct ReadingCase {
    const char* name;
    int power, cadence, heartrate;
    bool rolledOut;
    // Zero switches each of these off: no bonus, no override.
    float selfPowerMult, overrideWatts, overrideCadence;
    float watts, shownCadence;
};

// The bonus case before the roll-out fixes the order of the steps: 200 W times 1.1 is 220, then
// the clamp cuts it to 210. Clamping first would leave 200 alone and end at 220. The override of
// 333 W passes the same 210 W limit, so it is applied last.
TEST_F(TrainerCoupling, TheTrainerReadingsDriveTheOwnRider) {
    const ReadingCase cases[] = {
        {"1000 W before the roll-out: 3 W/kg of a 70 kg player", 1000, 90, 150, false, 0, 0, 0, 210,
         90},
        {"1000 W after the roll-out", 1000, 90, 150, true, 0, 0, 0, 1000, 90},
        {"no cadence sensor: 80 rpm is shown", 200, 0, 120, true, 0, 0, 0, 200, 80},
        {"a cadence of 1 counts as none", 200, 1, 120, true, 0, 0, 0, 200, 80},
        {"2 rpm is a cadence", 200, 2, 120, true, 0, 0, 0, 200, 2},
        {"hardly any power keeps the zero cadence", 10, 0, 90, true, 0, 0, 0, 10, 0},
        {"the power bonus of the race set-up", 200, 85, 120, true, 0.1f, 0, 0, 220, 85},
        {"the bonus counts before the clamp", 200, 85, 120, false, 0.1f, 0, 0, 210, 85},
        {"the template's overrides win", 200, 85, 120, false, 0, 333, 95, 333, 95},
    };
    // Sets the limit before the roll-out: 3 W/kg times 70 kg is 210 W.
    Vendor::Instance()->myPlayerData->weight = 70;
    RiderController& c = Mine();
    c.session = session;
    ASSERT_TRUE(c.ReadFromDevice());
    for (const ReadingCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Heart rate comes before cadence here, the reverse of their order in ReadingCase.
        link->Readings = {k.power, 0.0, k.heartrate, k.cadence};
        c.riderAI->rolledOut = k.rolledOut;
        session->selfPowerMult = k.selfPowerMult;
        c.masterOverrideWatts = k.overrideWatts;
        c.masterOverrideCadence = k.overrideCadence;
        // Called directly, with no frame in between, so the values checked below are the work of
        // this one call.
        c.ReadTrainer();
        EXPECT_FLOAT_EQ(c.watts, k.watts);
        EXPECT_FLOAT_EQ(c.cadence, k.shownCadence);
        EXPECT_FLOAT_EQ(c.Cadence(), k.shownCadence);
        EXPECT_EQ(c.bpm, k.heartrate);
    }
}

TEST_F(TrainerCoupling, AComputerRiderIgnoresTheTrainerButTakesTheOverrides) {
    auto bot = MakeStartedRider("Bot");
    RiderController& c = Controller(bot);
    c.session = session;
    link->Readings = {500, 0.0, 160, 95};
    c.watts = 180;
    c.cadence = 88;
    // The bot shares the session but is not its myPlayer, so the 500 W on the link must leave its
    // own 180 W and 88 rpm alone.
    EXPECT_FALSE(c.ReadFromDevice());
    c.ReadTrainer();
    EXPECT_EQ(c.watts, 180.0f);
    EXPECT_EQ(c.cadence, 88.0f);
    EXPECT_EQ(c.bpm, 0);
    // A preview rider asks for the trainer itself.
    c.ReadMetricsFromDevice = true;
    // Without the roll-out the 500 W would be subject to the W/kg clamp.
    c.riderAI->rolledOut = true;
    c.ReadTrainer();
    EXPECT_EQ(c.watts, 500.0f);
    // Reading is switched off again to show that the overrides reach a rider that takes nothing
    // from the trainer.
    c.ReadMetricsFromDevice = false;
    c.masterOverrideWatts = 250;
    c.masterOverrideCadence = 70;
    c.ReadTrainer();
    EXPECT_EQ(c.watts, 250.0f);
    EXPECT_EQ(c.cadence, 70.0f);
}

TEST_F(TrainerCoupling, TheOwnRiderRidesOnTheReadingsEveryFrame) {
    auto road = MakeRoad({0, 0, 0}, {0, 0, 1}, 3000);
    RiderController& c = Mine();
    c.SetupMouse(road);
    c.riderAI->rolledOut = true;
    // The world's test override stands in for a trainer; its physiology would ride slower.
    World::Instance()->TestReading = {true, 400, 0, 130, 0};
    RunSeconds(20);
    EXPECT_FLOAT_EQ(c.watts, 400.0f);
    EXPECT_EQ(c.bpm, 130);
    EXPECT_FLOAT_EQ(c.Cadence(), 80.0f);
    const float fast = c.speedMs;
    EXPECT_GT(fast, 8.0f);
    World::Instance()->TestReading.Power = 150;
    RunSeconds(20);
    EXPECT_FLOAT_EQ(c.watts, 150.0f);
    EXPECT_LT(c.speedMs, fast - 2.0f);
    World::Instance()->TestReading = {};
}

// --- The cadence model ---

struct CadenceCase {
    const char* name;
    float base, mph, grad;
    bool noPedalDescending;
    float shown;
};

// The cap applies after the speed bonus: 104 plus 2.5 would be 106.5 and is cut to 105. On the 16
// degree climb 90 times 0.8 gives 72.
TEST_F(TrainerCoupling, TheCadenceOfAComputerRider) {
    const CadenceCase cases[] = {
        {"steady on the flat", 90, 20, 0, false, 90},
        {"at 40 mph it spins 2.5 rpm faster", 90, 40, 0, false, 92.5f},
        {"but never above 105", 104, 40, 0, false, 105},
        {"just below 13 degrees the climb does not slow it", 90, 8, 12.9f, false, 90},
        {"a 16 degree climb slows it by a fifth", 90, 8, 16, false, 72},
        {"freewheeling down a descent", 90, 40, -8, true, 0},
    };
    auto bot = MakeStartedRider("Bot");
    RiderController& c = Controller(bot);
    for (const CadenceCase& k : cases) {
        SCOPED_TRACE(k.name);
        c.cadence = k.base;
        c.speedMs = k.mph * MsPerMph;
        // No frame runs to build up the three-second average, so it is set to the steady speed by
        // hand, after speedMs, from which it is taken.
        c.avgSpeedKmph3s = c.speedKmph();
        c.gradAngle = k.grad;
        c.riderAI->NoPedalDescending = k.noPedalDescending;
        EXPECT_NEAR(c.Cadence(), k.shown, 1e-3f);
    }
}

TEST_F(TrainerCoupling, TheOwnRiderShowsTheTrainersCadence) {
    RiderController& c = Mine();
    c.session = session;
    c.cadence = 77;
    c.speedMs = 40 * MsPerMph;
    // Speed and flag are ones that change a computer rider's cadence on a suitable road; the own
    // rider's measured 77 must come through untouched.
    c.riderAI->NoPedalDescending = true;
    EXPECT_EQ(c.Cadence(), 77.0f);
}

// --- The resistance level ---

struct LevelCase {
    const char* name;
    float grad, difficulty, downhill;
    float level;
};

// Gradients from -20 to 20 map onto 0 to 1 of the curve: 10 degrees at difficulty 0.5 is 5, then
// 25/40 = 0.625, level 625. The limit comes before the intensity: -35 becomes -20, times 0.5 is
// -10, level 250. Scaling first would send -17.5 and give a level near 63.
TEST_F(TrainerCoupling, TheLevelFollowsTheGradientAndTheSettings) {
    // A straight curve and a fine step show the gradient that is sent: 500 + 25 per degree.
    const Engine::AnimationCurve straight = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    const Kelm::SupportedResistanceRange range{0, 1000, 1};
    const LevelCase cases[] = {
        {"flat", 0, 1, 1, 500},
        {"a 10 degree climb at difficulty 0.5 is sent as 5 degrees", 10, 0.5f, 1, 625},
        {"difficulty 0 sends every climb as flat", 18, 0, 1, 500},
        {"a climb beyond 20 degrees is sent as 20", 30, 1, 1, 1000},
        {"downhill intensity 0 sends a descent as flat", -10, 1, 0, 500},
        {"a descent beyond -20 degrees is sent as -20", -35, 1, 1, 0},
        {"... times the intensity", -35, 1, 0.5f, 250},
        {"the uphill setting leaves descents alone", -8, 0, 1, 300},
    };
    for (const LevelCase& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FLOAT_EQ(
            RiderController::ResistanceLevel(straight, k.grad, k.difficulty, k.downhill, range),
            k.level);
    }
}

// Ties go to the even multiple: 25 is 2.5 steps and becomes 2, so 20, while 35 is 3.5 steps and
// becomes 4, so 40. A level of 5000 is held at Max.
TEST_F(TrainerCoupling, TheLevelIsAMultipleOfTheStepRoundedHalfToEven) {
    const Engine::AnimationCurve straight = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    const Kelm::SupportedResistanceRange range{0, 1000, 10};
    // The test level stands in for a computed one.
    const struct {
        float computed, level;
    } cases[] = {{25, 20}, {35, 40}, {44, 40}, {46, 50}, {5000, 1000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.computed);
        EXPECT_FLOAT_EQ(RiderController::ResistanceLevel(straight, 0, 1, 1, range, k.computed),
                        k.level);
    }
    // A test level of 0.01 or less is off; below Min the level is Min.
    EXPECT_FLOAT_EQ(RiderController::ResistanceLevel(straight, 0, 1, 1, range, 0.01f), 500);
    EXPECT_FLOAT_EQ(RiderController::ResistanceLevel(straight, -20, 1, 1, {100, 200, 10}), 100);
    // No step reported: no level.
    EXPECT_TRUE(std::isnan(RiderController::ResistanceLevel(straight, 5, 1, 1, {0, 1000, 0})));
}

TEST_F(TrainerCoupling, TheTrainerGetsTheFlatLevelOnceAndTheGradientAtMostEveryThirdSecond) {
    PairTrainer();
    RiderController& c = Mine();
    // The simulated trainer reports 0 .. 1000 in steps of 10; the shipped curve is 0.5 flat.
    ASSERT_EQ(link->ResistanceRange.Step, 10.0f);
    ASSERT_EQ(link->ResistanceRange.Max, 1000.0f);
    ASSERT_FLOAT_EQ(c.curves->resistanceCurve.Evaluate(0.5f), 0.5f);
    // Starts before the first resistance write, which pairing held back, so the log line of that
    // write is counted.
    Engine::LogCapture log;
    SetGradient(0);
    RunSeconds(2);
    EXPECT_NEAR(c.gradAngle, 0.0f, 1e-3f);
    // The level follows the command byte with its low byte first: 0x01F4 is 500. Two seconds hold
    // several write intervals, yet one write arrives, because an unchanged level is not sent
    // again.
    ASSERT_EQ(LevelWrites(), (std::vector<Bytes>{{0x04, 0xF4, 0x01}}));
    EXPECT_EQ(c.lastResistanceLevel, 500.0f);
    EXPECT_EQ(Sim().Trainer().Level(), 500);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "RESISTANCE LEVEL: 500 || Min:0 Max:1000 Step:10"),
              1);

    // The last write was long ago: a climb is written on the next frame, and a descent that
    // follows at once waits until 0.3 s have passed.
    SetGradient(10);
    const float climbAt = NextWriteTime();
    const float climbLevel = c.lastResistanceLevel;
    SetGradient(-10);
    const float descentAt = NextWriteTime();
    // The small slack absorbs float rounding of the clock. Writes happen only on frames, so the
    // wait may overrun the interval by less than one frame.
    EXPECT_GE(descentAt - climbAt, RiderController::ResistanceInterval - 1e-4f);
    EXPECT_LT(descentAt - climbAt, RiderController::ResistanceInterval + runtime.FrameTime());
    const float descentLevel = c.lastResistanceLevel;
    EXPECT_GT(climbLevel, 500.0f);
    EXPECT_LT(descentLevel, 500.0f);
    // A further second on the same descent shows that no fourth write follows.
    RunSeconds(1);
    const std::vector<Bytes> writes = LevelWrites();
    ASSERT_EQ(writes.size(), 3u);
    const auto levelOf = [](const Bytes& b) {
        return static_cast<std::int16_t>(b[1] | (b[2] << 8));
    };
    EXPECT_EQ(levelOf(writes[1]), climbLevel);
    EXPECT_EQ(levelOf(writes[2]), descentLevel);
    EXPECT_EQ(levelOf(writes[1]) % 10, 0);
    EXPECT_EQ(levelOf(writes[2]) % 10, 0);
}

TEST_F(TrainerCoupling, TheProfilesSettingsFlattenClimbsAndDescents) {
    Kelm::PlayerData& profile = *Vendor::Instance()->myPlayerData;
    // Set before pairing, so that the first level sent already obeys them.
    profile.Set("s_trainer_difficulty", 0.0f);
    profile.Set("s_downhill_intensity", 0.0f);
    PairTrainer();
    for (float grad : {0.0f, 12.0f, -12.0f}) {
        SetGradient(grad);
        RunSeconds(1);
    }
    // Three gradients but one write: with both settings at 0 each of them comes out as the flat
    // level 500, which has already been sent.
    EXPECT_EQ(LevelWrites(), (std::vector<Bytes>{{0x04, 0xF4, 0x01}}));
    // Full difficulty: the climb is felt.
    profile.Set("s_trainer_difficulty", 1.0f);
    SetGradient(12);
    RunSeconds(1);
    ASSERT_EQ(LevelWrites().size(), 2u);
    EXPECT_GT(Mine().lastResistanceLevel, 500.0f);
}

// Each case leaves something out that a resistance write needs.
struct MissingLink {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Runs in the test body, after SetUp, and may change anything in the fixture.
    std::function<void(TrainerCoupling&)> arrange;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MissingLink; failures then show the name and not raw bytes.
void PrintTo(const MissingLink& link, std::ostream* out) {
    *out << link.name;
}

// The interface is added alone because TrainerCoupling already brings in the test base class,
// which TestWithParam would bring in a second time.
struct NoResistanceWrite : TrainerCoupling, ::testing::WithParamInterface<MissingLink> {};

// Null when the service or the characteristic is absent. The result belongs to the device and is
// usable only as long as that lives.
Kelm::Bluetooth::Characteristic* RangeOf(Kelm::Bluetooth::Device& trainer) {
    Kelm::Bluetooth::Service* machine = trainer.GetService(Meta::SERVICE_FITNESS_MACHINE);
    return machine != nullptr
               ? machine->GetCharacteristic(Meta::CHARACTERISTIC_SUPPORTED_RESISTANCE_LEVEL_RANGE)
               : nullptr;
}

TEST_P(NoResistanceWrite, NothingReachesTheTrainer) {
    // An ASSERT that fails inside arrange leaves only that function; the rest of this body still
    // runs.
    GetParam().arrange(*this);
    SetGradient(5);
    RunSeconds(2);
    // Zero is the value before any write, so this also catches a controller that notes a write
    // without sending one.
    EXPECT_EQ(Mine().lastGradientUpdate, 0.0f);
    EXPECT_EQ(Mine().lastResistanceLevel, 0.0f);
    EXPECT_TRUE(LevelWrites().empty());
}

const MissingLink missingLinks[] = {
    {"NoTrainerPaired", [](TrainerCoupling&) {}},
    {"PairedAsAPowerMeterOnly", [](TrainerCoupling& t) { t.PairTrainer(ServiceType::Power); }},
    {"PairedButNotConnected", [](TrainerCoupling& t) { t.PairTrainer()->Connected = false; }},
    {"NoFitnessMachineService",
     [](TrainerCoupling& t) { t.PairTrainer()->RemoveService(Meta::SERVICE_FITNESS_MACHINE); }},
    {"NoResistanceStep",
     [](TrainerCoupling& t) {
         Kelm::Bluetooth::Characteristic* range = RangeOf(*t.PairTrainer());
         ASSERT_NE(range, nullptr);
         range->SetData({0x00, 0x00, 0xE8, 0x03, 0x00, 0x00});  // 0 .. 1000, step 0
     }},
    {"RangeNeverRead",
     [](TrainerCoupling& t) {
         Kelm::Bluetooth::Characteristic* range = RangeOf(*t.PairTrainer());
         ASSERT_NE(range, nullptr);
         // The range exists twice after pairing, as the characteristic's bytes and as the parsed
         // copy in the link, so both are emptied.
         range->data.reset();
         t.link->ResistanceRange = {};
     }},
    {"NoOwnRider",
     [](TrainerCoupling& t) {
         t.PairTrainer();
         // Has to follow PairTrainer, which puts the own rider back when it is done.
         t.session->myPlayer = {};
     }},
};

// The generator uses each case's name in place of an index, giving names that end in, for example,
// NothingReachesTheTrainer/NoOwnRider.
INSTANTIATE_TEST_SUITE_P(TrainerCoupling, NoResistanceWrite, ::testing::ValuesIn(missingLinks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

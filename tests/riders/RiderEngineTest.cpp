/*
 * Checks how a rider's target in watts per kilogram turns into power, which effort zone that power
 * falls in, and how it drains or refills the energy tank. The tests share one 70 kg rider with an
 * FTP of 4 W/kg and straight-line tank curves, on a fixed 0.1 s frame. They either call the
 * engine's methods directly or go through Ride, which steps the game and then updates the zones,
 * so netZone answers a new target only after a ride.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RiderFixture.h"
#include "Scripts/World/World.h"

using Engine::AnimationCurve;

namespace {

struct Physiology : RiderFixture {
    Engine::Handle<Player> rider;
    RiderEngine* engine = nullptr;
    RiderController* controller = nullptr;

    Physiology() : RiderFixture(0.1f) {}

    void SetUp() override {
        RiderFixture::SetUp();
        rider = MakeRider("Engine", 70, 4);
        runtime.Step();
        // Inside this struct the bare name Physiology means the struct itself, so the fixture's
        // helper has to be called with its class name.
        engine = &RiderFixture::Physiology(rider);
        controller = &Controller(rider);
        // Known shapes: full output at any tank level, straight depletion and recovery.
        engine->anaerobicOutputCurve = AnimationCurve::Linear(0, 1, 1, 1);
        engine->depletionCurve = AnimationCurve::Linear(0, 0, 1, 1);
        engine->recoveryCurve = AnimationCurve::Linear(0, 0, 1, 1);
    }

    // Rides a fixed effort until the worker has set the zones of the power it produces.
    void Ride(float wpkg, float seconds) {
        engine->SetWPKG(wpkg);
        // Time passes in whole seconds of ten frames each, so a fractional length is rounded up:
        // 2.5 would ride 3 seconds.
        for (float t = 0; t < seconds; t += 1.0f) {
            RunSeconds(1.0f);
            engine->UpdateWorker();
        }
    }
};

// A negative override or multiplier means none is set, while 0 is a real value that brings the
// target to 0; a limiter of 0 means no limit. The override beats both others, and the multiplier
// replaces the offset: 5 x 1.5 gives 7.5, not 8.5 or 9. With neither set the offset is added, so
// 22 + 10 = 32 is cut to 30.
TEST_F(Physiology, EffectiveTargetFromOverrideMultiplierOffsetAndLimiter) {
    struct Case {
        const char* name;
        float to, override_, multiplier, offset, limiter, expected;
    };
    const Case cases[] = {
        {"plain", 5, -1, -1, 0.5f, 0, 5.5f},
        {"capped at 30", 22, -1, -1, 10, 0, 30},
        {"override wins", 5, 3, 2, 1, 0, 3},
        {"override of 0", 5, 0, 2, 0, 0, 0},
        {"multiplier ignores the offset", 5, -1, 1.5f, 1, 0, 7.5f},
        {"multiplier of 0", 5, -1, 0, 1, 0, 0},
        {"limiter", 5, -1, -1, 0, 4.2f, 4.2f},
    };
    for (const Case& c : cases) {
        engine->SetWPKG(c.to);
        engine->wpkgOverride = c.override_;
        engine->wpkgMultiplier = c.multiplier;
        engine->ApplyWPKGOffset(c.offset);
        engine->ApplyWPKGLimiter(c.limiter);
        EXPECT_FLOAT_EQ(engine->WPKG(), c.expected) << c.name;
    }
}

TEST_F(Physiology, TargetsAndListsAreBounded) {
    engine->SetWPKG(25);
    EXPECT_FLOAT_EQ(engine->GetWPKG(), RiderEngine::AnaerobicMaxThreshold);
    engine->SetWPKG(-1);
    EXPECT_EQ(engine->GetWPKG(), 0.0f);
    // NaN fails ordinary comparisons, so a simple range check could let it through; it must end as
    // 0.
    engine->SetWPKG(std::nanf(""));
    EXPECT_EQ(engine->GetWPKG(), 0.0f);
    // The lowest of several limits holds, and an empty list keeps the 4.2 already set. Multipliers
    // behave differently: they are multiplied together, 0.5 x 3 = 1.5, and an empty list goes back
    // to 1.
    engine->ApplyWPKGLimiter(std::vector<float>{6.5f, 4.2f, 9});
    EXPECT_FLOAT_EQ(engine->wpkgLimiter, 4.2f);
    engine->ApplyWPKGLimiter(std::vector<float>{});
    EXPECT_FLOAT_EQ(engine->wpkgLimiter, 4.2f);
    engine->ApplyWPKGMultiplier(std::vector<float>{0.5f, 3});
    EXPECT_FLOAT_EQ(engine->GetWPKGMultiplier(), 1.5f);
    engine->ApplyWPKGMultiplier(std::vector<float>{});
    EXPECT_FLOAT_EQ(engine->GetWPKGMultiplier(), 1.0f);
}

// The rate is the share of the tank gained or lost per second, so 1 / -rate is the time to empty a
// full one: -0.05 gives 20 s.
TEST_F(Physiology, TankRatesAtThresholdAndAtTheAnaerobicLimit) {
    // A full tank lasts 20 s at zone 7 with the steepest depletion, an hour at zone 4.
    EXPECT_NEAR(1.0f / -engine->TankRate(7), 20.0f, 1e-3f);
    EXPECT_NEAR(1.0f / -engine->TankRate(4), 3600.0f, 0.5f);
    // Below threshold the tank refills, faster the easier the zone.
    EXPECT_GT(engine->TankRate(0), engine->TankRate(3));
    // The sign changes between 3.75, which still refills, and 4, which already drains.
    EXPECT_GT(engine->TankRate(3.75f), 0.0f);
}

TEST_F(Physiology, TheTankEmptiesAboveThresholdAndRefillsBelowItUpToTheLactateCap) {
    // Zone 6.5 drains about 4 % a second.
    Ride(rider->rider->ZoneToWPKG(6.5f), 10);
    EXPECT_GE(engine->netZoneRounded, 6.0f);
    EXPECT_LT(engine->tank, 0.8f);
    const float lactate = engine->lactate;
    EXPECT_GT(lactate, 0.0f);
    const float empty = engine->tank;
    // Zone 1 refills 0.75 / 120 a second, but never past 1 - lactate.
    Ride(rider->rider->ZoneToWPKG(1), 20);
    EXPECT_LT(engine->netZone, 4.0f);
    EXPECT_GT(engine->tank, empty + 0.05f);
    // At 0.00625 a second, 80 s could add 0.5, more than the room left, so the tank ends on its
    // cap. The cap itself rises as the lactate falls.
    Ride(rider->rider->ZoneToWPKG(1), 80);
    EXPECT_LT(engine->lactate, lactate);
    EXPECT_NEAR(engine->tank, 1.0f - engine->lactate, 1e-4f);
    EXPECT_LT(engine->tank, 1.0f);
}

TEST_F(Physiology, PowerFollowsTheTargetAndTheLimiterCapsIt) {
    Ride(3, 10);
    EXPECT_NEAR(controller->watts, 3.0f * rider->weightKgTotal, 0.5f);
    EXPECT_NEAR(engine->Net(), 1.0f, 1e-3f);
    engine->ApplyWPKGLimiter(2);
    Ride(3, 10);
    EXPECT_NEAR(controller->watts, 2.0f * rider->weightKgTotal, 0.5f);
    EXPECT_NEAR(engine->wpkgResult, 2.0f, 1e-4f);
}

TEST_F(Physiology, ZonesOfTheTargetAndOfTheActualPower) {
    Ride(rider->rider->ZoneToWPKG(5), 10);
    EXPECT_NEAR(engine->zoneTo, 5.0f, 0.02f);
    EXPECT_NEAR(engine->netZone, 5.0f, 0.05f);
    EXPECT_FLOAT_EQ(engine->netZoneRounded, 5.0f);
    EXPECT_NEAR(engine->EffortAerobic(), 1.0f, 1e-6f);
    // Anaerobic effort runs from zone 4 to zone 7, so zone 5 is (5 - 4) / 3, while aerobic effort
    // is already full.
    EXPECT_NEAR(engine->EffortAnaerobic(), 1.0f / 3.0f, 0.01f);
    EXPECT_NEAR(engine->NetRPE(), 50.0f / 7.0f, 0.1f);
    // The temporary zone remembers the one it replaces, and both calls change zoneTo without a
    // frame in between.
    engine->GoToZoneTemp(2);
    EXPECT_NEAR(engine->zoneTo, 2.0f, 0.02f);
    engine->RestoreZone();
    EXPECT_NEAR(engine->zoneTo, 5.0f, 0.02f);
}

TEST_F(Physiology, AnInactiveEngineLeavesPowerAndTankAlone) {
    engine->active = false;
    controller->watts = 123;
    // Half a tank on top of a full one gives 1.5; only an active engine brings it back to 1.
    engine->BoostEnergy(0.5f);
    Ride(rider->rider->ZoneToWPKG(6), 5);
    EXPECT_EQ(controller->watts, 123.0f);
    EXPECT_FLOAT_EQ(engine->tank, 1.5f);
    // The zones still follow the actual power.
    EXPECT_NEAR(engine->netZone, rider->rider->WattsToZone(123, rider->weightKgTotal), 1e-4f);
    engine->active = true;
    RunSeconds(0.1f);
    EXPECT_LE(engine->tank, 1.0f);
}

TEST_F(Physiology, TheGaugeColourFollowsTheTank) {
    struct Case {
        float tank;
        Engine::Color expected;
    };
    // The colour is worked out from the tank on the call, with no frame needed. Red gives way to
    // orange between 0.1 and 0.25, and orange to normal between 0.25 and 0.3.
    const Case cases[] = {{0.1f, engine->tankColors.red},
                          {0.25f, engine->tankColors.orange},
                          {0.3f, engine->tankColors.normal},
                          {1, engine->tankColors.normal}};
    for (const Case& c : cases) {
        engine->tank = c.tank;
        EXPECT_EQ(engine->TankColor(), c.expected) << c.tank;
    }
}

TEST_F(Physiology, APausedWorldHoldsTheTank) {
    World::Instance()->Paused = true;
    // Unpaused, zone 7 would take about a quarter of the tank in these 5 seconds.
    Ride(rider->rider->ZoneToWPKG(7), 5);
    EXPECT_EQ(engine->tank, 1.0f);
    World::Instance()->Paused = false;
}

}  // namespace

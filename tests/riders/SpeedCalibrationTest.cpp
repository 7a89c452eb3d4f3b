#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "RiderFixture.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Riders/RiderSpeedModel.h"
#include "Scripts/World/World.h"

// Steady speeds of the shipped curves and tuner values over a table of gradients, weights and
// W/kg: the speed never falls as the road tips down, has no step, and weight counts only on
// real descents.
namespace {

constexpr float KmhPerUnit = World::SpeedMult * 3.6f;
// Total weights, rider with bike: the lightest and heaviest the curves are made for, and the
// field between.
constexpr float Weights[] = {50, 63, 78, 86, 100, 130};
constexpr float Wpkgs[] = {1, 4, 6, 10};

float GradeDegrees(float gradePct) {
    return static_cast<float>(std::atan(gradePct / 100.0) * 180.0 / std::numbers::pi);
}

// Steady state of the pure model at `wpkg` of the total weight. One long frame takes every term
// to its target for a given speed of the last frame, which the wind factor's fast-riding term
// reads; the steady speed is the one that gives itself back, found by bisection (the target
// falls as that speed rises).
float SteadyKmh(const Kelm::Curves& curves, const RiderSpeedModel::Tuning& tuning, float wpkg,
                float degrees, float massKg) {
    RiderSpeedModel::Inputs in;
    in.wpkg = wpkg;
    in.netWatts = wpkg * massKg;
    in.weightKgTotal = massKg;
    in.gradAngle = degrees;
    in.dt = 1000;
    constexpr float MphPerUnit = World::SpeedMult * 2.237f;
    const auto target = [&](float speed) {
        RiderSpeedModel::Terms terms;
        in.lastSpeedMph = speed * MphPerUnit;
        return RiderSpeedModel::Step(curves, tuning, in, terms);
    };
    float lo = 0, hi = 200;
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        (target(mid) > mid ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi) * KmhPerUnit;
}

struct SpeedCalibration : RiderFixture {
    SpeedCalibration() : RiderFixture(0.1f) {}

    const Kelm::Curves& ShippedCurves() {
        const Kelm::Curves* curves = Kelm::Curves::Instance();
        EXPECT_NE(curves, nullptr);
        return *curves;
    }
    RiderSpeedModel::Tuning ShippedTuning() {
        return RiderSpeedModel::Tuning::From(*Kelm::Tuner::Instance());
    }
};

TEST_F(SpeedCalibration, TheLevelRoadIsTheForwardForceAtTheTunersMultiplier) {
    // Linear in W/kg and the same for every weight; only a small rolling penalty comes off
    // (below 45 mph, where the fast-riding term starts).
    const auto tuning = ShippedTuning();
    EXPECT_FLOAT_EQ(tuning.forwardForceMultiplier, 2.1f);
    for (float mass : Weights) {
        for (float wpkg : {1.0f, 4.0f, 6.0f, 8.0f}) {
            const float forceOnly = wpkg * tuning.forwardForceMultiplier * KmhPerUnit;
            const float kmh = SteadyKmh(ShippedCurves(), tuning, wpkg, 0, mass);
            EXPECT_LE(kmh, forceOnly * 1.005f) << mass << " kg at " << wpkg;
            EXPECT_GE(kmh, forceOnly * 0.94f) << mass << " kg at " << wpkg;
        }
    }
    // Race pace: 6 W/kg is a little under 50 km/h.
    EXPECT_NEAR(SteadyKmh(ShippedCurves(), tuning, 6, 0, 78), 47.5, 1.5);
}

TEST_F(SpeedCalibration, NoRiderIsSlowerAsTheRoadTipsDownAndNoneJumps) {
    // From a 15 degree climb to a 30 degree descent in steps of 0.05 degrees.
    const Kelm::Curves& curves = ShippedCurves();
    const auto tuning = ShippedTuning();
    for (float mass : Weights) {
        for (float wpkg : Wpkgs) {
            float previous = 0;
            for (int step = 0; step <= 900; ++step) {
                const float degrees = 15.0f - 0.05f * static_cast<float>(step);
                const float kmh = SteadyKmh(curves, tuning, wpkg, degrees, mass);
                if (step > 0) {
                    EXPECT_GE(kmh, previous * (1 - 1e-5f))
                        << mass << " kg at " << wpkg << " W/kg, " << degrees << " degrees";
                    // No step: a twentieth of a degree changes no speed by 2 % (half a km/h when
                    // slow).
                    EXPECT_LT(kmh - previous, std::max(0.5f, 0.02f * previous))
                        << mass << " kg at " << wpkg << " W/kg, " << degrees << " degrees";
                }
                previous = kmh;
            }
            // No step on the slightest dip below the level road.
            EXPECT_NEAR(SteadyKmh(curves, tuning, wpkg, -0.001f, mass),
                        SteadyKmh(curves, tuning, wpkg, 0, mass), 0.01f)
                << mass << " kg at " << wpkg;
        }
    }
}

TEST_F(SpeedCalibration, WeightCountsOnlyOnRealDescents) {
    struct Case {
        float gradePct;
        bool weightCounts;
    };
    // A rolling valley road of +-1 % rides the same for everyone of up to 105 kg with bike.
    const Case cases[] = {{1, false},     {0, false}, {-0.5f, false},
                          {-0.9f, false}, {-5, true}, {-10, true}};
    const Kelm::Curves& curves = ShippedCurves();
    const auto tuning = ShippedTuning();
    for (const Case& c : cases) {
        const float degrees = GradeDegrees(c.gradePct);
        // Below 45 mph, where the fast-riding term would squeeze the gap.
        for (float wpkg : {1.0f, 4.0f, 6.0f}) {
            const float light = SteadyKmh(curves, tuning, wpkg, degrees, 63);
            const float heavy = SteadyKmh(curves, tuning, wpkg, degrees, 100);
            if (c.weightCounts) {
                EXPECT_GT(heavy, light + 1.0f) << c.gradePct << " % at " << wpkg;
                EXPECT_LT(heavy, light * 1.3f) << c.gradePct << " % at " << wpkg;
            } else {
                EXPECT_NEAR(heavy, light, 0.05f) << c.gradePct << " % at " << wpkg;
            }
        }
    }
}

TEST_F(SpeedCalibration, ARiderAtConstantPowerSettlesOnThePureModelsSpeed) {
    struct Case {
        float gradePct, watts, seconds;
    };
    // Descents settle slowest: their momentum term eases at a fifteenth per second.
    constexpr float MassKg = 78;
    const Case cases[] = {{0, 250, 40}, {6, 300, 40}, {10, 400, 40}, {-3, 200, 110}};
    for (const Case& c : cases) {
        auto road = MakeRoad({0, 0, 0}, {0, c.gradePct / 100.0f, 1}, 2500,
                             "Road" + std::to_string(static_cast<int>(c.gradePct)));
        Engine::Handle<Player> rider =
            MakeRider("Calibrated" + std::to_string(static_cast<int>(c.gradePct)), MassKg);
        Physiology(rider).active = false;
        RiderController& controller = Controller(rider);
        controller.SetupMouse(road);
        controller.watts = c.watts;
        RunSeconds(c.seconds);
        // The test rider has no bike fitted: the body carries the whole mass.
        ASSERT_NEAR(rider->weightKgTotal, MassKg, 0.01f);

        EXPECT_NEAR(controller.gradAngle, GradeDegrees(c.gradePct), 0.1f) << c.gradePct;
        const float expected = SteadyKmh(ShippedCurves(), ShippedTuning(), c.watts / MassKg,
                                         GradeDegrees(c.gradePct), MassKg);
        EXPECT_GT(expected, 5.0f) << c.gradePct;
        EXPECT_NEAR(controller.speedKmph(), expected, 0.01 * expected)
            << c.gradePct << " % at " << c.watts << " W";
        runtime.Destroy(*rider->gameObject);
    }
}

}  // namespace

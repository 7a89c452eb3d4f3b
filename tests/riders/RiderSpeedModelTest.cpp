#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Content/Curves.h"
#include "Scripts/Riders/RiderSpeedModel.h"
#include "engine/Engine.h"

using Engine::AnimationCurve;

namespace {

// Straight curves, so every expected speed below follows from the formulas by hand:
// ascent penalty g/30, descent penalty and coefficient their input, wind penalty its input
// (-1..1), slope factor 1 - g/5.
struct StraightCurves : ::testing::Test {
    Engine::Runtime runtime;
    Kelm::Curves* curves = nullptr;
    // The tuner values the expected speeds below were worked out with.
    RiderSpeedModel::Tuning tuning{2.1f, 50, 0.00125f, 0.7f, 0.7f};

    void SetUp() override {
        curves = runtime.CreateObject("Curves")->AddComponent<Kelm::Curves>().Get();
        curves->gravityCoeffCurve = AnimationCurve::Linear(0, 0, 1, 1);
        curves->descentCoeffCurve = AnimationCurve::Linear(0, 0, 1, 1);
        curves->windPenaltyCurve = AnimationCurve::Linear(-1, -1, 1, 1);
        curves->carriedMomentumCurve = AnimationCurve::Linear(0, 1, 10, -1);
    }

    static RiderSpeedModel::Inputs Flat(float watts, float weight) {
        RiderSpeedModel::Inputs in;
        in.wpkg = watts / weight;
        in.netWatts = watts;
        in.weightKgTotal = weight;
        return in;
    }
};

TEST_F(StraightCurves, SpeedTargetsMatchTheFormulas) {
    struct Case {
        const char* name;
        float watts, weight, grad, brake, windMph, windCos, lastMph, expected;
    };
    // One long frame takes every term to its target: speed = F k + C + D.
    const Case cases[] = {
        // F = 250/78 x 2.1; C = 0.00125 x 0.7 x (0.7 x 78/80 + 1)
        {"flat", 250, 78, 0, 0, 0, 0, 0, 6.730769f + 0.001472f},
        // 6 degrees: F x (1 - 0.2); slope factor -0.2
        {"climb 6", 300, 78, 6, 0, 0, 0, 0, 6.461538f - 0.000353f},
        // 30 degrees: F x 0; slope factor -1
        {"climb 30", 300, 78, 30, 0, 0, 0, 0, -0.001767f},
        // -10 degrees: F x 0.6 x 2/3; D = (10 + 1.56) / 21.8 x 50
        {"descent 10", 100, 78, -10, 0, 0, 0, 0, 1.076923f + 0.000589f + 26.513761f},
        // -30 degrees: no forward force; the descent coefficient is capped at 1
        {"descent 30", 100, 78, -30, 0, 0, 0, 0, 0.000589f + 50.0f},
        // 100 kg on the same descent: F = 1 x 2.1 x 0.6 x 2/3; D = 12 / 21.8 x 50
        {"heavy descent", 100, 100, -10, 0, 0, 0, 0, 0.84f + 0.000656f + 27.522936f},
        // head wind 15 mph: p = 0.5, k = 0.8
        {"head wind", 250, 78, 0, 0, 15, 1, 0, (6.730769f + 0.001472f) * 0.8f},
        // tail wind: p = -0.5, k = 1.2
        {"tail wind", 250, 78, 0, 0, 15, -1, 0, (6.730769f + 0.001472f) * 1.2f},
        // cross wind: no penalty
        {"cross wind", 250, 78, 0, 0, 15, 0, 0, 6.730769f + 0.001472f},
        {"heavy", 250, 100, 0, 0, 0, 0, 0, 5.25f + 0.001641f},
        {"light", 250, 55, 0, 0, 0, 0, 0, 9.545455f + 0.001296f},
        // half brake: every target halves, then the speed halves again
        {"half brake", 250, 78, 0, 0.5f, 0, 0, 0, 0.25f * (6.730769f + 0.001472f)},
        {"full brake", 250, 78, 0, 1, 0, 0, 0, 0},
        // 52.5 mph last frame: k = 1 - 0.5 x 0.5
        {"fast", 250, 78, 0, 0, 0, 0, 52.5f, (6.730769f + 0.001472f) * 0.75f},
        {"beyond 60 mph", 250, 78, 0, 0, 0, 0, 80, (6.730769f + 0.001472f) * 0.5f},
        {"no power", 0, 78, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RiderSpeedModel::Inputs in = Flat(c.watts, c.weight);
        in.gradAngle = c.grad;
        in.breakingForce = c.brake;
        in.windSpeedMph = c.windMph;
        in.windAngleDelta = c.windCos;
        in.lastSpeedMph = c.lastMph;
        in.dt = 20;
        RiderSpeedModel::Terms terms;
        const float speed = RiderSpeedModel::Step(*curves, tuning, in, terms);
        const float expected = c.expected < RiderSpeedModel::MinSpeed ? 0.0f : c.expected;
        EXPECT_NEAR(speed, expected, 2e-4f) << c.name;
    }
}

TEST_F(StraightCurves, TermsFollowWithAFourAndAHalfSecondTimeConstant) {
    // 63 % of the way after one time constant: 4.5 s on the flat, half that on 15 degrees.
    for (const auto& [grad, seconds] : {std::pair{0.0f, 4.5f}, std::pair{15.0f, 2.25f}}) {
        RiderSpeedModel::Inputs in = Flat(250, 78);
        in.gradAngle = grad;
        in.dt = 1.0f / 60.0f;
        RiderSpeedModel::Terms terms;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame)
            RiderSpeedModel::Step(*curves, tuning, in, terms);
        const float target = 250.0f / 78.0f * 2.1f * (1.0f - grad / 30.0f);
        EXPECT_NEAR(terms.forwardForce / target, 1.0f - std::exp(-1.0f), 0.01f) << grad;
    }
}

TEST_F(StraightCurves, TheBrakeStopsAtOnceAndTheRiderRestartsFromWhatIsLeft) {
    RiderSpeedModel::Inputs in = Flat(250, 78);
    in.dt = 1.0f;
    RiderSpeedModel::Terms terms;
    for (int i = 0; i < 30; ++i)
        RiderSpeedModel::Step(*curves, tuning, in, terms);
    const float cruising = terms.forwardForce;
    in.breakingForce = 1;
    in.dt = 0.5f;
    EXPECT_EQ(RiderSpeedModel::Step(*curves, tuning, in, terms), 0.0f);
    // The terms only ease towards 0: one half-second frame at 2/9 per second.
    EXPECT_NEAR(terms.forwardForce, cruising * (1.0f - 1.0f / 9.0f), 1e-3f);
    in.breakingForce = 0;
    in.dt = 1e-4f;
    EXPECT_NEAR(RiderSpeedModel::Step(*curves, tuning, in, terms),
                terms.forwardForce + terms.carriedMomentum, 1e-4f);
    EXPECT_GT(terms.forwardForce, 0.8f * cruising);
}

TEST_F(StraightCurves, TheOnlineModelEasesTheDescentTermMoreSlowly) {
    RiderSpeedModel::Inputs in = Flat(0, 78);
    in.gradAngle = -10;
    in.dt = 1;
    RiderSpeedModel::Terms local, remote;
    RiderSpeedModel::Step(*curves, tuning, in, local);
    in.remote = true;
    RiderSpeedModel::Step(*curves, tuning, in, remote);
    const float target = (10.0f + 1.56f) / 21.8f * 50.0f;
    EXPECT_NEAR(local.descentMomentum, target * 0.3f * 2.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(remote.descentMomentum, target / 15.0f, 1e-3f);
}

TEST(WindAngleDelta, IsTheCosineOfTheWindAgainstTheHeadingInDegrees) {
    struct Case {
        float wind, heading, expected;
    };
    const Case cases[] = {
        {0, 0, 1},    {180, 0, -1}, {90, 0, 0},          {350, 10, 0.9396926f},
        {30, 390, 1}, {0, -90, 0},  {45, 0, 0.7071068f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RiderSpeedModel::WindAngleDelta(c.wind, c.heading), c.expected, 1e-5f)
            << c.wind << " " << c.heading;
}

}  // namespace

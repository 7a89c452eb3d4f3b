/*
 * Checks the curve helpers and the curves authored with the game. The first tests build small
 * curves by hand and need no running game; the AuthoredCurves tests boot one and read the shared
 * Curves instance. They pin properties such as ranges, end values and a steady rise rather than
 * whole shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Content/Curves.h"
#include "Scripts/Core/GameBoot.h"

using Engine::AnimationCurve;
using Kelm::Curves;

TEST(FindTimeForValue, InvertsAnIncreasingCurve) {
    AnimationCurve straight = AnimationCurve::Linear(0, 0, 1, 1);
    EXPECT_NEAR(Curves::FindTimeForValue(straight, 0.25f), 0.25f, 0.001f);
    AnimationCurve steep = AnimationCurve::Linear(2, 10, 4, 30);
    // This line rises by 10 per unit of time from (2, 10), so 20 is reached at 2 + 10 / 10 = 3.
    EXPECT_NEAR(Curves::FindTimeForValue(steep, 20), 3.0f, 0.001f);
    // Out of range targets end at the nearest key time.
    EXPECT_NEAR(Curves::FindTimeForValue(steep, -5), 2.0f, 0.002f);
    EXPECT_NEAR(Curves::FindTimeForValue(steep, 99), 4.0f, 0.002f);
    EXPECT_EQ(Curves::FindTimeForValue(AnimationCurve(), 1), 0.0f);
}

TEST(SerializableCurve, RoundTripsEveryKeyValue) {
    AnimationCurve original;
    // The six values all differ, so two fields swapped on the way would break the equality below.
    Engine::Keyframe key(0.5f, 2.0f, 0.1f, -0.2f, 0.25f, 0.75f);
    key.weightedMode = Engine::WeightedMode::Both;
    original.AddKey(Engine::Keyframe(0, 1));
    original.AddKey(key);
    original.postWrapMode = Engine::WrapMode::PingPong;
    AnimationCurve back = Curves::SerializableAnimationCurve(original).ToAnimationCurve();
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.postWrapMode, Engine::WrapMode::PingPong);
}

namespace {
// A fatal assertion in SetUp skips the test body, so the tests can use `curves` without checking
// it.
struct AuthoredCurves : ::testing::Test {
    Engine::Runtime runtime;
    Curves* curves = nullptr;
    void SetUp() override {
        ASSERT_TRUE(GameBoot::Boot(runtime));
        curves = Curves::Instance();
        ASSERT_NE(curves, nullptr);
    }
};
}  // namespace

TEST_F(AuthoredCurves, KeepTheBehavioursTheRulesRelyOn) {
    // The anaerobic threshold share keeps 22.85 W/kg x share within 15..22.85.
    for (float x : {-1.0f, 0.0f, 0.3f, 0.7f, 1.0f, 2.0f}) {
        // In terms of the curve itself, it has to stay between about 0.656 (15 / 22.85) and 1. The
        // inputs -1 and 2 check this outside 0..1 as well.
        float threshold = 22.85f * curves->anaerobicThresholdCurve.Evaluate(x);
        EXPECT_GE(threshold, 15.0f - 0.01f) << x;
        EXPECT_LE(threshold, 22.85f + 0.01f) << x;
    }
    EXPECT_FLOAT_EQ(curves->fatigueCurve.Evaluate(0), 1.0f);
    EXPECT_LT(curves->fatigueCurve.Evaluate(1), curves->fatigueCurve.Evaluate(0.5f));
    EXPECT_FLOAT_EQ(curves->resistanceCurve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curves->carriedMomentumCurve.Evaluate(-3), 1.0f);
    EXPECT_FLOAT_EQ(curves->carriedMomentumCurve.Evaluate(12), -1.0f);
    // Curves that are inverted by bisection or read as shares must increase.
    struct Rising {
        const AnimationCurve* curve;
        float from;
    };
    for (const Rising& rising :
         {Rising{&curves->anaerobicThresholdCurve, -1}, Rising{&curves->resistanceCurve, -1},
          Rising{&curves->gravityCoeffCurve, -1}, Rising{&curves->descentCoeffCurve, -1},
          Rising{&curves->draftPercentCurve, -1}, Rising{&curves->riderFtpTradeValueCurve, -1}}) {
        // The scan starts at -1, or at the first key if that is later, and goes to the last key in
        // steps of 0.01.
        const float from = std::max(rising.from, rising.curve->keys().front().time);
        float previous = rising.curve->Evaluate(from);
        for (float t = from; t <= rising.curve->keys().back().time; t += 0.01f) {
            float v = rising.curve->Evaluate(t);
            // Flat stretches pass; the 1e-5 only absorbs rounding.
            EXPECT_GE(v, previous - 1e-5f) << t;
            previous = v;
        }
    }
    // Penalties stay shares, whatever the gradient.
    for (const AnimationCurve* penalty : {&curves->gravityCoeffCurve, &curves->descentCoeffCurve})
        for (float t = -1.5f; t <= 1.5f; t += 0.01f) {
            EXPECT_GE(penalty->Evaluate(t), 0.0f) << t;
            EXPECT_LE(penalty->Evaluate(t), 1.0f) << t;
        }
    // The level road keeps only a small penalty, which the first degrees of descent hand back.
    EXPECT_LT(curves->gravityCoeffCurve.Evaluate(0), 0.06f);
    // -2 / 30 is about -0.067. The scan above showed that this curve does not fall as its input
    // rises, so between -1 and here it stays at about 0 too.
    EXPECT_FLOAT_EQ(curves->gravityCoeffCurve.Evaluate(-2.0f / 30), 0.0f);
    Engine::Color fresh = curves->fatigueGradient.Evaluate(0);
    Engine::Color tired = curves->fatigueGradient.Evaluate(1);
    EXPECT_GT(fresh.g, tired.g);
    EXPECT_GT(tired.r, fresh.r);
}

TEST_F(AuthoredCurves, ASecondCopyRemovesItself) {
    auto second = runtime.Scenes().Instantiate("TuningCurves");
    ASSERT_TRUE(second);
    // The copy is still alive right after Instantiate, as the check above shows, and has this one
    // frame to remove itself.
    runtime.Step();
    EXPECT_FALSE(second.Alive());
    EXPECT_EQ(Curves::Instance(), curves);
}

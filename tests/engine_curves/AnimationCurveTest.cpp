/*
 * Checks how AnimationCurve stores its keys and evaluates between and beyond them. Expected values
 * come from two reference helpers, a closed-form cubic for plain segments and a densely sampled
 * Bezier for weighted ones, or from straight lines whose values can be worked out by hand. Each
 * test builds its own curves, so no state passes between tests and their order does not matter.
 * Exact comparison is used where a key's stored value must come back unchanged, and a tolerance
 * where a value is interpolated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/Curves/AnimationCurve.h"

using Engine::AnimationCurve;
using Engine::Keyframe;
using Engine::WeightedMode;
using Engine::WrapMode;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// The cubic through (t0, v0) with slope m0 and (t1, v1) with slope m1, in power form.
double ClosedFormCubic(double t0, double v0, double m0, double t1, double v1, double m1, double t) {
    // With x measured from t0, c and d are solved so that value and slope also fit at t1. For (0,
    // 1) with slope 2 and (2, 3) with slope -1: h = 2, chord = 1, c = 0, d = -0.25, and at t = 2
    // the sum is 1 + 4 - 2 = 3.
    double h = t1 - t0;
    double chord = (v1 - v0) / h;
    double c = (3.0 * chord - 2.0 * m0 - m1) / h;
    double d = (m0 + m1 - 2.0 * chord) / (h * h);
    double x = t - t0;
    return v0 + m0 * x + c * x * x + d * x * x * x;
}

// Brute-force value of the weighted segment at time t: samples the Bezier densely and
// interpolates between the samples that bracket t.
double SampledBezier(const Keyframe& a, const Keyframe& b, double t) {
    double w = b.time - a.time;
    // Each inner control point lies on its key's tangent, at the weight's share of the width. From
    // (1, 2) with width 2, weight 0.8 and tangent 2 it is (2.6, 5.2). Both weights are used
    // whatever the keys' weightedMode says, so a caller must switch both on in the curve being
    // compared.
    double px[4] = {a.time, a.time + a.outWeight * w, b.time - b.inWeight * w, b.time};
    double py[4] = {a.value, a.value + a.outWeight * w * a.outTangent,
                    b.value - b.inWeight * w * b.inTangent, b.value};
    auto at = [](const double* p, double u) {
        double v = 1.0 - u;
        return v * v * v * p[0] + 3 * v * v * u * p[1] + 3 * v * u * u * p[2] + u * u * u * p[3];
    };
    // Stopping at the first sample that reaches t is right only while time never runs backwards
    // along the Bezier, which holds for weights from 0 to 1.
    const int steps = 200000;
    double prevX = at(px, 0.0);
    double prevY = at(py, 0.0);
    for (int i = 1; i <= steps; ++i) {
        double u = static_cast<double>(i) / steps;
        double x = at(px, u);
        double y = at(py, u);
        if (x >= t) {
            // Two samples can share one time where the Bezier is flat; the test then avoids a
            // division by zero and takes the earlier value.
            double f = x > prevX ? (t - prevX) / (x - prevX) : 0.0;
            return prevY + (y - prevY) * f;
        }
        prevX = x;
        prevY = y;
    }
    // The last sample is exactly b.time, so this is reached only for a t after the segment.
    return prevY;
}

}  // namespace

TEST(AnimationCurve, EmptyCurveIsZeroAndSingleKeyIsConstant) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(-5.0f), 0.0f);
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);

    AnimationCurve single{Keyframe(2.0f, 7.0f, 4.0f, -3.0f)};
    // One key spans no time, so Loop and PingPong have no period to wrap by, and the key's slopes
    // of 4 and -3 must not leak into the result either.
    single.preWrapMode = WrapMode::Loop;
    single.postWrapMode = WrapMode::PingPong;
    for (float t : {-100.0f, 1.9f, 2.0f, 2.1f, 100.0f}) {
        EXPECT_EQ(single.Evaluate(t), 7.0f) << t;
    }
}

TEST(AnimationCurve, AddKeyKeepsKeysSortedAndRefusesTakenTimes) {
    AnimationCurve curve;
    // AddKey returns the index where the key landed: 3 goes into an empty curve at 0, 1 goes ahead
    // of it at 0, and 2 fits between them at 1. A refusal returns -1 and leaves the key already
    // there alone, so the value 20 survives the attempt with 99.
    EXPECT_EQ(curve.AddKey(3.0f, 30.0f), 0);
    EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 0);
    EXPECT_EQ(curve.AddKey(2.0f, 20.0f), 1);
    EXPECT_EQ(curve.AddKey(2.0f, 99.0f), -1);
    EXPECT_EQ(curve.AddKey(std::nanf(""), 1.0f), -1);
    EXPECT_EQ(curve.AddKey(inf, 1.0f), -1);
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve[0].time, 1.0f);
    EXPECT_EQ(curve[1].value, 20.0f);
    EXPECT_EQ(curve.keys()[2].time, 3.0f);
    EXPECT_THROW((void)curve[3], std::out_of_range);
    EXPECT_THROW((void)curve[-1], std::out_of_range);
}

TEST(AnimationCurve, MoveKeyReordersAndRemoveKeyChecksIndex) {
    AnimationCurve curve{Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f), Keyframe(2.0f, 2.0f)};
    // The returned index is the one after sorting: times 0, 1, 2 become 1, 1.5, 2, so the moved
    // key ends at 1.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(1.5f, 5.0f)), 1);
    EXPECT_EQ(curve[0].time, 1.0f);
    EXPECT_EQ(curve[1].value, 5.0f);
    EXPECT_EQ(curve.MoveKey(1, Keyframe(1.5f, 6.0f)), 1);  // same time, new value
    EXPECT_EQ(curve[1].value, 6.0f);

    // The three refused moves, onto another key's time, from an index past the end and to a NaN
    // time, must leave the curve equal to this copy.
    AnimationCurve before = curve;
    EXPECT_EQ(curve.MoveKey(1, Keyframe(2.0f, 0.0f)), -1);
    EXPECT_EQ(curve.MoveKey(3, Keyframe(9.0f, 0.0f)), -1);
    EXPECT_EQ(curve.MoveKey(0, Keyframe(std::nanf(""), 0.0f)), -1);
    EXPECT_EQ(curve, before);

    EXPECT_FALSE(curve.RemoveKey(3));
    EXPECT_FALSE(curve.RemoveKey(-1));
    EXPECT_TRUE(curve.RemoveKey(0));
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve[0].time, 1.5f);
}

TEST(AnimationCurve, ConstructorDropsRepeatedTimes) {
    AnimationCurve curve{Keyframe(1.0f, 1.0f), Keyframe(0.0f, 0.0f), Keyframe(1.0f, 9.0f)};
    ASSERT_EQ(curve.length(), 2);
    // Of two keys given for time 1, the first one listed stays, and sorting puts it after the key
    // at 0.
    EXPECT_EQ(curve[1].value, 1.0f);
}

TEST(AnimationCurve, LinearConstantAndEaseInOut) {
    AnimationCurve line = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
    ASSERT_EQ(line.length(), 2);
    // The slope is (6 - 2) / (3 - 1) = 2 at both ends.
    EXPECT_EQ(line[0].outTangent, 2.0f);
    EXPECT_EQ(line[1].inTangent, 2.0f);
    for (float t : {1.0f, 1.25f, 2.0f, 2.9f, 3.0f}) {
        EXPECT_NEAR(line.Evaluate(t), 2.0f + 2.0f * (t - 1.0f), 1e-5f) << t;
    }

    AnimationCurve flat = AnimationCurve::Constant(0.0f, 4.0f, 1.5f);
    for (float t : {-1.0f, 0.0f, 1.3f, 4.0f, 9.0f}) {
        EXPECT_EQ(flat.Evaluate(t), 1.5f) << t;
    }

    AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 4.0f);
    EXPECT_EQ(ease[0].outTangent, 0.0f);
    EXPECT_EQ(ease[1].inTangent, 0.0f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 4.0f * 0.15625f, 1e-5f);  // smoothstep(0.25)
    EXPECT_NEAR(ease.Evaluate(1.0f), 2.0f, 1e-6f);

    // Equal start and end times would make the slope a division by zero; a single key with the
    // first value is expected instead.
    EXPECT_EQ(AnimationCurve::Linear(1.0f, 2.0f, 1.0f, 5.0f).length(), 1);
    EXPECT_EQ(AnimationCurve::EaseInOut(1.0f, 2.0f, 1.0f, 5.0f).Evaluate(8.0f), 2.0f);
}

TEST(AnimationCurve, HermiteMatchesClosedFormCubic) {
    // Uneven widths and asymmetric tangents, so the tangent scaling by width matters.
    AnimationCurve curve{Keyframe(0.0f, 1.0f, 0.0f, 2.0f), Keyframe(2.0f, 3.0f, -1.0f, 0.5f),
                         Keyframe(2.5f, -1.0f, 4.0f, 0.0f)};
    for (int i = 0; i <= 50; ++i) {
        double t = 2.5 * i / 50.0;
        // The middle key has slope -1 on its left and 0.5 on its right, so each side needs its own
        // cubic.
        double expected = t <= 2.0 ? ClosedFormCubic(0, 1, 2, 2, 3, -1, t)
                                   : ClosedFormCubic(2, 3, 0.5, 2.5, -1, 4, t);
        EXPECT_NEAR(curve.Evaluate(static_cast<float>(t)), expected, 1e-5) << t;
    }
    // Exactly at a key the key's own value comes back.
    EXPECT_EQ(curve.Evaluate(2.0f), 3.0f);
}

// Weights of one third space the control times evenly, which makes time linear in the Bezier
// parameter and leaves the plain cubic. Only the modes are set here, so the test leans on the
// weights a Keyframe starts with.
TEST(AnimationCurve, WeightsOfOneThirdEqualUnweightedHermite) {
    AnimationCurve plain{Keyframe(0.0f, 0.0f, 0.0f, 3.0f), Keyframe(1.5f, 1.0f, -2.0f, 0.0f)};
    AnimationCurve weighted = plain;
    Keyframe left = weighted[0];
    left.weightedMode = WeightedMode::Both;
    Keyframe right = weighted[1];
    right.weightedMode = WeightedMode::In;
    // Indexing gave copies, so the edited keys are written back; their times are unchanged, so the
    // indexes stay valid.
    weighted.MoveKey(0, left);
    weighted.MoveKey(1, right);
    for (int i = 0; i <= 30; ++i) {
        float t = 1.5f * i / 30.0f;
        EXPECT_NEAR(weighted.Evaluate(t), plain.Evaluate(t), 2e-5f) << t;
    }
}

TEST(AnimationCurve, LargerOutWeightFollowsTheSteepTangentLonger) {
    auto withOutWeight = [](float weight) {
        Keyframe left(0.0f, 0.0f, 0.0f, 3.0f);
        left.outWeight = weight;
        left.weightedMode = WeightedMode::Out;
        return AnimationCurve{left, Keyframe(1.0f, 1.0f, 0.0f, 0.0f)};
    };
    AnimationCurve light = withOutWeight(0.05f);
    AnimationCurve normal = withOutWeight(1.0f / 3.0f);
    AnimationCurve heavy = withOutWeight(0.8f);
    for (float t : {0.2f, 0.3f, 0.5f}) {
        EXPECT_LT(light.Evaluate(t), normal.Evaluate(t)) << t;
        EXPECT_LT(normal.Evaluate(t), heavy.Evaluate(t)) << t;
    }
}

TEST(AnimationCurve, WeightedSegmentSolvesTimeLikeBruteForce) {
    struct Case {
        float outWeight, inWeight, outTangent, inTangent;
    };
    // Includes weights of 1 on both sides, where the time Bezier is flat in the middle.
    const std::vector<Case> cases = {
        {0.8f, 0.1f, 2.0f, -1.0f}, {0.05f, 0.9f, 5.0f, 5.0f}, {1.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 1.0f},  {0.5f, 0.7f, -3.0f, 2.0f},
    };
    // Out on the left key and In on the right one switch on the two weights this segment uses.
    // With both weights 0 the control points fall on the keys and the tangents drop out, leaving a
    // straight line from (1, 2) to (3, 1).
    for (const Case& c : cases) {
        Keyframe a(1.0f, 2.0f, 0.0f, c.outTangent);
        a.outWeight = c.outWeight;
        a.weightedMode = WeightedMode::Out;
        Keyframe b(3.0f, 1.0f, c.inTangent, 0.0f);
        b.inWeight = c.inWeight;
        b.weightedMode = WeightedMode::In;
        AnimationCurve curve{a, b};
        for (int i = 0; i <= 40; ++i) {
            float t = 1.0f + 2.0f * i / 40.0f;
            float value = curve.Evaluate(t);
            EXPECT_NEAR(value, SampledBezier(a, b, t), 1e-3) << c.outWeight << " " << t;
            EXPECT_EQ(value, curve.Evaluate(t));  // deterministic
        }
    }
}

TEST(AnimationCurve, WeightedEaseStaysMonotoneAndInRange) {
    Keyframe a(0.0f, 0.0f);
    a.outWeight = 1.0f;
    a.weightedMode = WeightedMode::Both;
    Keyframe b(1.0f, 1.0f);
    b.inWeight = 1.0f;
    b.weightedMode = WeightedMode::Both;
    // The control times are 0, 1, 0, 1, so time stands still at the middle while the value climbs.
    // An imprecise solve for time would show there as a step backwards.
    AnimationCurve curve{a, b};
    float previous = curve.Evaluate(0.0f);
    for (int i = 1; i <= 1000; ++i) {
        float value = curve.Evaluate(i / 1000.0f);
        EXPECT_GE(value, previous) << i;
        EXPECT_LE(value, 1.0f);
        previous = value;
    }
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
    struct Case {
        const char* name;
        Keyframe left, right;
    };
    // The weights must not soften the step: an infinite tangent wins over weightedMode.
    Keyframe weightedRight(2.0f, 5.0f, inf, 0.0f, 0.9f, 0.9f);
    weightedRight.weightedMode = WeightedMode::Both;
    const std::vector<Case> cases = {
        {"out of left", Keyframe(0.0f, 1.0f, 0.0f, inf), Keyframe(2.0f, 5.0f, 1.0f, 0.0f)},
        {"in of right", Keyframe(0.0f, 1.0f, 0.0f, 1.0f), Keyframe(2.0f, 5.0f, -inf, 0.0f)},
        {"weighted", Keyframe(0.0f, 1.0f, 0.0f, 1.0f), weightedRight},
    };
    // One infinite tangent on either side, of either sign, is enough to hold the left value up to
    // the right key's time, where the right value takes over.
    for (const Case& c : cases) {
        AnimationCurve curve{c.left, c.right, Keyframe(3.0f, 0.0f)};
        EXPECT_EQ(curve.Evaluate(0.0f), 1.0f) << c.name;
        EXPECT_EQ(curve.Evaluate(1.0f), 1.0f) << c.name;
        EXPECT_EQ(curve.Evaluate(1.999f), 1.0f) << c.name;
        EXPECT_EQ(curve.Evaluate(2.0f), 5.0f) << c.name;
        EXPECT_GT(curve.Evaluate(2.5f), 0.0f) << c.name;  // next segment is smooth again
        EXPECT_LT(curve.Evaluate(2.5f), 5.0f) << c.name;
    }
}

TEST(AnimationCurve, WrapModesBeforeAndAfter) {
    // A straight line from (0, 0) to (2, 4): the value tells where the wrapped time landed.
    struct Case {
        WrapMode mode;
        float time;
        float expected;
    };
    // The line's slope is 2, so Loop at -0.5 lands on 1.5 and gives 3, while PingPong at -3 folds
    // back to 1 and gives 2. Infinite time cannot be wrapped and gives the first key's value here,
    // the last key's in the list below.
    const std::vector<Case> before = {
        {WrapMode::Clamp, -1.0f, 0.0f},    {WrapMode::ClampForever, -7.0f, 0.0f},
        {WrapMode::Default, -0.1f, 0.0f},  {WrapMode::Loop, -0.5f, 3.0f},
        {WrapMode::Loop, -2.0f, 0.0f},     {WrapMode::Loop, -3.5f, 1.0f},
        {WrapMode::PingPong, -0.5f, 1.0f}, {WrapMode::PingPong, -1.5f, 3.0f},
        {WrapMode::PingPong, -3.0f, 2.0f}, {WrapMode::PingPong, -4.5f, 1.0f},
        {WrapMode::Loop, -inf, 0.0f},
    };
    // Loop at 4 is a whole number of periods and lands on the start, giving 0 rather than the
    // end's 4. PingPong runs back first, so 2.5 lands on 1.5 and gives 3.
    const std::vector<Case> after = {
        {WrapMode::Clamp, 3.0f, 4.0f},    {WrapMode::ClampForever, 70.0f, 4.0f},
        {WrapMode::Once, 2.1f, 4.0f},     {WrapMode::Loop, 2.5f, 1.0f},
        {WrapMode::Loop, 4.0f, 0.0f},     {WrapMode::Loop, 5.5f, 3.0f},
        {WrapMode::PingPong, 2.5f, 3.0f}, {WrapMode::PingPong, 3.5f, 1.0f},
        {WrapMode::PingPong, 4.5f, 1.0f}, {WrapMode::PingPong, 5.0f, 2.0f},
        {WrapMode::PingPong, inf, 4.0f},
    };
    for (const Case& c : before) {
        AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
        curve.preWrapMode = c.mode;
        curve.postWrapMode = WrapMode::Loop;  // must not affect times before the first key
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f)
            << "before, mode " << static_cast<int>(c.mode) << " time " << c.time;
    }
    for (const Case& c : after) {
        AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
        curve.postWrapMode = c.mode;
        curve.preWrapMode = WrapMode::PingPong;  // must not affect times after the last key
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f)
            << "after, mode " << static_cast<int>(c.mode) << " time " << c.time;
    }
}

TEST(AnimationCurve, WrapModeNumbersAndNaNTime) {
    EXPECT_EQ(static_cast<int>(WrapMode::Default), 0);
    EXPECT_EQ(static_cast<int>(WrapMode::Once), 1);
    EXPECT_EQ(static_cast<int>(WrapMode::Loop), 2);
    EXPECT_EQ(static_cast<int>(WrapMode::PingPong), 4);
    EXPECT_EQ(static_cast<int>(WrapMode::ClampForever), 8);
    // NaN never equals itself, so isnan is needed to check that a NaN time comes out as NaN and
    // not as some key's value.
    EXPECT_TRUE(std::isnan(AnimationCurve::Linear(0, 0, 1, 1).Evaluate(std::nanf(""))));
}

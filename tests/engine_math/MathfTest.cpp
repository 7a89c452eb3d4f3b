/*
 * Checks the scalar math helpers: rounding and integer conversion, wrapping, angles, interpolation
 * and smoothed motion. Most tests are tables of inputs and results chosen at ties, range ends and
 * negative values, where simple formulas go wrong. SmoothDamp is the stateful one: it takes a
 * velocity by reference and has to get the same variable back on the next call, so its tests
 * follow both the value and the velocity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Math/Mathf.h"

using Engine::Mathf;

TEST(Mathf, RoundIsHalfToEven) {
    struct Case {
        float in;
        float expected;
    };
    // Ties go to the even neighbour, so 0.5 gives 0 and 1.5 and 2.5 both give 2. 0.49999997f is
    // the largest float below one half; adding 0.5 to it and flooring would give 1, because the
    // sum itself rounds up. 1e8f is already whole and must not change.
    const Case cases[] = {{0.5f, 0.0f},  {1.5f, 2.0f},       {2.5f, 2.0f},   {3.5f, 4.0f},
                          {-0.5f, 0.0f}, {-1.5f, -2.0f},     {-2.5f, -2.0f}, {2.4f, 2.0f},
                          {2.6f, 3.0f},  {-2.6f, -3.0f},     {-2.4f, -2.0f}, {0.0f, 0.0f},
                          {1e8f, 1e8f},  {0.49999997f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.expected) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.expected)) << c.in;
    }
}

TEST(Mathf, FloorAndCeilToInt) {
    // Floor goes towards negative infinity, so -0.5 gives -1, where a plain cast to int would give
    // 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.999f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.001f), 3);
    EXPECT_EQ(Mathf::FloorToInt(-3.0f), -3);
}

TEST(Mathf, IntConversionsSaturateAndMapNaNToZero) {
    // In C++, casting a float that is out of int range, or NaN, is undefined. The helpers must
    // therefore settle these inputs before converting.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Mathf, Repeat) {
    struct Case {
        float t, length, expected;
    };
    // The result lies from 0 up to but not including length. A negative t counts back from the
    // end, so -1 with length 3 gives -1 + 3 = 2, and t equal to length gives 0.
    const Case cases[] = {{5.0f, 3.0f, 2.0f},      {-1.0f, 3.0f, 2.0f},     {3.0f, 3.0f, 0.0f},
                          {0.0f, 3.0f, 0.0f},      {7.5f, 2.5f, 0.0f},      {-7.5f, 2.5f, 0.0f},
                          {370.0f, 360.0f, 10.0f}, {-10.0f, 360.0f, 350.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.expected) << c.t << " " << c.length;
    }
}

TEST(Mathf, PingPong) {
    struct Case {
        float t, length, expected;
    };
    // The value climbs to length and falls back, with a period of 2 * length. For length 2, t = 3
    // is 1 past the peak and gives 2 - 1 = 1; t = -1 wraps to 3 and gives the same.
    const Case cases[] = {{0.0f, 2.0f, 0.0f},  {1.0f, 2.0f, 1.0f}, {2.0f, 2.0f, 2.0f},
                          {3.0f, 2.0f, 1.0f},  {4.0f, 2.0f, 0.0f}, {5.0f, 2.0f, 1.0f},
                          {-1.0f, 2.0f, 1.0f}, {2.5f, 2.0f, 1.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.expected) << c.t;
    }
}

TEST(Mathf, DeltaAngleIsShortestSignedDifference) {
    struct Case {
        float current, target, expected;
    };
    // Results lie above -180 and up to 180 inclusive. From 0 to 270 the short way is 270 - 360 =
    // -90. A half turn is reported as +180 in both directions, as the rows 0 to 180 and 180 to 0
    // show.
    const Case cases[] = {{0.0f, 90.0f, 90.0f},    {0.0f, 270.0f, -90.0f}, {350.0f, 10.0f, 20.0f},
                          {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f}, {180.0f, 0.0f, 180.0f},
                          {0.0f, 540.0f, 180.0f},  {720.0f, 0.0f, 0.0f},   {-90.0f, 90.0f, 180.0f},
                          {45.0f, -45.0f, -90.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.expected)
            << c.current << " -> " << c.target;
    }
}

TEST(Mathf, LerpAngleGoesTheShortWayRound) {
    // The result is not wrapped back into 0 to 360: half of the 20 degree step from 350 gives 360,
    // not 0. In the last case t is clamped to 1.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f);
}

TEST(Mathf, LerpClampsAndInverseLerp) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 1.5f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 1.5f), 25.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // A reversed range works too: (12.5 - 20) / (10 - 20) = 0.75. An empty range, as in the next
    // line, would divide by zero and gives 0 instead.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(Mathf, Approximately) {
    // The tolerance grows with the size of the inputs: 0.5 apart passes at a million, while
    // 0.00001 apart fails at 1. Next to zero there is little to scale by, so even 1e-10 counts as
    // different.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(1000000.0f, 1000000.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-10f));
}

TEST(Mathf, SignAndClamp) {
    // Zero counts as positive, and so does negative zero.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    // The step is a size without direction, so it also moves 3 towards a lower target. From 9 only
    // 1 is left, less than the step, so it lands on 10 exactly.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, SmoothStep) {
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The curve is t * t * (3 - 2 * t): 0.0625 * 2.5 = 0.15625 of the range of 10. A t of 2 is
    // clamped to 1.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
}

TEST(Mathf, SmoothDampReachesTargetWithoutOvershoot) {
    float value = 0.0f;
    float velocity = 0.0f;
    // 600 steps of 1/60 make 10 seconds, far longer than the smoothing time of 0.3. The check
    // inside the loop catches an overshoot at whichever step it happens, even if the value settles
    // later.
    for (int i = 0; i < 600; ++i) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f);
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
}

TEST(Mathf, SmoothDampRespectsMaxSpeed) {
    float velocity = 0.0f;
    // At a top speed of 10, a step of 0.1 seconds may cover at most 1 unit, however far away the
    // target is.
    const float next = Mathf::SmoothDamp(0.0f, 100.0f, velocity, 0.1f, 10.0f, 0.1f);
    EXPECT_LE(next, 10.0f * 0.1f + 1e-4f);
}

TEST(Mathf, SmoothDampWithZeroDeltaTimeChangesNothing) {
    float velocity = 2.0f;
    // A step of zero time must return the current value and keep the velocity, so that motion
    // carries on unchanged at the next real step.
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 2.0f);
}

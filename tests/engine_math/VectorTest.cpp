/*
 * Checks the vector types with small inputs whose answers can be worked by hand. The cross
 * products and signed angles fix the handedness that the rotation code relies on, and the
 * remaining tests cover projection, normalising, clamping, indexing and conversion. Exact
 * comparison is used where the arithmetic should leave no rounding, and a tolerance where roots or
 * trigonometry are involved. Zero vectors and out-of-range indices have defined results that are
 * tested alongside the ordinary cases.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "MathTestUtil.h"
#include "engine/Math/Vector2.h"
#include "engine/Math/Vector3.h"
#include "engine/Math/Vector4.h"

using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;
using MathTest::Near;

TEST(Vector3, CrossFollowsTheFrame) {
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    // Swapping the operands of the first product reverses the result.
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::forward), Vector3::down);
    // Worked out: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_EQ(Vector3::Cross({1, 2, 3}, {4, 5, 6}), Vector3(-3, 6, -3));
}

TEST(Vector3, Angle) {
    struct Case {
        Vector3 from, to;
        float expected;
    };
    // Length has no effect on the angle. For (1, 1, 0) and (0, 1, 1) the dot product 1 over the
    // squared length 2 gives a cosine of 0.5, so 60 degrees. A zero vector has no direction and is
    // given angle 0.
    const Case cases[] = {
        {Vector3::forward, Vector3::right, 90.0f},
        {Vector3::forward, Vector3::back, 180.0f},
        {Vector3::up, {0, 5, 0}, 0.0f},
        {{1, 0, 1}, Vector3::right, 45.0f},
        {{1, 1, 0}, {0, 1, 1}, 60.0f},
        {Vector3::zero, Vector3::up, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-3f);
    }
}

TEST(Vector3, SignedAngleIsPositiveForAPositiveRotationAboutTheAxis) {
    struct Case {
        Vector3 from, to, axis;
        float expected;
    };
    // The sign tells whether the cross product of from and to points along the axis or against it.
    // Forward to right is +90 about up and -90 about down, though the vectors are the same.
    const Case cases[] = {
        {Vector3::forward, Vector3::right, Vector3::up, 90.0f},
        {Vector3::forward, Vector3::left, Vector3::up, -90.0f},
        {Vector3::forward, Vector3::right, Vector3::down, -90.0f},
        {Vector3::forward, Vector3::down, Vector3::right, 90.0f},
        {Vector3::right, Vector3::up, Vector3::forward, 90.0f},
        {Vector3::forward, {1, 0, 1}, Vector3::up, 45.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f);
    }
}

TEST(Vector3, ProjectAndProjectOnPlane) {
    const Vector3 v{3, 4, 5};
    // The axis length cancels out: the dot product 8 over the squared length 4 is 2, and 2 * (0,
    // 2, 0) = (0, 4, 0).
    EXPECT_TRUE(Near(Vector3::Project(v, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, {0, 2, 0}), {3, 0, 5}));
    // 7 / 2 = 3.5 along (1, 1, 0).
    EXPECT_TRUE(Near(Vector3::Project(v, {1, 1, 0}), {3.5f, 3.5f, 0}));
    // A zero axis would mean dividing by zero. Project gives zero and ProjectOnPlane returns v, so
    // the two parts still add up to v.
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::zero), v);
}

TEST(Vector3, NormalizedKeepsTinyVectorsZero) {
    EXPECT_TRUE(Near(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f}));
    // A vector this short is treated as having no direction, so callers must expect a zero result
    // rather than a unit one.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::zero);
    EXPECT_EQ(Vector3::zero.Normalized(), Vector3::zero);
    Vector3 v{0, 0, -7};
    v.Normalize();
    EXPECT_EQ(v, Vector3::back);
}

TEST(Vector3, MagnitudeClampMoveAndLerp) {
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).Magnitude(), 7.0f);
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).SqrMagnitude(), 49.0f);
    // The difference is (2, 3, 6), the same 7-unit length as above.
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {3, 4, 7}), 7.0f);
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 10}, 2), {0, 0, 2}));
    // A vector already shorter than the limit is left alone, not stretched to it.
    EXPECT_EQ(Vector3::ClampMagnitude({0, 1, 0}, 2), Vector3(0, 1, 0));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {0, 0, 10}, 3), {0, 0, 3}));
    // The step of 3 is longer than the distance of 1, so the move ends at the target without
    // overshooting.
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, {0, 0, 1}, 3), Vector3(0, 0, 1));
    // Lerp holds t at 1; the unclamped form carries on past the end.
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, {2, 4, 6}, 2.0f), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, {2, 4, 6}, 1.5f), Vector3(3, 6, 9));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {2, 3, 4}), Vector3(2, 6, 12));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {2, 0, 3}), Vector3(1, 0, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {2, 0, 3}), Vector3(2, 5, 3));
    // The dot product with the normal is -1, so twice the normal is added: (1, -1, 0) + (0, 2, 0).
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up), Vector3(1, 1, 0));
}

TEST(Vector3, OperatorsAndIndexing) {
    Vector3 v{1, 2, 3};
    EXPECT_EQ(v + Vector3(1, 1, 1), Vector3(2, 3, 4));
    EXPECT_EQ(-v, Vector3(-1, -2, -3));
    EXPECT_EQ(2.0f * v, v * 2.0f);
    EXPECT_EQ(v / 2.0f, Vector3(0.5f, 1, 1.5f));
    // Inequality has to notice a difference of 0.0001, so operator== can't be as loose as that.
    EXPECT_NE(v, Vector3(1, 2, 3.0001f));
    v[2] = 9;
    EXPECT_EQ(v.z, 9.0f);
    // Both ends are bounds-checked, including negative indices, instead of reading beside the
    // components.
    EXPECT_THROW(v[3], std::out_of_range);
    EXPECT_THROW(v[-1], std::out_of_range);
}

TEST(Vector3, ConversionsWithVector2AndVector4) {
    // Widening fills z with 0, and narrowing drops it.
    const Vector3 v3(Vector2(1, 2));
    EXPECT_EQ(v3, Vector3(1, 2, 0));
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector3(1, 2, 3).ToVector2(), Vector2(1, 2));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1).ToVector3(), Vector3(1, 2, 3));
}

TEST(Vector2, AnglesAndHelpers) {
    // Counter-clockwise is positive, with x to the right and y up; Perpendicular turns the same
    // way.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::Angle({1, 1}, Vector2::right), 45.0f, 1e-3f);
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
    EXPECT_EQ(Vector2(1e-6f, 0).Normalized(), Vector2::zero);
    EXPECT_FLOAT_EQ(Vector2::Dot({1, 2}, {3, 4}), 11.0f);
    // Only indices 0 and 1 are valid here.
    EXPECT_THROW(Vector2()[2], std::out_of_range);
}

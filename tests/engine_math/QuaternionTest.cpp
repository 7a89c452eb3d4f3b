/*
 * Pins down the rotation conventions of the quaternion type and checks that its different
 * constructors agree. Euler angles in degrees serve as the reference: their axis directions and
 * order are fixed first against plain vectors, and later tests compare look, slerp, axis-angle and
 * from-to results with Euler rotations. Results are judged either by the rotated vector or by
 * SameRotation. Degenerate inputs such as zero vectors, opposite directions and gimbal lock have
 * expected answers of their own.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Quaternion.h"

using Engine::Mathf;
using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Vector3;
using MathTest::Near;
using MathTest::SameRotation;

namespace {

// Rotating input by euler, in degrees, must give expected.
struct AxisCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

}  // namespace

TEST(Quaternion, EulerAxisDirections) {
    // Each axis is tried with both signs of turn or with two different vectors, so a flipped sign
    // or swapped axis shows up. A positive yaw takes forward to right, a positive pitch takes
    // forward to down, and a positive roll takes right to up.
    const AxisCase cases[] = {
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{0, -90, 0}, Vector3::forward, Vector3::left},
        {{0, 180, 0}, Vector3::forward, Vector3::back},
        {{0, 90, 0}, Vector3::right, Vector3::back},
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{-90, 0, 0}, Vector3::forward, Vector3::up},
        {{90, 0, 0}, Vector3::up, Vector3::forward},
        {{0, 0, 90}, Vector3::right, Vector3::up},
        {{0, 0, 90}, Vector3::up, Vector3::left},
        {{0, 0, -90}, Vector3::right, Vector3::down},
    };
    for (const AxisCase& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
    }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // Z turns right to up, X then turns up to forward, Y then turns forward to right.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 90) * Vector3::right, Vector3::forward));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 90) * Vector3::right, Vector3::right));
    // X pitches forward down; Y does not move down.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::forward, Vector3::down));

    // Three mixed triples, where the order of the axes matters, back up the right-angle cases
    // above.
    const Vector3 angles[] = {{10, 20, 30}, {-45, 120, 75}, {80, -170, 5}};
    for (const Vector3& a : angles) {
        // The rightmost factor acts first, so Z stands last in the product to be applied first.
        const Quaternion composed = Quaternion::Euler(0, a.y, 0) * Quaternion::Euler(a.x, 0, 0) *
                                    Quaternion::Euler(0, 0, a.z);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(a), composed));
        EXPECT_TRUE(SameRotation(Quaternion::Euler(a.x, a.y, a.z), composed));
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // Pitch stays strictly within 90 degrees of level, written as 0 to 90 or 270 to 360, because
    // only there is the triple unique. A pitch of 100 with no yaw or roll is the same rotation as
    // (80, 180, 180), so it could not be expected back unchanged.
    const Vector3 angles[] = {{0, 0, 0},       {10, 20, 30},   {330, 45, 300}, {89, 10, 20},
                              {271, 170, 190}, {45, 225, 200}, {0, 359, 0},    {80, 270, 15},
                              {5, 0, 359},     {359, 1, 1},    {60, 180, 90},  {300, 300, 300}};
    for (const Vector3& a : angles) {
        const Vector3 back = Quaternion::Euler(a).eulerAngles();
        // The angles are compared as numbers, so a 0 that came back as 359.999 would fail even
        // though the rotation is the same.
        EXPECT_TRUE(Near(back, a, 2e-3f)) << a.x << ", " << a.y << ", " << a.z;
    }
}

TEST(Quaternion, EulerAnglesNormalisesIntoZeroTo360) {
    // Adding or removing a full turn gives -30 to 330, -90 to 270 and 400 to 40.
    const Vector3 back = Quaternion::Euler(-30, -90, 400).eulerAngles();
    EXPECT_TRUE(Near(back, {330, 270, 40}, 2e-3f));
}

TEST(Quaternion, EulerAnglesAtGimbalLockGivesTheSameRotation) {
    // With pitch at 90 or -90, yaw and roll turn about the same line, so many triples describe one
    // rotation and the original angles can't be demanded back. The 89.99 rows sit just beside the
    // lock, where precision is poorest.
    const Vector3 angles[] = {{90, 30, 0},    {90, 30, 40},     {-90, 10, 70},
                              {270, 200, 10}, {89.99f, 20, 30}, {-89.99f, 20, 30}};
    for (const Vector3& a : angles) {
        const Quaternion q = Quaternion::Euler(a);
        const Vector3 back = q.eulerAngles();
        // The range is half-open: 0 is allowed, 360 is not.
        for (float component : {back.x, back.y, back.z}) {
            EXPECT_GE(component, 0.0f);
            EXPECT_LT(component, 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 1e-4f))
            << a.x << ", " << a.y << ", " << a.z;
    }
    // At pitch 90 a roll of 40 acts as a yaw of -40, so the whole turn can be carried by yaw: 30 -
    // 40 = -10, or 350. The lock is resolved by putting everything in yaw and setting roll to
    // exactly zero.
    const Vector3 locked = Quaternion::Euler(90, 30, 40).eulerAngles();
    EXPECT_NEAR(locked.x, 90.0f, 1e-3f);
    EXPECT_EQ(locked.z, 0.0f);
}

TEST(Quaternion, LookRotationOfAxesAndDiagonals) {
    struct Case {
        Vector3 forward;
        Vector3 upHint;
        Quaternion expected;
    };
    const float s = 0.70710678f;
    // Forward need not have unit length, as the {1, 0, 1} row shows. In the last row the up hint
    // is not perpendicular to forward: right loses its part along forward and becomes (s, 0, -s),
    // which is where a roll of -90 followed by a yaw of 45 sends up.
    const Case cases[] = {
        {Vector3::forward, Vector3::up, Quaternion::identity},
        {Vector3::right, Vector3::up, Quaternion::Euler(0, 90, 0)},
        {Vector3::back, Vector3::up, Quaternion::Euler(0, 180, 0)},
        {Vector3::left, Vector3::up, Quaternion::Euler(0, 270, 0)},
        {Vector3::up, Vector3::back, Quaternion::Euler(-90, 0, 0)},
        {Vector3::down, Vector3::forward, Quaternion::Euler(90, 0, 0)},
        {{1, 0, 1}, Vector3::up, Quaternion::Euler(0, 45, 0)},
        {{0, 1, 1}, Vector3::up, Quaternion::Euler(-45, 0, 0)},
        {{s, 0, s}, Vector3::right, Quaternion::Euler(0, 45, -90)},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.upHint);
        EXPECT_TRUE(SameRotation(q, c.expected))
            << c.forward.x << ", " << c.forward.y << ", " << c.forward.z;
        // Checked directly as well, so a mistake in an expected Euler triple can't hide a wrong
        // forward.
        EXPECT_TRUE(Near(q * Vector3::forward, c.forward.Normalized()));
    }
}

TEST(Quaternion, LookRotationKeepsUpAsCloseAsPossible) {
    const Vector3 forward{1, 2, 3};
    const Quaternion q = Quaternion::LookRotation(forward);
    EXPECT_TRUE(Near(q * Vector3::forward, forward.Normalized()));
    // Only the part of up that is perpendicular to forward can be kept. Here that is (-1/7, 5/7,
    // -3/7), about (-0.17, 0.85, -0.51) once normalised. Omitting the hint must act like passing
    // Vector3::up.
    EXPECT_TRUE(Near(q * Vector3::up, Vector3::ProjectOnPlane(Vector3::up, forward).Normalized()));
}

TEST(Quaternion, LookRotationDegenerateInputs) {
    // A zero vector gives no direction to face, so the result is no rotation.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // Up parallel to forward: forward is still honoured.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
    // Only forward is checked, since an up hint along the same line leaves the roll undetermined.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down) * Vector3::forward, Vector3::down));
}

// A quaternion and its negation are the same rotation, so blending has to pick the nearer of the
// two. For yaws of 10 and 350 the half angles are 5 and 175 degrees, whose dot product is cos 170,
// about -0.98; without negating one side the blend would go the long way round.
TEST(Quaternion, SlerpMidpointsAndShortestPath) {
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(Quaternion::identity, Quaternion::Euler(0, 90, 0), 0.5f),
                     Quaternion::Euler(0, 45, 0)));
    // A quarter of the way from 30 to 90 is 30 + 0.25 * 60 = 45.
    EXPECT_TRUE(SameRotation(
        Quaternion::Slerp(Quaternion::Euler(30, 0, 0), Quaternion::Euler(90, 0, 0), 0.25f),
        Quaternion::Euler(45, 0, 0)));
    // 10 and 350 degrees meet at 0, not at 180.
    EXPECT_TRUE(SameRotation(
        Quaternion::Slerp(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f),
        Quaternion::identity));
    // Lerp needs the same choice of the shorter way. At the midpoint symmetry makes it agree with
    // Slerp, so the same answer can be expected.
    EXPECT_TRUE(SameRotation(
        Quaternion::Lerp(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f),
        Quaternion::identity));
    // Nearly equal rotations do not divide by zero.
    const Quaternion nearly =
        Quaternion::Slerp(Quaternion::identity, Quaternion::Euler(0, 0.01f, 0), 0.5f);
    EXPECT_TRUE(SameRotation(nearly, Quaternion::Euler(0, 0.005f, 0)));
}

TEST(Quaternion, SlerpClampsTButUnclampedExtrapolates) {
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    // t = 2 is held at 1 and t = -1 at 0, so the ends come back. Unclamped, 1.5 times 90 degrees
    // gives 135.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::Euler(0, 135, 0)));
}

TEST(Quaternion, InverseTimesQIsIdentity) {
    const Vector3 angles[] = {{0, 0, 0}, {10, 20, 30}, {90, 0, 0}, {-45, 170, 80}, {0, 180, 0}};
    for (const Vector3& a : angles) {
        const Quaternion q = Quaternion::Euler(a);
        // Products don't commute in general, so the inverse is tried on both sides.
        EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::identity));
        EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
        const Vector3 v{1, -2, 3};
        EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v, 1e-5f));
    }
}

TEST(Quaternion, ProductAppliesRightHandSideFirst) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Quaternion pitch = Quaternion::Euler(90, 0, 0);
    // Pitch first (forward -> down), then yaw leaves down alone.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward, Vector3::down));
    // Yaw first (forward -> right), then pitch about x leaves right alone.
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::forward, Vector3::right));
    // A vector off every axis confirms that rotating by the product equals rotating in two steps.
    const Vector3 v{0.3f, -1.2f, 2.0f};
    EXPECT_TRUE(Near((yaw * pitch) * v, yaw * (pitch * v)));
}

TEST(Quaternion, FromToRotation) {
    struct Case {
        Vector3 from, to;
    };
    // Opposite directions are the hard rows: their cross product is zero and gives no axis, so one
    // perpendicular to from has to be chosen. Equal directions must give no turn, and the last row
    // has lengths 5 and 3 to show that length is ignored.
    const Case cases[] = {
        {Vector3::forward, Vector3::right},
        {Vector3::up, Vector3::down},
        {Vector3::right, Vector3::left},
        {Vector3::forward, Vector3::back},
        {{1, 2, 3}, {1, 2, 3}},
        {{1, 2, 3}, {-2, 0.5f, 1}},
        {{0, 0, 5}, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        // This alone would accept extra twist about the target direction; the angle check below
        // rules that out.
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized()))
            << c.from.x << ", " << c.from.y << ", " << c.from.z;
        // The shortest such rotation.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to),
                    0.05f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward, Vector3::right),
                             Quaternion::Euler(0, 90, 0)));
    // A zero vector has no direction to turn from, so identity is expected.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, AngleAxisFollowsTheSameHandedness) {
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::right) * Vector3::forward, Vector3::down));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::forward) * Vector3::right, Vector3::up));
    // The axis is normalised first, so its length of 5 doesn't change the 30 degree turn.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(30, {0, 5, 0}), Quaternion::Euler(0, 30, 0)));
    // With no axis to turn about, the angle is ignored.
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero), Quaternion::identity);

    float angle = 0.0f;
    Vector3 axis;
    // The outputs come back through the two references: the angle in degrees and the axis at unit
    // length, although (1, 1, 0) went in unnormalised.
    Quaternion::AngleAxis(70, Vector3{1, 1, 0}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3{1, 1, 0}.Normalized()));
}

TEST(Quaternion, AngleAndRotateTowards) {
    const Quaternion target = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, target), 90.0f, 1e-3f);
    // Exactly zero is required, though an arc cosine of a dot product rounded just below 1 would
    // give a small angle.
    EXPECT_EQ(Quaternion::Angle(target, target), 0.0f);
    // The last argument is the largest step in degrees: 30 of the 90 are covered here, while 200
    // is more than remains and must stop at the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 30.0f),
                             Quaternion::Euler(0, 30, 0)));
    EXPECT_TRUE(
        SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 200.0f), target));
}

TEST(Quaternion, NormalizeAndMatrixAgree) {
    // Components are in x, y, z, w order. Dividing by the length, about 2.83, gives (0, 0.707, 0,
    // 0.707), a yaw of 90.
    const Quaternion q = Quaternion::Normalize({0.0f, 2.0f, 0.0f, 2.0f});
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity);
    const Quaternion r = Quaternion::Euler(20, -130, 60);
    const Vector3 v{1, 2, 3};
    // The matrix and quaternion forms must share one convention, or code mixing them would rotate
    // in opposite senses.
    EXPECT_TRUE(Near(Matrix4x4::Rotate(r).MultiplyVector(v), r * v));
}

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Animation/TwoBoneSolver.h"

using namespace Engine;

namespace {

// An arm of 0.3 m upper and 0.25 m lower bone, hanging straight down from the shoulder.
const Vector3 shoulder{0, 1.4f, 0}, elbow{0, 1.1f, 0}, hand{0, 0.85f, 0};
const Vector3 hintBehind{0, 1.2f, -1};

TEST(TwoBoneSolver, KnownArm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Vector3 target;
        bool solved;
        float handToTarget;  // how far the hand ends from the target
    } cases[] = {
        {"within reach", {0, 1.2f, 0.4f}, true, 0.0f},
        {"out of reach", {0, 1.4f, 2.0f}, true, 2.0f - 0.55f},
        {"closer than the arm folds", {0, 1.38f, 0.0f}, true, 0.05f - 0.02f},
        {"target on the shoulder", shoulder, false, 0},
        {"target not a number", {nan, 1, 0}, false, 0},
    };
    for (const auto& c : cases) {
        const auto joints = TwoBoneSolver::Solve(shoulder, elbow, hand, c.target, hintBehind);
        ASSERT_EQ(joints.has_value(), c.solved) << c.name;
        if (!joints)
            continue;
        EXPECT_NEAR(Vector3::Distance(joints->end, c.target), c.handToTarget, 1e-3f) << c.name;
        // The bones keep their lengths and the elbow bends towards the hint.
        EXPECT_NEAR(Vector3::Distance(shoulder, joints->middle), 0.3f, 1e-4f) << c.name;
        EXPECT_NEAR(Vector3::Distance(joints->middle, joints->end), 0.25f, 1e-3f) << c.name;
        EXPECT_LE(joints->middle.z, joints->end.z + 1e-4f) << c.name;
    }
}

TEST(TwoBoneSolver, ZeroLengthBoneLeavesThePose) {
    EXPECT_FALSE(TwoBoneSolver::Solve(shoulder, shoulder, hand, {0, 1, 0.3f}, hintBehind));
    EXPECT_FALSE(TwoBoneSolver::Solve(shoulder, elbow, elbow, {0, 1, 0.3f}, hintBehind));
}

TEST(TwoBoneSolver, HintAlongTheReachStillBendsInAPlane) {
    // The hint lies on the line to the target: the elbow keeps its present side.
    const Vector3 target{0, 1.0f, 0.3f};
    const auto joints = TwoBoneSolver::Solve(shoulder, {0, 1.1f, -0.05f}, hand, target, target);
    ASSERT_TRUE(joints);
    EXPECT_NEAR(Vector3::Distance(joints->end, target), 0.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(joints->middle.x) && std::isfinite(joints->middle.y));
}

}  // namespace

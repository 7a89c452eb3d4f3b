/*
 * Compares vectors and rotations within a tolerance for the math tests. SameRotation is built on
 * Near, and both return an AssertionResult, so a failing EXPECT_TRUE prints the actual numbers.
 * They are inline so that several test sources can include this header without duplicate
 * definitions.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Math/Math.h"

namespace MathTest {

// The tolerance is absolute and per component, so it suits values around 1; much larger ones need
// a wider tolerance. A NaN component fails.
inline ::testing::AssertionResult Near(const Engine::Vector3& actual,
                                       const Engine::Vector3& expected, float tolerance = 1e-5f) {
    if (std::abs(actual.x - expected.x) <= tolerance &&
        std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != expected ("
           << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation: the three rotated axes agree (so q and -q count as equal).
inline ::testing::AssertionResult SameRotation(const Engine::Quaternion& actual,
                                               const Engine::Quaternion& expected,
                                               float tolerance = 1e-5f) {
    using Engine::Vector3;
    // Rotation is linear, so agreeing on three perpendicular axes means agreeing on any vector.
    // The tolerance applies to the rotated axes, not to the quaternion components.
    for (const Vector3& axis : {Vector3::right, Vector3::up, Vector3::forward}) {
        ::testing::AssertionResult r = Near(actual * axis, expected * axis, tolerance);
        // Stops at the first axis that differs and appends its vectors from Near to the two
        // quaternions.
        if (!r) {
            return ::testing::AssertionFailure()
                   << "rotations differ (q = " << actual.x << ", " << actual.y << ", " << actual.z
                   << ", " << actual.w << " vs " << expected.x << ", " << expected.y << ", "
                   << expected.z << ", " << expected.w << "): " << r.message();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace MathTest

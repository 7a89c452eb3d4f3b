/*
 * Checks the 4x4 matrix type against hand-worked points and its own algebra. Matrices mostly come
 * from TRS, go through product, inverse or transpose, and are judged by where they send a point or
 * by element-wise comparison with NearMatrix. The cases pin down conventions that calling code
 * depends on: column vectors, right-to-left products, column-major storage and a camera looking
 * along +z. The tests share no state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/Math/Matrix4x4.h"

using Engine::Mathf;
using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::Vector4;
using MathTest::Near;

namespace {

::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        if (std::abs(a.m[i] - b.m[i]) > tol) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Matrix4x4, TRSScalesThenRotatesThenMoves) {
    // Forward (0, 0, 1) is scaled to (0, 0, 2), yawed to (2, 0, 0), then moved to (3, 2, 3).
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::forward), {3, 2, 3}));
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::forward), {3, 2, 3}));
    // A direction takes the scale and rotation but not the translation.
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward), {2, 0, 0}));
    EXPECT_EQ(m.GetPosition(), Vector3(1, 2, 3));
    // Column-major storage: translation in elements 12..14.
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m(1, 3), 2.0f);
    EXPECT_EQ(m.GetColumn(3), Vector4(1, 2, 3, 1));
}

TEST(Matrix4x4, ProductComposesRightToLeft) {
    // The two rotations use different axes and b scales unevenly, so composing in the wrong order
    // would give a different point.
    const Matrix4x4 a = Matrix4x4::TRS({5, 0, 0}, Quaternion::Euler(30, 0, 0), Vector3::one);
    const Matrix4x4 b = Matrix4x4::TRS({0, 1, 0}, Quaternion::Euler(0, 60, 10), {1, 2, 3});
    const Vector3 p{0.5f, -1, 2};
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f));
    EXPECT_EQ(Matrix4x4::identity * a, a);
}

TEST(Matrix4x4, InverseUndoesTRS) {
    const Matrix4x4 m = Matrix4x4::TRS({4, -2, 7}, Quaternion::Euler(20, -70, 35), {1, 3, 0.5f});
    EXPECT_TRUE(NearMatrix(Matrix4x4::Inverse(m) * m, Matrix4x4::identity, 1e-5f));
    const Vector3 p{1, 2, 3};
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));
    // Flattening y makes the determinant zero, so no inverse exists; the zero matrix is the
    // expected answer.
    EXPECT_EQ(Matrix4x4::Inverse(Matrix4x4::Scale({1, 0, 1})), Matrix4x4::zero);
}

TEST(Matrix4x4, Transpose) {
    const Matrix4x4 m = Matrix4x4::TRS({4, -2, 7}, Quaternion::Euler(20, -70, 35), Vector3::one);
    const Matrix4x4 t = Matrix4x4::Transpose(m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Transposing only moves values, so exact equality holds. The translation ends up in
            // the bottom row: t(3, 0) is 4.
            EXPECT_EQ(t(r, c), m(c, r));
        }
    }
    // A pure rotation's transpose is its inverse.
    const Matrix4x4 rot = Matrix4x4::Rotate(Quaternion::Euler(20, -70, 35));
    EXPECT_TRUE(NearMatrix(rot.transpose() * rot, Matrix4x4::identity));
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumToClipSpace) {
    const float fov = 60.0f, aspect = 16.0f / 9.0f, zNear = 0.5f, zFar = 100.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    // Half the frustum's height at depth 1, about 0.577 for 60 degrees. At depth 10 the top edge
    // is therefore at about 5.77.
    const float halfHeight = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    struct Case {
        Vector3 view;
        Vector3 ndc;
    };
    const Case cases[] = {
        {{0, 0, zNear}, {0, 0, -1}},
        {{0, 0, zFar}, {0, 0, 1}},
        {{aspect * halfHeight * 10, halfHeight * 10, 10}, {1, 1, 0}},
        {{-aspect * halfHeight * 20, 0, 20}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 ndc = p.MultiplyPoint(c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-5f);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-5f);
        // A zero here means depth is not checked for that row. Depth after the divide is not
        // linear: view depth 10 lands near 0.91, not at 0.
        if (c.ndc.z != 0.0f) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-5f);
        }
    }
    // Clip w is the view depth, positive in front of the camera.
    EXPECT_FLOAT_EQ((p * Vector4(1, 2, 10, 1)).w, 10.0f);
    EXPECT_LT((p * Vector4(0, 0, -3, 1)).w, 0.0f);
}

TEST(Matrix4x4, CameraViewIsInverseOfItsTransform) {
    // A camera at (0, 0, -10) turned to look along +x has the origin on its left.
    const Matrix4x4 camera = Matrix4x4::TRS({0, 0, -10}, Quaternion::Euler(0, 90, 0), Vector3::one);
    // The origin is offset (0, 0, 10) from the camera, whose right axis now points along -z,
    // giving x = -10.
    const Vector3 inView = camera.inverse().MultiplyPoint3x4(Vector3::zero);
    EXPECT_TRUE(Near(inView, {-10, 0, 0}, 1e-4f));
}

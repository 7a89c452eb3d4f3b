/*
 * Computes determinants and inverses by copying the matrix into GLM's type, and builds the
 * perspective projection directly from the view angle and the clip planes.
 */
#include "engine/Math/Matrix4x4.h"

#include <cmath>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace Engine {

namespace {

// Both layouts are column-major.
glm::mat4 ToGlm(const Matrix4x4& a) {
    glm::mat4 g;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            g[c][r] = a(r, c);
        }
    }
    return g;
}

}  // namespace

float Matrix4x4::Determinant(const Matrix4x4& a) {
    return glm::determinant(ToGlm(a));
}

Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& a) {
    const glm::mat4 g = ToGlm(a);
    const float det = glm::determinant(g);
    // An overflowed or NaN determinant leaves the same way as a singular matrix, so callers need
    // only compare the result with zero.
    if (det == 0.0f || !std::isfinite(det)) {
        return zero;
    }
    const glm::mat4 inv = glm::inverse(g);
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r(row, c) = inv[c][row];
        }
    }
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With near 1 and far 3 these two elements are 2 and -3: depth 1 gives -1 / 1 = -1 and depth 3
    // gives 3 / 3 = 1.
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    r(3, 2) = 1.0f;
    return r;
}

}  // namespace Engine

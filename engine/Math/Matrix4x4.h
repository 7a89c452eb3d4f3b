/*
 * Holds a 4x4 float matrix with the operations that build, combine and apply transforms. The
 * static builders start from a zero or identity matrix and fill in the elements they need;
 * operator* then chains the results so that the rightmost factor acts first. Points and directions
 * go through the Multiply methods, which differ in whether translation and the bottom row take
 * part. The hard-coded indices rely on the column-major layout, with the translation in m[12] to
 * m[14].
 */
#pragma once

#include <stdexcept>

#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"
#include "engine/Math/Vector4.h"

namespace Engine {

// 4x4 matrix stored column-major (m[column * 4 + row]), acting on column vectors: M * v.
struct Matrix4x4 {
    // A default matrix is all zeros, not the identity. Rotate and Perspective depend on this,
    // since they write only their nonzero elements.
    float m[16] = {0};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
            c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    // Only declared here because the type is still incomplete; the constexpr definitions follow
    // the class.
    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    // Neither index is checked. (0, 3) is m[12], the x translation.
    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    // Column-major index 0..15.
    float& operator[](int index) {
        if (index < 0 || index >= 16) {
            throw std::out_of_range("Invalid Matrix4x4 index");
        }
        return m[index];
    }
    // Shares the range check of the non-const overload; the cast is only used to read.
    float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }

    constexpr Vector4 GetColumn(int i) const {
        return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
    }
    // Neighbours in a row lie 4 apart in storage: row 3 is m[3], m[7], m[11], m[15].
    constexpr Vector4 GetRow(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
    constexpr void SetColumn(int i, const Vector4& c) {
        m[i * 4] = c.x;
        m[i * 4 + 1] = c.y;
        m[i * 4 + 2] = c.z;
        m[i * 4 + 3] = c.w;
    }
    constexpr void SetRow(int i, const Vector4& r) {
        m[i] = r.x;
        m[4 + i] = r.y;
        m[8 + i] = r.z;
        m[12 + i] = r.w;
    }
    // The translation part.
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // The product goes into a separate matrix, so a = a * b reads unmodified operands throughout.
    // (A * B) * v equals A * (B * v), apart from rounding.
    constexpr Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    sum += (*this)(row, k) * o(k, c);
                }
                r(row, c) = sum;
            }
        }
        return r;
    }
    constexpr Vector4 operator*(const Vector4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    // Exact comparison without tolerance: a matrix holding a NaN is not equal even to itself,
    // while 0 and -0 match.
    constexpr bool operator==(const Matrix4x4& o) const {
        for (int i = 0; i < 16; ++i) {
            if (m[i] != o.m[i]) {
                return false;
            }
        }
        return true;
    }
    constexpr bool operator!=(const Matrix4x4& o) const { return !(*this == o); }

    // Full projective transform of a point (divides by w).
    constexpr Vector3 MultiplyPoint(const Vector3& p) const {
        const Vector4 r = *this * Vector4(p, 1.0f);
        // r.w must not be zero. With a Perspective matrix it is the view depth, so the point must
        // not lie in the camera's own plane.
        const float invW = 1.0f / r.w;
        return {r.x * invW, r.y * invW, r.z * invW};
    }
    // Affine transform of a point (ignores the bottom row).
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        // Matches MultiplyPoint when the bottom row is 0, 0, 0, 1, as in a TRS matrix, and saves
        // the division. A projection matrix needs MultiplyPoint.
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction transform (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        // Scale still applies, so a unit vector may come out with another length. Surface normals
        // under uneven scale need the inverse transpose instead.
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    constexpr Matrix4x4 transpose() const { return Transpose(*this); }
    Matrix4x4 inverse() const { return Inverse(*this); }
    float determinant() const { return Determinant(*this); }

    // For a pure rotation the transpose is also the inverse.
    static constexpr Matrix4x4 Transpose(const Matrix4x4& a) {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                r(row, c) = a(c, row);
            }
        }
        return r;
    }
    // Inverse; the zero matrix when a is singular.
    static Matrix4x4 Inverse(const Matrix4x4& a);
    // Inverse tests this same value to decide whether a result exists.
    static float Determinant(const Matrix4x4& a);

    static constexpr Matrix4x4 Translate(const Vector3& t) {
        Matrix4x4 r = Identity();
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static constexpr Matrix4x4 Scale(const Vector3& s) {
        Matrix4x4 r = Identity();
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        return r;
    }
    // Expects a unit quaternion; another length distorts the matrix. The first three columns are
    // the rotated x, y and z axes. For +90 about y, yy and wy are 0.5, so m[8] = 1 and m[10] = 0:
    // +z turns to +x.
    static constexpr Matrix4x4 Rotate(const Quaternion& q) {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Matrix4x4 r;
        r.m[0] = 1.0f - 2.0f * (yy + zz);
        r.m[1] = 2.0f * (xy + wz);
        r.m[2] = 2.0f * (xz - wy);
        r.m[4] = 2.0f * (xy - wz);
        r.m[5] = 1.0f - 2.0f * (xx + zz);
        r.m[6] = 2.0f * (yz + wx);
        r.m[8] = 2.0f * (xz + wy);
        r.m[9] = 2.0f * (yz - wx);
        r.m[10] = 1.0f - 2.0f * (xx + yy);
        r.m[15] = 1.0f;
        return r;
    }
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static constexpr Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot,
                                   const Vector3& scale) {
        Matrix4x4 r = Rotate(rot);
        // Multiplying each rotation column by one scale factor equals Rotate(rot) * Scale(scale)
        // without a full matrix product. Scaling rows instead would apply the scale after the
        // rotation.
        for (int i = 0; i < 3; ++i) {
            r.m[i] *= scale.x;
            r.m[4 + i] *= scale.y;
            r.m[8 + i] *= scale.z;
        }
        r.m[12] = pos.x;
        r.m[13] = pos.y;
        r.m[14] = pos.z;
        return r;
    }
    // Projection for a left-handed camera looking down +z: view depth near..far maps to clip
    // z -1..1, and clip w is the view depth.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    // Orthographic projection, left-handed, view depth near..far to clip z -1..1.
    static constexpr Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                                     float zFar) {
        // Each axis is scaled to a span of 2, then shifted to be centred on 0. For left 0 and
        // right 10, m[0] is 0.2 and m[12] is -1, so x = 0 lands on -1 and x = 10 on 1. The two
        // limits of an axis must differ. Clip w stays 1 for points.
        Matrix4x4 r = Identity();
        r.m[0] = 2.0f / (right - left);
        r.m[5] = 2.0f / (top - bottom);
        r.m[10] = 2.0f / (zFar - zNear);
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        r.m[14] = -(zFar + zNear) / (zFar - zNear);
        return r;
    }

private:
    // Gives the builders a fresh identity to modify, without depending on the constant that is
    // defined only after the class.
    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
};

// The braces are columns, not rows, which makes no difference for this symmetric matrix. Being
// inline lets several sources include the header without duplicate definitions.
inline constexpr Matrix4x4 Matrix4x4::identity{{1.0f, 0.0f, 0.0f, 0.0f},
                                               {0.0f, 1.0f, 0.0f, 0.0f},
                                               {0.0f, 0.0f, 1.0f, 0.0f},
                                               {0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

}  // namespace Engine

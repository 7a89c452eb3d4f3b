#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/Math/Mathf.h"
#include "engine/Math/Vector3.h"

namespace Engine {

// Unit quaternion rotation in the left-handed, Y-up frame. Positive angles turn clockwise seen
// from the positive end of the axis: +90 about +y turns forward (+z) to right (+x), +90 about +x
// turns forward to down, +90 about +z turns right to up.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    float& operator[](int i) {
        switch (i) {
            case 0:
                return x;
            case 1:
                return y;
            case 2:
                return z;
            case 3:
                return w;
            default:
                throw std::out_of_range("Invalid Quaternion index");
        }
    }
    float operator[](int i) const { return const_cast<Quaternion&>(*this)[i]; }

    // Rotation by angles in degrees, applied about z first, then x, then y (qY * qX * qZ).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(const Vector3& degrees) {
        return Euler(degrees.x, degrees.y, degrees.z);
    }
    // Euler angles in degrees, each in 0..360, such that Euler(eulerAngles()) is this rotation.
    // Near +-90 pitch the z angle is taken as 0 and y carries the whole remaining turn.
    Vector3 eulerAngles() const;

    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
    // Angle in degrees (0..360) and unit axis of this rotation; axis is +x for the identity.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;
    // Local +z along forward, local +y as close to up as possible. Zero forward gives identity;
    // up parallel to forward gives the shortest rotation from +z to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    // Shortest rotation taking the direction from to the direction to.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static Quaternion Normalize(const Quaternion& q) {
        const float mag = std::sqrt(Dot(q, q));
        if (mag < 1e-15f) {
            return Quaternion{};
        }
        return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
    }
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }

    // Inverse rotation (conjugate over squared norm); identity for a zero quaternion.
    static Quaternion Inverse(const Quaternion& q) {
        const float sqr = Dot(q, q);
        if (sqr == 0.0f) {
            return Quaternion{};
        }
        return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
    }

    // Angle in degrees (0..180) between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
        return dot > 1.0f - 1e-6f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
    }

    // Spherical interpolation along the shortest path; t clamped to 0..1.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shortest path; t clamped to 0..1.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
        const float s = 1.0f - t;
        const float u = t * sign;
        return Normalize(
            {a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u});
    }
    // From from towards to by at most maxDegreesDelta (a negative delta turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to,
                                    float maxDegreesDelta) {
        const float angle = Angle(from, to);
        if (angle == 0.0f) {
            return to;
        }
        return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
    }

    // Hamilton product: the result applies rhs first, then lhs.
    constexpr Quaternion operator*(const Quaternion& r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    constexpr Quaternion& operator*=(const Quaternion& r) { return *this = *this * r; }

    // Rotates v (assumes a unit quaternion).
    constexpr Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w (q x v) + 2 q x (q x v)
        const Vector3 q{x, y, z};
        const Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }

    // Exact component comparison; use Angle() or Dot() to compare rotations with a tolerance
    // (q and -q are the same rotation).
    constexpr bool operator==(const Quaternion& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace Engine

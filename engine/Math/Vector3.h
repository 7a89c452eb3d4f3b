/*
 * Provides the 3D float vector for positions, directions and scales, with the products and
 * projections that 3D work needs. Cross and Dot are the base of the signed angle, projection and
 * reflection helpers, so their sign conventions carry through to those. Several operations exist
 * both as a method on the value and as a static function, and the two forms share one
 * implementation. Near-zero input is caught before the divisions in Normalized, Angle and Project,
 * which then return zero; the plain division operator has no such check.
 */
#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/Math/Mathf.h"
#include "engine/Math/Vector2.h"

namespace Engine {

// Left-handed, Y-up: x right, y up, z forward.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Leaves z at its default of 0.
    constexpr Vector3(float x_, float y_) : x(x_), y(y_) {}
    // Explicit, so a 2D value does not turn into a 3D one unnoticed in a call or an expression.
    explicit constexpr Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;
    static const Vector3 positiveInfinity;
    static const Vector3 negativeInfinity;

    static constexpr Vector3 FromVector2(const Vector2& v) { return Vector3(v); }
    constexpr Vector2 ToVector2() const { return {x, y}; }

    // Returns a reference, so v[1] = 3 sets y; an index outside 0..2 throws instead of reading
    // past the fields.
    float& operator[](int i) {
        switch (i) {
            case 0:
                return x;
            case 1:
                return y;
            case 2:
                return z;
            default:
                throw std::out_of_range("Invalid Vector3 index");
        }
    }
    float operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    constexpr Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr Vector3& operator/=(float s) { return *this = *this / s; }
    // Exact comparison.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction; zero when the magnitude is below 1e-5.
    Vector3 Normalized() const {
        // A NaN magnitude fails the test below and gives zero, but an infinite one passes it, and
        // infinity divided by infinity leaves NaN components.
        const float mag = Magnitude();
        return mag > 1e-5f ? *this / mag : Vector3{};
    }
    void Normalize() { *this = Normalized(); }
    // Component-wise multiply in place.
    void Scale(const Vector3& s) { *this = Scale(*this, s); }

    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Cross(forward, right) == up; Cross(up, forward) == right.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        // The order of the operands matters: swapping a and b negates the result. For forward (0,
        // 0, 1) and right (1, 0, 0) only the middle term survives, 1 * 1 - 0 * 0, which gives (0,
        // 1, 0).
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Magnitude(const Vector3& v) { return v.Magnitude(); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.SqrMagnitude(); }
    static Vector3 Normalize(const Vector3& v) { return v.Normalized(); }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Clamps t first, so the result stays between a and b; use LerpUnclamped to go beyond them.
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        const Vector3 delta = target - current;
        const float dist = delta.Magnitude();
        // The last step lands exactly on target, so callers can test for arrival with ==. The
        // separate zero test keeps a negative maxDelta from dividing by a zero distance.
        if (dist <= maxDelta || dist == 0.0f) {
            return target;
        }
        // The step has length maxDelta: from the origin towards (0, 3, 4) with maxDelta 1 the
        // distance is 5 and the result is (0, 0.6, 0.8).
        return current + delta / dist * maxDelta;
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sqr = v.SqrMagnitude();
        // Works on squared lengths, so a vector already within maxLength comes back unchanged,
        // without a root or any rounding.
        if (sqr > maxLength * maxLength) {
            return v / std::sqrt(sqr) * maxLength;
        }
        return v;
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (near) zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        // One root of the product serves for both lengths. Neither input needs to be normalised,
        // since the dot product is divided by this.
        const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) {
            return 0.0f;
        }
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Angle in degrees, positive when turning from -> to is a positive rotation about axis
    // (SignedAngle(forward, right, up) == +90).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        // The axis supplies only the sign, so its length does not matter. The size is the direct
        // angle between the two vectors, not the angle between their projections on the plane
        // across the axis.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    // The part of v that lies along onNormal. Dividing by the squared length means onNormal need
    // not be a unit vector: (3, 4, 0) onto (2, 0, 0) has dot 6 and squared length 4, so 1.5 * (2,
    // 0, 0) gives (3, 0, 0).
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        const float sqr = onNormal.SqrMagnitude();
        if (sqr < 1e-15f) {
            return Vector3{};
        }
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    // Removes the part along the normal and keeps the rest: (3, 4, 0) with normal (2, 0, 0) leaves
    // (0, 4, 0). A near-zero normal projects to zero, so v comes back unchanged.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        return v - Project(v, planeNormal);
    }
    // Unlike Project, this needs a unit normal; a normal of length 2 would subtract four times too
    // much.
    static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
};

constexpr Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

// Defined here because it reads the fields of Vector3, which is only declared in Vector2.h.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
// Suits the start of a running Min, as any finite point replaces it; negativeInfinity does the
// same for Max.
inline constexpr Vector3 Vector3::positiveInfinity{Mathf::Infinity, Mathf::Infinity,
                                                   Mathf::Infinity};
inline constexpr Vector3 Vector3::negativeInfinity{-Mathf::Infinity, -Mathf::Infinity,
                                                   -Mathf::Infinity};

}  // namespace Engine

/*
 * Provides a four-component float vector with the same arithmetic, interpolation and projection
 * helpers as the smaller vectors. The w component is treated like the other three throughout: it
 * counts in lengths, dot products, distances and comparisons, and has no special meaning as a
 * homogeneous coordinate. Code that keeps a point or direction here must therefore handle w itself
 * before using those results.
 */
#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/Math/Mathf.h"
#include "engine/Math/Vector3.h"

namespace Engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Leaves w at its default of 0.
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Explicit, with w 0 unless given, so a caller that needs w to be 1 has to pass it.
    explicit constexpr Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
    explicit constexpr Vector4(const Vector2& v, float z_ = 0.0f, float w_ = 0.0f)
        : x(v.x), y(v.y), z(z_), w(w_) {}

    static const Vector4 zero;
    static const Vector4 one;

    // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3).
    constexpr Vector3 ToVector3() const { return {x, y, z}; }
    constexpr Vector2 ToVector2() const { return {x, y}; }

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
                throw std::out_of_range("Invalid Vector4 index");
        }
    }
    // Borrows the bounds check and switch of the non-const overload and returns a copy, so the
    // const object is never written.
    float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

    constexpr Vector4 operator+(const Vector4& o) const {
        return {x + o.x, y + o.y, z + o.z, w + o.w};
    }
    constexpr Vector4 operator-(const Vector4& o) const {
        return {x - o.x, y - o.y, z - o.z, w - o.w};
    }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(const Vector4& o) { return *this = *this + o; }
    constexpr Vector4& operator-=(const Vector4& o) { return *this = *this - o; }
    constexpr Vector4& operator*=(float s) { return *this = *this * s; }
    constexpr Vector4& operator/=(float s) { return *this = *this / s; }
    // Exact comparison.
    constexpr bool operator==(const Vector4& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction; zero when the magnitude is below 1e-5.
    Vector4 Normalized() const {
        // The length includes w, so normalising (3, 0, 0, 4) divides by 5 and gives (0.6, 0, 0,
        // 0.8), whose x, y, z part is not a unit vector.
        const float mag = Magnitude();
        return mag > 1e-5f ? *this / mag : Vector4{};
    }
    void Normalize() { *this = Normalized(); }
    // The two arguments select the static Scale below, so this does not call itself.
    void Scale(const Vector4& s) { *this = Scale(*this, s); }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).Magnitude(); }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z),
                Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z),
                Mathf::Max(a.w, b.w)};
    }
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t};
    }
    // With t held to 0..1, a t of -2 gives a, and a t of 3 gives the same result as 1.
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDelta) {
        const Vector4 delta = target - current;
        const float dist = delta.Magnitude();
        // Snaps to target when it is within reach, and also when the distance is zero, so the
        // division below never has a zero divisor.
        if (dist <= maxDelta || dist == 0.0f) {
            return target;
        }
        // From zero towards (0, 0, 3, 4) with maxDelta 2.5 the distance is 5, so the step ends at
        // (0, 0, 1.5, 2).
        return current + delta / dist * maxDelta;
    }
    static Vector4 Project(const Vector4& v, const Vector4& onNormal) {
        const float sqr = onNormal.SqrMagnitude();
        // Dividing by the squared length allows an onNormal of any length; one too short to give a
        // direction yields the zero vector instead of a division by almost nothing.
        return sqr < 1e-15f ? Vector4{} : onNormal * (Dot(v, onNormal) / sqr);
    }
};

// Lets the scalar stand on the left, which a member operator cannot do.
constexpr Vector4 operator*(float s, const Vector4& v) {
    return v * s;
}

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace Engine

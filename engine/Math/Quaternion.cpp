/*
 * Converts rotations between quaternions, Euler angles, angle and axis, and direction vectors, and
 * interpolates between them. Angles come in and go out in degrees, while much of the work in
 * between runs in double and is rounded to float at the end. LookRotation builds an orthonormal
 * basis and hands it to FromBasis, or falls back on FromToRotation when up gives no usable side
 * axis. Degenerate input is caught before a division, mostly by returning the identity.
 */
#include "engine/Math/Quaternion.h"

#include <cmath>

namespace Engine {

namespace {

// Double constants, so that the conversions do not lose precision to the float ones in Mathf.
constexpr double kDeg2RadD = 3.14159265358979323846 / 180.0;
constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Rotation whose matrix has the given orthonormal columns.
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    // Named by row, then column: r, u and f are columns 0, 1 and 2.
    const double m00 = r.x, m10 = r.y, m20 = r.z;
    const double m01 = u.x, m11 = u.y, m21 = u.z;
    const double m02 = f.x, m12 = f.y, m22 = f.z;
    const double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // In each branch s is four times the component set to 0.25 * s, and the others are divided by
    // it. The tests pick a component that is well away from zero. A half turn about y has diagonal
    // -1, 1, -1 and trace -1, so the m11 branch runs with s = 4 and qy = 1.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Quaternion::Normalize({static_cast<float>(qx), static_cast<float>(qy),
                                  static_cast<float>(qz), static_cast<float>(qw)});
}

// Degrees wrapped into [0, 360).
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 below.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    const float result = static_cast<float>(wrapped);
    // A tiny negative angle such as -1e-9 wraps to just under 360 and rounds up to 360 as a float;
    // it must become 0 to stay in range.
    return result >= 360.0f ? 0.0f : result;
}

}  // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    // Quaternions store the sine and cosine of half the angle: 90 about y gives qy = qw = sin(45)
    // = 0.7071.
    const double hx = xDegrees * kDeg2RadD * 0.5;
    const double hy = yDegrees * kDeg2RadD * 0.5;
    const double hz = zDegrees * kDeg2RadD * 0.5;
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    // qY * qX * qZ, expanded.
    const double qx = cy * sx * cz + sy * cx * sz;
    const double qy = sy * cx * cz - cy * sx * sz;
    const double qz = cy * cx * sz - sy * sx * cz;
    const double qw = cy * cx * cz + sy * sx * sz;
    return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz),
            static_cast<float>(qw)};
}

Vector3 Quaternion::eulerAngles() const {
    // Works on a normalised copy, because the matrix formulas below hold only for unit length.
    double qx = x, qy = y, qz = z, qw = w;
    const double mag = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (mag == 0.0) {
        return Vector3::zero;
    }
    qx /= mag;
    qy /= mag;
    qz /= mag;
    qw /= mag;
    // Elements of the rotation matrix R = Ry * Rx * Rz that fix the three angles. The pitch comes
    // from atan2 rather than asin, which stays accurate next to +-90.
    const double m12 = 2.0 * (qy * qz - qw * qx);        // -sin(x)
    const double m10 = 2.0 * (qx * qy + qw * qz);        // sin(z) cos(x)
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);  // cos(z) cos(x)
    const double m02 = 2.0 * (qx * qz + qw * qy);        // sin(y) cos(x)
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);  // cos(y) cos(x)
    // The root is never negative, so the pitch lies in -90..90 before wrapping; a pitch of -30 is
    // returned as 330.
    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    const double ex = std::atan2(-m12, cosX);
    double ey, ez;
    // Near a pitch of +-90 all four inputs of these atan2 calls approach zero, and the angles
    // would be mostly rounding noise.
    if (cosX > 1e-7) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Pitch at +-90: only y - z (or y + z) is defined; put it all in y.
        ey = std::atan2(-2.0 * (qx * qz - qw * qy), 1.0 - 2.0 * (qy * qy + qz * qz));
        // With z at 0 the first column of R is (cos(y), 0, -sin(y)), which the atan2 above reads.
        // Euler(90, 30, 10) therefore comes back as about (90, 20, 0).
        ez = 0.0;
    }
    return {WrapDegrees(ex * kRad2DegD), WrapDegrees(ey * kRad2DegD), WrapDegrees(ez * kRad2DegD)};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    const Vector3 n = axis.Normalized();
    if (n == Vector3::zero) {
        return identity;
    }
    const double half = angleDegrees * kDeg2RadD * 0.5;
    const double s = std::sin(half);
    return {static_cast<float>(n.x * s), static_cast<float>(n.y * s), static_cast<float>(n.z * s),
            static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    // Rounding can leave w slightly beyond 1, where acos returns NaN.
    const double cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    // The sign of w is kept, so w = -0.5 gives 240 degrees about the stored axis rather than 120
    // about the opposite one.
    angleDegrees = static_cast<float>(2.0 * std::acos(cw) * kRad2DegD);
    const double sinHalf = std::sqrt(1.0 - cw * cw);
    // Near 0 or 360 degrees the vector part is too short to give a direction, so a fixed axis is
    // returned.
    if (sinHalf < 1e-6) {
        axis = Vector3::right;
        return;
    }
    axis = Vector3{static_cast<float>(q.x / sinHalf), static_cast<float>(q.y / sinHalf),
                   static_cast<float>(q.z / sinHalf)}
               .Normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::zero) {
        return identity;
    }
    Vector3 r = Vector3::Cross(up, f);
    // up is zero or parallel to forward, so no side axis can be derived.
    if (r.SqrMagnitude() < 1e-12f) {
        return FromToRotation(Vector3::forward, f);
    }
    r.Normalize();
    // Recomputed from f and r, so up need not be perpendicular to forward; only its direction
    // around forward matters.
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = from.Normalized();
    const Vector3 t = to.Normalized();
    if (f == Vector3::zero || t == Vector3::zero) {
        return identity;
    }
    const float d = Vector3::Dot(f, t);
    if (d >= 1.0f - 1e-6f) {
        return identity;
    }
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(Vector3::right, f);
        // from lies along x, so the cross product with right vanishes; up is then certain to be
        // perpendicular to it.
        if (axis.SqrMagnitude() < 1e-6f) {
            axis = Vector3::Cross(Vector3::up, f);
        }
        axis.Normalize();
        // The cosine of half of 180 degrees is 0, hence w = 0.
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vector3 c = Vector3::Cross(f, t);
    // Cross product and 1 + cosine are the half-angle quaternion scaled by 2 * cos(half), which
    // Normalize removes. At a right angle both parts have length 1 and become 0.7071. For opposite
    // directions all four would vanish, hence the branch above.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion end = b;
    float dot = Dot(a, b);
    // b and -b are the same rotation; flipping the sign chooses the shorter arc.
    if (dot < 0.0f) {
        end = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa, wb;
    if (dot > 0.9995f) {
        // Nearly the same rotation: linear blend avoids dividing by a vanishing sine.
        wa = 1.0f - t;
        wb = t;
    } else {
        // theta is half the rotation angle between the two. For rotations 90 degrees apart and t =
        // 0.5 it is 45 degrees, and both weights are 0.541.
        const float theta = std::acos(dot);
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    // The linear blend falls short of unit length between its ends, so the result is rescaled.
    return Normalize({a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb,
                      a.w * wa + end.w * wb});
}

}  // namespace Engine

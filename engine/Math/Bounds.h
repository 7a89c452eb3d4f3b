/*
 * Box math on a centre and half-size, with the corners worked out when needed. Growing the box
 * converts to corners, widens them and converts back through SetMinMax, while the point, overlap
 * and ray tests compare against the corners directly. Those tests need extents that are not
 * negative on any axis.
 */
#pragma once

#include "engine/Math/Mathf.h"
#include "engine/Math/Ray.h"
#include "engine/Math/Vector3.h"

namespace Engine {

// Axis-aligned box given by its centre and half-size (extents).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // Note: takes the full size, not the extents.
    constexpr Bounds(const Vector3& center_, const Vector3& size)
        : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }

    constexpr void SetSize(const Vector3& s) { extents = s * 0.5f; }
    constexpr void SetMinMax(const Vector3& mn, const Vector3& mx) {
        // The centre is derived from the new extents, so they come first: corners 2 and 6 give
        // extents 2 and centre 4.
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    constexpr void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    constexpr void Encapsulate(const Bounds& b) {
        // Two opposite corners are enough, since an axis-aligned box holding both holds everything
        // between them.
        Encapsulate(b.min());
        Encapsulate(b.max());
    }
    // Grows the size by amount on every axis.
    constexpr void Expand(float amount) { extents += Vector3::one * (amount * 0.5f); }

    // Inclusive of the faces.
    constexpr bool Contains(const Vector3& p) const {
        const Vector3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z &&
               p.z <= mx.z;
    }
    // Touching boxes intersect.
    constexpr bool Intersects(const Bounds& b) const {
        const Vector3 mn = min(), mx = max(), bmn = b.min(), bmx = b.max();
        return mn.x <= bmx.x && mx.x >= bmn.x && mn.y <= bmx.y && mx.y >= bmn.y && mn.z <= bmx.z &&
               mx.z >= bmn.z;
    }
    constexpr Vector3 ClosestPoint(const Vector3& p) const {
        // Each axis is clamped on its own. A point inside comes back unchanged, which makes
        // SqrDistance 0 there.
        return Vector3::Min(Vector3::Max(p, min()), max());
    }
    constexpr float SqrDistance(const Vector3& p) const {
        return (ClosestPoint(p) - p).SqrMagnitude();
    }
    // Slab test. distance is where the ray enters the box (0 when it starts inside).
    bool IntersectRay(const Ray& ray, float& distance) const {
        // Starting at 0 rejects boxes wholly behind the origin.
        float tMin = 0.0f;
        float tMax = Mathf::Infinity;
        const Vector3 mn = min(), mx = max();
        for (int axis = 0; axis < 3; ++axis) {
            const float o = ray.origin[axis];
            const float d = ray.direction[axis];
            // A ray parallel to this slab never crosses its faces, and dividing by zero could give
            // NaN for an origin on a face, so only the origin is checked.
            if (d == 0.0f) {
                if (o < mn[axis] || o > mx[axis]) {
                    return false;
                }
                continue;
            }
            float t0 = (mn[axis] - o) / d;
            float t1 = (mx[axis] - o) / d;
            // A negative direction meets the max face first; t0 must be the entry.
            if (t0 > t1) {
                const float swap = t0;
                t0 = t1;
                t1 = swap;
            }
            tMin = Mathf::Max(tMin, t0);
            tMax = Mathf::Min(tMax, t1);
            // The ray must be inside all slabs at once: 2..5 on x and 6..8 on y leave 6 > 5, a
            // miss.
            if (tMin > tMax) {
                return false;
            }
        }
        // Measured in lengths of the ray's direction; a miss leaves distance untouched.
        distance = tMin;
        return true;
    }

    constexpr bool operator==(const Bounds& o) const {
        return center == o.center && extents == o.extents;
    }
    constexpr bool operator!=(const Bounds& o) const { return !(*this == o); }
};

}  // namespace Engine

#include "engine/Physics/PrimitiveOverlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/Physics/BulletMath.h"

namespace Engine {

namespace {

using Primitive = PrimitiveOverlap::Shape;

bool Finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The library's contact-breaking threshold scales with the radius of the sphere around the
// shape's box, at most twice the shape's largest extent from its centre; asking the shape
// works that box out each time.
btScalar Threshold(btScalar largestExtent) {
    return gContactBreakingThreshold * 2 * std::fabs(largestExtent);
}

bool Fill(const btCollisionObject& object, Primitive& out) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape == nullptr)
        return false;
    const btTransform& pose = object.getWorldTransform();
    out.margin = shape->getMargin();
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.sphere = true;
            out.p0 = out.p1 = pose.getOrigin();
            out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            out.threshold = Threshold(out.radius);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            const btVector3 axis =
                pose.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
            out.p0 = pose.getOrigin() - axis;
            out.p1 = pose.getOrigin() + axis;
            out.radius = capsule->getRadius();
            out.threshold = Threshold(capsule->getHalfHeight() + out.radius);
            break;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto* box = static_cast<const btBoxShape*>(shape);
            // The library rounds a box's corners by its margin: within the band only.
            if (box->getMargin() > PrimitiveOverlap::Band)
                return false;
            out.box = true;
            out.pose = pose;
            out.half = box->getHalfExtentsWithMargin();
            out.threshold = Threshold(std::max({out.half.x(), out.half.y(), out.half.z()}));
            out.toBox = pose.inverse();
            return Finite(pose.getOrigin()) && Finite(pose.getBasis().getRow(0)) &&
                   Finite(pose.getBasis().getRow(1)) && Finite(pose.getBasis().getRow(2)) &&
                   Finite(out.half);
        }
        default:
            return false;
    }
    out.breaking = shape->getContactBreakingThreshold(gContactBreakingThreshold);
    return Finite(out.p0) && Finite(out.p1) && std::isfinite(out.radius) &&
           std::isfinite(out.breaking);
}

// The closest distance between segments [p0, p1] and [q0, q1].
btScalar SegmentDistance(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                         const btVector3& q1) {
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar tiny = 1e-12f;
    btScalar s = 0, t = 0;
    if (a <= tiny && e <= tiny)
        return r.length();
    if (a <= tiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= tiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            s = denom > tiny ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length();
}

// The distance from a point to the box [-half, half].
btScalar PointBoxDistance(const btVector3& p, const btVector3& half) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::fabs(p[i]) - half[i];
        if (out > 0)
            sum += out * out;
    }
    return std::sqrt(sum);
}

// Whether a segment, in the box's frame, comes nearer than `limit` to the box [-half, half]:
// nothing when that stays undecided. The distance along the segment is convex, so a
// golden-section search closes in on its least value; as the distance changes by at most
// the segment's length over the whole segment, the bracket's width bounds how much lower the
// least value can be than the best seen, and the search stops once that settles it.
std::optional<bool> SegmentNearBox(const btVector3& p0, const btVector3& p1, const btVector3& half,
                                   btScalar limit) {
    const btVector3 d = p1 - p0;
    const btScalar length = d.length();
    btScalar best = std::min(PointBoxDistance(p0, half), PointBoxDistance(p1, half));
    if (best < limit)
        return true;
    if (length < 1e-6f)
        return best - length >= limit ? std::optional<bool>(false) : std::nullopt;
    constexpr btScalar ratio = 0.6180339887f;
    btScalar lo = 0, hi = 1;
    btScalar x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    btScalar f1 = PointBoxDistance(p0 + d * x1, half), f2 = PointBoxDistance(p0 + d * x2, half);
    for (int i = 0; i < 60; ++i) {
        best = std::min({best, f1, f2});
        if (best < limit)
            return true;
        if (best - length * (hi - lo) >= limit)
            return false;
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = PointBoxDistance(p0 + d * x1, half);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = PointBoxDistance(p0 + d * x2, half);
        }
    }
    return std::nullopt;
}

btVector3 Shrunk(const btVector3& half, btScalar by) {
    return btVector3(std::max(half.x() - by, btScalar(0)), std::max(half.y() - by, btScalar(0)),
                     std::max(half.z() - by, btScalar(0)));
}

using Verdict = PrimitiveOverlap::Verdict;
constexpr btScalar Band = PrimitiveOverlap::Band;

// The library reports a pair as touching up to the sum of their margins and the larger
// contact-breaking threshold apart (a sphere's or capsule's margin is its radius).
btScalar Reach(const Primitive& a, const Primitive& b) {
    return a.margin + b.margin + std::max(a.threshold, b.threshold) + Band;
}

// Between spheres and capsules the library measures from the rounded surfaces themselves
// (their margins are their radii), so it reports them only up to the contact threshold apart,
// not the margins as well: two spheres up to touching exactly, any other pair up to the
// smaller of their thresholds apart.
Verdict RoundRound(const Primitive& a, const Primitive& b) {
    if (a.sphere && b.sphere) {
        const btScalar reach = a.radius + b.radius;
        const btScalar distance = (a.p0 - b.p0).length();
        const btScalar doubt = std::fabs(reach) * PrimitiveOverlap::SphereDoubt + btScalar(1e-6);
        if (distance > reach + doubt)
            return Verdict::Apart;
        if (distance < reach - doubt)
            return Verdict::Touching;
        return Verdict::Unsure;
    }
    const btScalar distance = SegmentDistance(a.p0, a.p1, b.p0, b.p1);
    if (a.radius > Band && b.radius > Band) {
        const btScalar reach = a.radius + b.radius + std::min(a.breaking, b.breaking);
        if (distance > reach + PrimitiveOverlap::RoundDoubt)
            return Verdict::Apart;
        if (distance < reach - PrimitiveOverlap::RoundDoubt)
            return Verdict::Touching;
        return Verdict::Unsure;
    }
    // A thin one is judged less closely, and never touching.
    if (distance > a.radius + b.radius + std::max(a.threshold, b.threshold) + Band)
        return Verdict::Apart;
    return Verdict::Unsure;
}

Verdict RoundBox(const Primitive& round, const Primitive& box) {
    const btVector3 p0 = box.toBox * round.p0, p1 = box.toBox * round.p1;
    const btScalar reach = round.radius + Reach(round, box);
    if (SegmentNearBox(p0, p1, box.half, reach) == false)
        return Verdict::Apart;
    if (round.radius > Band &&
        SegmentNearBox(p0, p1, Shrunk(box.half, Band), round.radius - Band) == true)
        return Verdict::Touching;
    return Verdict::Unsure;
}

// Separating axes: the boxes' face normals and the crosses of their edges. An axis's gap
// is a lower bound on the distance; no axis with a gap means the boxes meet.
Verdict BoxBox(const Primitive& a, const Primitive& b) {
    const btMatrix3x3& ra = a.pose.getBasis();
    const btMatrix3x3& rb = b.pose.getBasis();
    const std::array<btVector3, 3> ea = {ra.getColumn(0), ra.getColumn(1), ra.getColumn(2)};
    const std::array<btVector3, 3> eb = {rb.getColumn(0), rb.getColumn(1), rb.getColumn(2)};
    const btVector3 offset = b.pose.getOrigin() - a.pose.getOrigin();
    const btVector3 shrunkA = Shrunk(a.half, Band), shrunkB = Shrunk(b.half, Band);
    const btScalar reach = Reach(a, b);
    bool shrunkMeet = true;
    auto test = [&](const btVector3& axis) {
        const btScalar centres = std::fabs(offset.dot(axis));
        btScalar reachA = 0, reachB = 0, shrunkReachA = 0, shrunkReachB = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar da = std::fabs(ea[i].dot(axis)), db = std::fabs(eb[i].dot(axis));
            reachA += a.half[i] * da;
            reachB += b.half[i] * db;
            shrunkReachA += shrunkA[i] * da;
            shrunkReachB += shrunkB[i] * db;
        }
        if (centres >= shrunkReachA + shrunkReachB)
            shrunkMeet = false;
        return centres - reachA - reachB > reach;
    };
    for (int i = 0; i < 3; ++i) {
        if (test(ea[i]) || test(eb[i]))
            return Verdict::Apart;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const btVector3 axis = ea[i].cross(eb[j]);
            // Parallel edges add no axis the face normals do not cover.
            if (axis.length2() < 1e-6f)
                continue;
            if (test(axis.normalized()))
                return Verdict::Apart;
        }
    }
    return shrunkMeet ? Verdict::Touching : Verdict::Unsure;
}

}  // namespace

PrimitiveOverlap::Shape PrimitiveOverlap::Describe(const btCollisionObject& object) {
    Shape shape;
    shape.usable = Fill(object, shape);
    return shape;
}

PrimitiveOverlap::Verdict PrimitiveOverlap::Classify(const btCollisionObject& a,
                                                     const btCollisionObject& b) {
    return Classify(Describe(a), Describe(b));
}

PrimitiveOverlap::Verdict PrimitiveOverlap::Classify(const Shape& first, const Shape& second) {
    if (!first.usable || !second.usable)
        return Verdict::Unsure;
    if (first.box && second.box)
        return BoxBox(first, second);
    if (first.box)
        return RoundBox(second, first);
    if (second.box)
        return RoundBox(first, second);
    return RoundRound(first, second);
}

}  // namespace Engine

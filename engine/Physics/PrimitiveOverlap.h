#pragma once

#include <LinearMath/btTransform.h>

class btCollisionObject;

namespace Engine {

// A quick verdict on whether the collision library would report two placed spheres, boxes
// or capsules as touching, worked out in closed form, so its general narrow phase (iterative,
// and costly when shapes penetrate) runs only for the pairs the verdict cannot settle.
// The library reports a pair as touching up to its margins and contact threshold apart (a
// sphere's margin is its radius), so Apart is given only beyond that reach plus Band, and
// Touching only when the shapes, each shrunk by Band, still meet; the rest is Unsure.
// Inside engine/Physics only.
class PrimitiveOverlap {
public:
    enum class Verdict { Apart, Touching, Unsure };
    // World units of clearance either way before a verdict is given.
    static constexpr float Band = 0.05f;
    // Two spheres the library judges in closed form, touching while their centres are no
    // further apart than their radii together: only a share of that reach this size either
    // way, for rounding, is left to it.
    static constexpr float SphereDoubt = 1e-5f;
    // Other pairs of spheres and capsules, both thicker than Band, go through the library's
    // iterative narrow phase, which reports them while their surfaces are less than the
    // smaller of their contact-breaking thresholds apart: only this distance either side of
    // that is left to it.
    static constexpr float RoundDoubt = 0.002f;

    // A placed object's shape as the verdict needs it, worked out once so that one object
    // can be judged against many in a row while it stays where it is.
    struct Shape {
        // False for any other shape (meshes, height fields, compounds) or a pose or size
        // that is not finite: its pairs are Unsure.
        bool usable = false;
        bool box = false;
        // A sphere (not a capsule, however short).
        bool sphere = false;
        // How far beyond its surface the library still reports a contact with it: its
        // margin and its contact-breaking threshold.
        btScalar margin = 0, threshold = 0;
        // A sphere or capsule: the library's own contact-breaking threshold for it.
        btScalar breaking = 0;
        // A sphere or capsule: the points within `radius` of the segment [p0, p1].
        btVector3 p0{0, 0, 0}, p1{0, 0, 0};
        btScalar radius = 0;
        // A box: its half extents about its pose, and the pose's inverse.
        btTransform pose = btTransform::getIdentity(), toBox = btTransform::getIdentity();
        btVector3 half{0, 0, 0};
    };
    static Shape Describe(const btCollisionObject& object);

    // Unsure for any other shape (meshes, height fields, compounds).
    static Verdict Classify(const btCollisionObject& a, const btCollisionObject& b);
    static Verdict Classify(const Shape& a, const Shape& b);
};

}  // namespace Engine

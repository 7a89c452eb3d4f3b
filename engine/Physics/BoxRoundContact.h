#pragma once

class btCollisionObject;

namespace Engine {

// Whether the collision library's contact test of a box against a sphere or a capsule (either
// first) reports a contact, answered by the library's own GJK detector run exactly as its
// convex-convex algorithm runs it for that pair: the same shapes in the same order, the same
// poses, the same reach (both margins and the smaller contact-breaking threshold). The
// library's test also makes a collision algorithm and a contact manifold for every pair and
// frees them again: a fifth to a third of its time for these shapes. Inside engine/Physics
// only.
class BoxRoundContact {
public:
    // True when one object has a box shape and the other a sphere or a capsule shape.
    static bool Applies(const btCollisionObject& first, const btCollisionObject& second);
    // The library's verdict for the pair, `first` as the contact test's first object.
    static bool Touches(const btCollisionObject& first, const btCollisionObject& second);
};

}  // namespace Engine

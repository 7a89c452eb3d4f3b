#pragma once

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

    // Unsure for any other shape (meshes, height fields, compounds).
    static Verdict Classify(const btCollisionObject& a, const btCollisionObject& b);
};

}  // namespace Engine

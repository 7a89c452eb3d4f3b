#pragma once

class btCollisionObject;
class btCollisionDispatcher;

namespace Engine {

// Whether the collision library's contact test of a sphere against a height field reports a
// contact, answered with the library's own sphere-triangle test on the same triangles, but
// only on those whose box comes within the test's reach of the sphere, and stopping at the
// first contact. The library itself makes a collision algorithm for every triangle under the
// sphere's box: thousands for a sphere the size of a hill. Inside engine/Physics only.
class SphereOnHeightField {
public:
    // True when `sphere` has a sphere shape and `field` a height-field shape.
    static bool Applies(const btCollisionObject& sphere, const btCollisionObject& field);
    static bool Touches(const btCollisionObject& sphere, const btCollisionObject& field,
                        const btCollisionDispatcher& dispatcher);
};

}  // namespace Engine

#pragma once

#include "engine/Physics/Collider.h"

namespace Engine {

// A capsule along one local axis (0 x, 1 y, 2 z): `height` from tip to tip, never less
// than twice the radius. The radius grows with the larger of the two other axes' scale.
class CapsuleCollider : public Collider {
    TAVRIN_COMPONENT(CapsuleCollider, Collider)
public:
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    // The scaled radius and tip-to-tip height as the shape uses them.
    float WorldRadius() const;
    float WorldHeight() const;
    // The centres of the two end spheres in world space.
    void EndPoints(Vector3& point0, Vector3& point1) const;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) override;

private:
    Vector3 Axis() const;
    static float Component(const Vector3& v, int axis);
};

}  // namespace Engine

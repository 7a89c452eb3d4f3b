/*
 * Takes six planes from a view-projection matrix and tests boxes against them.
 */
#include "engine/Render/Frustum.h"

namespace Engine {

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // Each row is one clip limit: r3 + r0 stands for w + x >= 0, the left plane.
    const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const Vector3 n(rows[i].x, rows[i].y, rows[i].z);
        const float length = n.Magnitude();
        Plane p;
        if (length > 0.0f) {
            p.normal = n / length;
            p.distance = rows[i].w / length;
        }
        f.planes[static_cast<std::size_t>(i)] = p;
    }
    return f;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Plane& p : planes) {
        // The corner furthest along the plane's normal.
        const Vector3 e = box.extents;
        const float reach =
            std::abs(p.normal.x) * e.x + std::abs(p.normal.y) * e.y + std::abs(p.normal.z) * e.z;
        // Reach is the box's half-size along the normal: a centre at -3 with reach 2 gets no
        // nearer than -1, so it is outside.
        if (p.GetDistanceToPoint(box.center) + reach < 0.0f)
            return false;
    }
    return true;
}

}  // namespace Engine

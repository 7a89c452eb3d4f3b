#include "engine/Physics/SphereOnHeightField.h"

#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>

namespace Engine {

namespace {

// A triangle's box this much beyond the test's reach is surely out of it: the library's test
// rounds, this bound does not need to.
constexpr btScalar Slack = 0.01f;
// A box this many cells across or more is walked in Parts x Parts pieces.
constexpr btScalar PartedCells = 32;
constexpr int Parts = 4;

struct AnyContact : btDiscreteCollisionDetectorInterface::Result {
    bool found = false;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar) override { found = true; }
};

// The library's convex-against-concave pass for a sphere, triangle by triangle: the same
// box filter, the same triangle margin, the same detector with the same threshold and poses.
struct TriangleTest : btTriangleCallback {
    btSphereShape* sphere = nullptr;
    const btTransform* spherePose = nullptr;
    const btTransform* fieldPose = nullptr;
    btVector3 boxMin, boxMax;
    btVector3 centre;  // in the field's frame, where its triangles are
    btScalar margin = 0;
    btScalar threshold = 0;
    btScalar reachSquared = 0;
    bool touched = false;

    void processTriangle(btVector3* triangle, int, int) override {
        if (touched || !TestTriangleAgainstAabb2(triangle, boxMin, boxMax))
            return;
        btVector3 low = triangle[0], high = triangle[0];
        low.setMin(triangle[1]);
        low.setMin(triangle[2]);
        high.setMax(triangle[1]);
        high.setMax(triangle[2]);
        btScalar gapSquared = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar gap = std::max({low[i] - centre[i], centre[i] - high[i], btScalar(0)});
            gapSquared += gap * gap;
        }
        if (gapSquared > reachSquared)
            return;
        btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
        shape.setMargin(margin);
        SphereTriangleDetector detector(sphere, &shape, threshold);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_maximumDistanceSquared = btScalar(BT_LARGE_FLOAT);
        input.m_transformA = *spherePose;
        input.m_transformB = *fieldPose;
        AnyContact contact;
        detector.getClosestPoints(input, contact, nullptr, false);
        touched = contact.found;
    }
};

}  // namespace

bool SphereOnHeightField::Applies(const btCollisionObject& sphere, const btCollisionObject& field) {
    return sphere.getCollisionShape() != nullptr && field.getCollisionShape() != nullptr &&
           sphere.getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
           field.getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
}

bool SphereOnHeightField::Touches(const btCollisionObject& sphere, const btCollisionObject& field,
                                  const btCollisionDispatcher& dispatcher) {
    auto* sphereShape =
        static_cast<btSphereShape*>(const_cast<btCollisionShape*>(sphere.getCollisionShape()));
    const auto* fieldShape =
        static_cast<const btHeightfieldTerrainShape*>(field.getCollisionShape());
    TriangleTest test;
    test.sphere = sphereShape;
    test.spherePose = &sphere.getWorldTransform();
    test.fieldPose = &field.getWorldTransform();
    // The contact manifold's breaking threshold, as the dispatcher makes it for the pair.
    const bool relative = (dispatcher.getDispatcherFlags() &
                           btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0;
    test.threshold =
        relative ? btMin(sphereShape->getContactBreakingThreshold(gContactBreakingThreshold),
                         fieldShape->getContactBreakingThreshold(gContactBreakingThreshold))
                 : gContactBreakingThreshold;
    test.margin = fieldShape->getMargin();
    // The sphere's box in the field's frame, widened by the triangles' margin.
    const btTransform inField = field.getWorldTransform().inverse() * sphere.getWorldTransform();
    sphereShape->getAabb(inField, test.boxMin, test.boxMax);
    const btVector3 extra(test.margin, test.margin, test.margin);
    test.boxMin -= extra;
    test.boxMax += extra;
    test.centre = field.getWorldTransform().invXform(sphere.getWorldTransform().getOrigin());
    const btScalar reach = sphereShape->getRadius() + test.threshold + Slack;
    test.reachSquared = reach * reach;
    // A big sphere's box spans many cells, and the triangles under its centre are the likeliest
    // to touch it: the box is walked in parts across the ground, nearest first, up to the
    // first touch. Neighbouring parts share their edge, so together their cells are the whole
    // box's, and every triangle is still tried against the whole box.
    const btVector3 spacing = fieldShape->getLocalScaling();
    const btVector3 span = test.boxMax - test.boxMin;
    if (span.x() < PartedCells * spacing.x() && span.z() < PartedCells * spacing.z()) {
        fieldShape->processAllTriangles(&test, test.boxMin, test.boxMax);
        return test.touched;
    }
    const auto edge = [&](int axis, int k) {
        return k == Parts ? test.boxMax[axis]
                          : test.boxMin[axis] + span[axis] * (static_cast<btScalar>(k) / Parts);
    };
    struct Part {
        btVector3 low, high;
        btScalar distance;
    };
    std::array<Part, Parts * Parts> parts;
    for (int i = 0; i < Parts; ++i) {
        for (int k = 0; k < Parts; ++k) {
            Part& part = parts[static_cast<std::size_t>(i * Parts + k)];
            part.low = btVector3(edge(0, i), test.boxMin.y(), edge(2, k));
            part.high = btVector3(edge(0, i + 1), test.boxMax.y(), edge(2, k + 1));
            const btScalar dx =
                std::max({part.low.x() - test.centre.x(), test.centre.x() - part.high.x(), 0.0f});
            const btScalar dz =
                std::max({part.low.z() - test.centre.z(), test.centre.z() - part.high.z(), 0.0f});
            part.distance = dx * dx + dz * dz;
        }
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.distance < b.distance; });
    for (const Part& part : parts) {
        fieldShape->processAllTriangles(&test, part.low, part.high);
        if (test.touched)
            break;
    }
    return test.touched;
}

}  // namespace Engine

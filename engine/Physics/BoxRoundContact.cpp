/*
 * Tells whether a box and a sphere or capsule touch by running Bullet's GJK detector directly on
 * their shapes. Applies has to be true for the pair before Touches is called, since Touches casts
 * both shapes to convex ones unchecked. The detector reports into a small result object that keeps
 * only the fact of a contact.
 */
#include "engine/Physics/BoxRoundContact.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace Engine {

namespace {

bool Round(int type) {
    return type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// The detector adds a point only if the shapes are within the input's maximum distance, so the
// call itself is the answer and its position and depth can be dropped.
struct AnyContact : btDiscreteCollisionDetectorInterface::Result {
    bool found = false;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar) override { found = true; }
};

}  // namespace

bool BoxRoundContact::Applies(const btCollisionObject& first, const btCollisionObject& second) {
    const btCollisionShape* a = first.getCollisionShape();
    const btCollisionShape* b = second.getCollisionShape();
    if (a == nullptr || b == nullptr)
        return false;
    const int typeA = a->getShapeType(), typeB = b->getShapeType();
    return (typeA == BOX_SHAPE_PROXYTYPE && Round(typeB)) ||
           (typeB == BOX_SHAPE_PROXYTYPE && Round(typeA));
}

bool BoxRoundContact::Touches(const btCollisionObject& first, const btCollisionObject& second) {
    const auto* a = static_cast<const btConvexShape*>(first.getCollisionShape());
    const auto* b = static_cast<const btConvexShape*>(second.getCollisionShape());
    // The contact manifold the library would make for the pair breaks contacts at the smaller
    // of the shapes' thresholds, and the detector looks that far beyond both margins.
    const btScalar breaking = std::min(a->getContactBreakingThreshold(gContactBreakingThreshold),
                                       b->getContactBreakingThreshold(gContactBreakingThreshold));
    // Margins of 0.04 and 0.5 with a threshold of 0.02 give a reach of 0.56, handed over squared
    // as 0.3136.
    const btScalar reach = a->getMargin() + b->getMargin() + breaking;
    btVoronoiSimplexSolver simplex;
    // GJK by itself measures the gap between separate shapes; this solver takes over for those
    // that overlap too deeply for it.
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(a, b, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_maximumDistanceSquared = reach * reach;
    input.m_transformA = first.getWorldTransform();
    input.m_transformB = second.getWorldTransform();
    AnyContact result;
    detector.getClosestPoints(input, result, nullptr);
    return result.found;
}

}  // namespace Engine

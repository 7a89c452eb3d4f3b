/*
 * Checks how riders keep to their lane and out of each other's way: the limits of the road offset,
 * its easing, the side push, the slowing behind another rider and the separation of body capsules.
 * Two riders, a and b, stand 50 units apart, and each test moves b next to a where it needs
 * contact. No test steps the game; trigger events, time steps and physics syncs are issued by
 * hand, so positions change only through Place.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RiderFixture.h"
#include "Scripts/Riders/CapsuleColliderSolver.h"
#include "Scripts/Riders/RiderSphere.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "engine/Physics/Physics.h"

using Engine::Vector3;

namespace {

struct RiderLanes : RiderFixture {
    Engine::Handle<Player> a, b;

    void SetUp() override {
        RiderFixture::SetUp();
        a = MakeRider("A");
        b = MakeRider("B");
        // No frame runs here to do it, so the lane parts are looked up by hand before a test uses
        // the sphere or the solver.
        Controller(a).FindLaneParts();
        Controller(b).FindLaneParts();
        Place(a, {0, 0, 0});
        Place(b, {0, 0, 50});
    }

    static void Place(const Engine::Handle<Player>& p, const Vector3& at) {
        p->gameObject->transform.SetPositionAndRotation(at, Engine::Quaternion::identity);
    }
    static RiderSphere& Sphere(const Engine::Handle<Player>& p) {
        return *Controller(p).riderSphere.Get();
    }
    static Engine::Handle<Engine::Collider> Body(const Engine::Handle<Player>& p) {
        return p->gameObject->transform.Find("Character/BodyCapsule")
            ->gameObject->GetComponent<Engine::Collider>();
    }
    // b rides inside a's side trigger, rolled out, at the given speed.
    void BInsideA(const Vector3& at, float mph) {
        // The order matters little to the trigger, but position, rolled-out state and speed are
        // all in place before the sphere is told that b has entered. Speeds are stored in m/s: 25
        // mph becomes about 11.2.
        Place(b, at);
        b->gameObject->GetComponent<RiderAI>()->rolledOut = true;
        Controller(b).speedMs = mph / 2.237f;
        Sphere(a).OnTriggerEnter(Body(b));
    }
};

// The offset may reach half the road width less 1.5 to either side: a width of 10 gives 3.5. A
// width of 2 would give a negative limit, which counts as 0, so the rider stays in the middle.
TEST_F(RiderLanes, TheLaneStaysInsideTheRoad) {
    struct Case {
        float roadWidth;  // 0: the control point has none, the world's 6 holds
        float wanted, kept;
    };
    const Case cases[] = {{0, 5, 1.5f}, {6, 5, 1.5f},    {6, -5, -1.5f}, {10, 5, 3.5f},
                          {10, -2, -2}, {10, -9, -3.5f}, {2, 1, 0}};
    RiderController& c = Controller(a);
    for (const Case& k : cases) {
        c.currentCp = std::make_shared<SplineControlPoint>();
        c.currentCp->RoadWidth = k.roadWidth;
        // AddRoadOffset adds to what is there, so the offset starts from zero in each case.
        c.roadOffset = Vector3::zero;
        c.AddRoadOffset({k.wanted, 0, 0});
        EXPECT_FLOAT_EQ(c.roadOffset.x, k.kept) << k.roadWidth << " " << k.wanted;
        EXPECT_EQ(c.HasCustomRoadWidth(), k.roadWidth > 0);
    }
}

TEST_F(RiderLanes, EasingFollowsTheSpeedAndIsCappedPerFrame) {
    struct Case {
        float mph, dt, expected;
    };
    // t = dt * mph / 30 of the gap, at most 2 units a second.
    const Case cases[] = {{0, 1 / 60.0f, 0},
                          {30, 1 / 60.0f, 1 / 60.0f},
                          {15, 1 / 30.0f, 1 / 60.0f},
                          {1800, 1 / 60.0f, 2 / 60.0f}};
    RiderController& c = Controller(a);
    for (const Case& k : cases) {
        c.roadOffset = {1, 0, 0};
        c.roadOffsetLerped = Vector3::zero;
        c.speedMs = k.mph / 2.237f;
        c.UpdateLaneEasing(k.dt);
        EXPECT_NEAR(c.roadOffsetLerped.x, k.expected, 1e-5f) << k.mph;
    }
}

TEST_F(RiderLanes, ARiderAlongsideBlocksEasingTowardsHimOnly) {
    BInsideA({0.5f, 0, 0}, 25);
    RiderController& c = Controller(a);
    c.speedMs = 30 / 2.237f;
    c.roadOffset = {1, 0, 0};
    c.roadOffsetLerped = Vector3::zero;
    c.UpdateLaneEasing(1 / 60.0f);
    EXPECT_FLOAT_EQ(c.roadOffsetLerped.x, 0);
    // The target now lies away from b, so the same neighbour no longer holds the lane.
    c.roadOffset = {-1, 0, 0};
    c.UpdateLaneEasing(1 / 60.0f);
    EXPECT_LT(c.roadOffsetLerped.x, 0);
    // Further than 0.66 away he no longer blocks.
    Place(b, {0.7f, 0, 0});
    // b is still listed in the trigger, so it is his present distance of 0.7 that frees the lane,
    // not an exit event.
    c.roadOffset = {1, 0, 0};
    c.roadOffsetLerped = Vector3::zero;
    c.UpdateLaneEasing(1 / 60.0f);
    EXPECT_GT(c.roadOffsetLerped.x, 0);
}

TEST_F(RiderLanes, SidePushMovesTheLaneAwayAtTheOthersSpeed) {
    struct Case {
        float mph, perSecond;
    };
    // The values fit mph / 50 held between 0.3 and 0.6: 25 gives 0.5, while 40 would give 0.8 and
    // is cut to 0.6.
    const Case cases[] = {{0, 0.3f}, {10, 0.3f}, {15, 0.3f}, {25, 0.5f}, {40, 0.6f}};
    for (const Case& k : cases)
        EXPECT_NEAR(RiderSphere::PushSpeed(k.mph), k.perSecond, 1e-6f) << k.mph;

    BInsideA({0.8f, 0, 0}, 40);
    RiderController& c = Controller(a);
    c.roadOffset = Vector3::zero;
    // Fifty steps of 0.02 s make one second. Only the offset changes, not a's transform, so b
    // stays alongside throughout.
    for (int i = 0; i < 50; ++i)
        Sphere(a).Step(0.02f);
    EXPECT_NEAR(c.roadOffset.x, -0.6f, 1e-4f);  // one second, away to the left
    EXPECT_EQ(Sphere(a).overlappingPlayers.size(), 1u);

    // A rider who has not started riding pushes nothing.
    b->gameObject->GetComponent<RiderAI>()->rolledOut = false;
    Sphere(a).Step(0.02f);
    EXPECT_NEAR(c.roadOffset.x, -0.6f, 1e-4f);
}

TEST_F(RiderLanes, ARiderInFrontSlowsUntilHeLeavesTheTrigger) {
    BInsideA({0, 0, 0.9f}, 25);
    RiderController& c = Controller(a);
    // Ten seconds let the coefficient settle at 0.8; leaving the trigger puts it back to 1 at
    // once.
    for (int i = 0; i < 500; ++i)
        Sphere(a).Step(0.02f);
    EXPECT_NEAR(c.AvoidanceCoeff, 0.8f, 1e-3f);
    Sphere(a).OnTriggerExit(Body(b));
    EXPECT_FLOAT_EQ(c.AvoidanceCoeff, 1);
    EXPECT_TRUE(Sphere(a).overlappingPlayers.empty());
    // Leaving twice removes nothing more; the rider's own colliders never count.
    Sphere(a).OnTriggerExit(Body(b));
    Sphere(a).OnTriggerEnter(Body(a));
    EXPECT_TRUE(Sphere(a).overlappingPlayers.empty());
}

TEST_F(RiderLanes, OverlappingCapsulesArePushedApart) {
    CapsuleColliderSolver& solver = *Controller(a).capsuleSolver.Get();
    Engine::Physics::World().SyncTransforms();
    const Vector3 alone = a->gameObject->transform.Position() + Vector3(0, 0.9f, 0);
    // A rider's own capsule must not count as an overlap, or he would be pushed while riding
    // alone.
    EXPECT_LT(solver.ResolveFromPoint(alone).SqrMagnitude(), 1e-12f);

    Place(b, {0.5f, 0, 0});  // capsules of radius 0.35: 0.2 units inside each other
    // Place moves only the transform, so the physics world has to take over the new position
    // before it is queried.
    Engine::Physics::World().SyncTransforms();
    const Vector3 push = solver.ResolveFromPoint(alone);
    EXPECT_NEAR(push.x, -0.2f, 0.02f);
    EXPECT_NEAR(push.y, 0, 0.02f);
    // Each solver returns the full depth of 0.7 - 0.5 = 0.2 for its own rider, in opposite
    // directions.
    const Vector3 back = Controller(b).capsuleSolver->ResolveFromPoint(Vector3(0.5f, 0.9f, 0));
    EXPECT_NEAR(back.x, 0.2f, 0.02f);
}

}  // namespace

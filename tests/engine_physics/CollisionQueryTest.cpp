/*
 * Checks ray, linecast, overlap and penetration queries of the physics world against geometry
 * whose answers can be worked out by hand. The fixture owns a runtime and two builders that place
 * a flat height field or an upright capsule. A test adds colliders, asks a query and compares the
 * point, distance, normal or collider handle with the expected one. Several tests then change a
 * transform, layer, parent or enabled state and ask again with no step in between, so the answer
 * has to reflect the change at once. The last test needs no runtime and checks the 16-bit packing
 * of height grids.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/Engine.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CapsuleCollider.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Physics/MeshCollider.h"
#include "engine/Physics/Physics.h"
#include "engine/Physics/SphereCollider.h"

using namespace Engine;

namespace {

// GoogleTest builds a new fixture for each test, so colliders left by one test cannot turn up in
// another's queries.
struct CollisionQueries : ::testing::Test {
    Runtime runtime;
    // Bound from runtime, so it must stay declared after it: members are initialised in
    // declaration order.
    PhysicsWorld& physics = runtime.Physics();

    // A flat 10 x 10 height field at height h, its first sample at (x0, 0, z0).
    Handle<HeightFieldCollider> Ground(float h, float x0 = 0.0f, float z0 = 0.0f, int layer = 0) {
        Handle<GameObject> object = runtime.CreateObject("Ground");
        object->layer = layer;
        // The object stays at y = 0, so h is also the height of the surface in world space.
        object->transform.SetPosition({x0, 0, z0});
        Handle<HeightFieldCollider> ground = object->AddComponent<HeightFieldCollider>();
        HeightGrid grid;
        grid.width = 11;
        grid.depth = 11;
        grid.spacing = 1.0f;
        // 121 is 11 x 11 samples; ten gaps of 1 between them give the 10 x 10 extent.
        grid.heights.assign(121, h);
        ground->SetGrid(grid);
        return ground;
    }

    // An upright capsule centred on at. Its height is measured over the caps: centred at y = 1
    // with height 2, it reaches from y = 0 to y = 2, which the depth expected in
    // PenetrationNeedsLiveColliders relies on.
    Handle<CapsuleCollider> Capsule(const Vector3& at, float radius, float height, int layer = 0) {
        Handle<GameObject> object = runtime.CreateObject("Capsule");
        object->layer = layer;
        object->transform.SetPosition(at);
        Handle<CapsuleCollider> capsule = object->AddComponent<CapsuleCollider>();
        capsule->radius = radius;
        capsule->height = height;
        // Radius and height are plain fields, so Refresh has to follow both writes for the queries
        // to use these sizes.
        capsule->Refresh();
        return capsule;
    }
};

TEST_F(CollisionQueries, ADownwardRayMeetsAFlatHeightFieldAtItsHeight) {
    auto ground = Ground(3.25f, -5.0f, -5.0f);
    // The field spans -5 to 5 on both axes, so the ray lands inside it. It starts at 20 and meets
    // the surface at 3.25, hence the distance of 16.75.
    const auto hit = physics.Raycast(Ray({1.5f, 20, 2.25f}, Vector3::down), 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 3.25f, 1e-4f);
    EXPECT_NEAR(hit->point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hit->distance, 16.75f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit->collider.Get(), ground.Get());
}

TEST_F(CollisionQueries, ASlopedHeightFieldMatchesItsBilinearHeight) {
    Handle<GameObject> object = runtime.CreateObject("Slope");
    object->transform.SetPosition({10, -2, 20});
    auto ground = object->AddComponent<HeightFieldCollider>();
    HeightGrid grid;
    grid.width = 5;
    grid.depth = 4;
    grid.spacing = 2.5f;
    // Samples are stored row by row with x running fastest. The heights rise linearly along both
    // axes, so each cell is flat and its triangles agree with bilinear interpolation whichever way
    // the cell is split.
    for (int z = 0; z < grid.depth; ++z)
        for (int x = 0; x < grid.width; ++x)
            grid.heights.push_back(0.4f * static_cast<float>(x) + 0.1f * static_cast<float>(z));
    ground->SetGrid(grid);
    // The field covers x from 10 to 20 and z from 20 to 27.5, so the last point lies just inside
    // the far corner. At (11, 21) the surface is 0.4 * 0.4 + 0.1 * 0.4 - 2 = -1.8.
    for (const auto& [x, z] : {std::pair{11.0f, 21.0f}, {15.3f, 26.1f}, {19.9f, 27.4f}}) {
        const auto hit = physics.Raycast(Ray({x, 50, z}, Vector3::down));
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->point.y, ground->SampleHeight(x, z), 1e-4f) << x << " " << z;
    }
}

TEST_F(CollisionQueries, MissesYieldNothingRatherThanTheOrigin) {
    Ground(0.0f);
    // Beside the field, too short, pointing up, and on a masked-out layer.
    EXPECT_FALSE(physics.Raycast(Ray({-3, 5, 5}, Vector3::down)).has_value());
    // The surface is 5 below the start, one more than the reach of 4.
    EXPECT_FALSE(physics.Raycast(Ray({5, 5, 5}, Vector3::down), 4.0f).has_value());
    EXPECT_FALSE(physics.Raycast(Ray({5, 5, 5}, Vector3::up)).has_value());
    EXPECT_FALSE(physics.Raycast(Ray({5, 5, 5}, Vector3::down), 100.0f, 1 << 3).has_value());
    // A ray without a direction counts as a miss, not an error.
    EXPECT_FALSE(physics.Raycast(Ray({5, 5, 5}, Vector3::zero)).has_value());
    // A linecast stops at its end point: y = 1 is still above the field, while y = -1 in the next
    // check is through it.
    EXPECT_FALSE(physics.Linecast({5, 5, 5}, {5, 1, 5}).has_value());
    EXPECT_TRUE(physics.Linecast({5, 5, 5}, {5, -1, 5}).has_value());
}

TEST_F(CollisionQueries, LayerMasksChooseTheColliders) {
    Ground(1.0f, 0, 0, 4);
    Ground(-1.0f, 0, 0, 7);
    const Ray down({5, 5, 5}, Vector3::down);
    EXPECT_NEAR(physics.Raycast(down, 100.0f)->point.y, 1.0f, 1e-4f);
    // With only layer 7 asked for, the ray passes through the upper field and reaches the one at
    // -1. With both layers in the mask, the nearer field at 1 wins again.
    EXPECT_NEAR(physics.Raycast(down, 100.0f, Physics::LayerMask(7))->point.y, -1.0f, 1e-4f);
    EXPECT_NEAR(physics.Raycast(down, 100.0f, Physics::LayerMask(4, 7))->point.y, 1.0f, 1e-4f);
}

TEST_F(CollisionQueries, CollidersMoveWithTheirTransformsAndLayers) {
    Handle<GameObject> ball = runtime.CreateObject("Ball");
    auto sphere = ball->AddComponent<SphereCollider>();
    const Ray ray({0, 10, 0}, Vector3::down);
    ASSERT_TRUE(physics.Raycast(ray).has_value());
    // The sphere is left at its default size, whose radius of 0.5 the later heights build on.
    EXPECT_NEAR(physics.Raycast(ray)->point.y, 0.5f, 1e-4f);
    ball->transform.SetPosition({0, 3, 0});
    EXPECT_NEAR(physics.Raycast(ray)->point.y, 3.5f, 1e-4f);
    ball->transform.SetLocalScale({2, 2, 2});
    // Scale 2 doubles the radius to 1, so the top is at 3 + 1 = 4.
    EXPECT_NEAR(physics.Raycast(ray)->point.y, 4.0f, 1e-4f);
    ball->layer = 5;
    EXPECT_FALSE(physics.Raycast(ray, 100.0f, Physics::LayerMask(0)).has_value());
    EXPECT_TRUE(physics.Raycast(ray, 100.0f, Physics::LayerMask(5)).has_value());
    ball->SetActive(false);
    EXPECT_FALSE(physics.Raycast(ray).has_value());
    ball->SetActive(true);
    EXPECT_TRUE(physics.Raycast(ray).has_value());
    // A child follows its parent.
    Handle<GameObject> holder = runtime.CreateObject("Holder");
    // With false the ball keeps its local pose, position (0, 3, 0) and scale 2. Once the holder is
    // at -20, the top is at -20 + 3 + 1 = -16.
    ball->transform.SetParent(&holder->transform, false);
    holder->transform.SetPosition({0, -20, 0});
    EXPECT_NEAR(physics.Raycast(ray)->point.y, -16.0f, 1e-3f);
    // Every way of moving a pose is seen by the next query, a parent's local moves too.
    holder->transform.SetLocalPosition({0, -10, 0});
    EXPECT_NEAR(physics.Raycast(ray)->point.y, -6.0f, 1e-3f);
    // The ball's centre is now 3 to the side with a radius of 1, so the ray at x = 0 misses it.
    ball->transform.SetLocalPosition({3, 0, 0});
    EXPECT_FALSE(physics.Raycast(ray).has_value());
    // A quarter turn about z swings the ball's local offset from (3, 0, 0) to straight up, back
    // under the ray: -10 + 3 + 1 = -6.
    holder->transform.SetLocalEulerAngles({0, 0, 90});
    ASSERT_TRUE(physics.Raycast(ray).has_value());
    EXPECT_NEAR(physics.Raycast(ray)->point.y, -6.0f, 1e-3f);
    ball->transform.SetParent(nullptr);
    ball->transform.SetPosition({50, 0, 0});
    EXPECT_FALSE(physics.Raycast(ray).has_value());
}

// Queries bring only the moved colliders up to date: each must still see every move made
// since the last query, whoever made it, through any depth of parents, and a collider that
// moved and went away before a query must leave nothing behind.
TEST_F(CollisionQueries, EachQuerySeesTheMovesOfEveryColliderSinceTheLast) {
    // Five balls in a row along x, each on its own chain of two unwatched parents.
    std::vector<Handle<GameObject>> roots, balls;
    for (int i = 0; i < 5; ++i) {
        roots.push_back(runtime.CreateObject("Root"));
        Handle<GameObject> middle = runtime.CreateObject("Middle", &roots.back()->transform);
        balls.push_back(runtime.CreateObject("Ball", &middle->transform));
        balls.back()->AddComponent<SphereCollider>();
        // The root moves after the collider was added two levels below, so the collider has to
        // pick up the change through its parents.
        roots.back()->transform.SetPosition({10.0f * static_cast<float>(i), 0, 0});
    }
    auto topOf = [&](int i) {
        const auto hit =
            physics.Raycast(Ray({10.0f * static_cast<float>(i), 50, 0}, Vector3::down));
        // A miss becomes a height that no ball here can have, so it fails a comparison instead of
        // needing a check of its own.
        return hit ? hit->point.y : -1000.0f;
    };
    // Riders' way: move one, ask, move the next, ask.
    for (int i = 0; i < 5; ++i) {
        roots[i]->transform.SetPosition({10.0f * static_cast<float>(i), 2.0f + i, 0});
        EXPECT_NEAR(topOf(i), 2.5f + i, 1e-4f) << "ball " << i;
        // The ball moved one round earlier must still be where it was left: bringing ball i up to
        // date may not disturb ball i - 1.
        if (i > 0)
            EXPECT_NEAR(topOf(i - 1), 1.5f + i, 1e-4f) << "ball " << i - 1;
    }
    // A middle link turns and scales: the ball below it moves and grows.
    balls[2]->transform.Parent()->SetLocalScale({2, 2, 2});
    // Root 2 stands at y = 4 and the doubled scale makes the radius 1, giving 5.
    EXPECT_NEAR(topOf(2), 5.0f, 1e-4f);
    // A watched subtree taken under another parent follows that parent from then on.
    Handle<GameObject> carrier = runtime.CreateObject("Carrier");
    // Passing true keeps the world pose, so ball 3 stays at (30, 5, 0). Raising the carrier by 10
    // puts its top at 15 + 0.5.
    balls[3]->transform.Parent()->SetParent(&carrier->transform, true);
    carrier->transform.SetPosition({0, 10, 0});
    EXPECT_NEAR(topOf(3), 15.5f, 1e-4f);
    // ... and no longer its old root.
    roots[3]->transform.SetPosition({30, -40, 0});
    EXPECT_NEAR(topOf(3), 15.5f, 1e-4f);
    // Two colliders on one object: one going leaves the other moving.
    auto second = balls[4]->AddComponent<BoxCollider>();
    second->size = {0.2f, 0.2f, 0.2f};
    second->Refresh();
    // The sphere is gone after the step. If it still answered, the top would be 7.5 instead of the
    // small box's 7 + 0.1.
    runtime.Destroy(*balls[4]->GetComponent<SphereCollider>());
    runtime.Step();
    roots[4]->transform.SetPosition({40, 7, 0});
    EXPECT_NEAR(topOf(4), 7.1f, 1e-4f);
    // Moved, then gone before any query.
    roots[0]->transform.SetPosition({0, 30, 0});
    // Destroying the root takes the ball two levels below with it, while its move to y = 30 has
    // not yet been seen by a query.
    runtime.DestroyImmediate(*roots[0]);
    EXPECT_EQ(topOf(0), -1000.0f);
    EXPECT_NEAR(topOf(1), 3.5f, 1e-4f);
}

TEST_F(CollisionQueries, BoxAndMeshAnswerRays) {
    Handle<GameObject> crate = runtime.CreateObject("Crate");
    crate->transform.SetPosition({0, 0, 10});
    crate->AddComponent<BoxCollider>()->size = {2, 4, 2};
    crate->GetComponent<BoxCollider>()->Refresh();
    auto hit = physics.Raycast(Ray({0, 1, 0}, Vector3::forward));
    ASSERT_TRUE(hit.has_value());
    // The box is 2 deep and centred at z = 10, so its near face is at 9 and its normal points back
    // towards the ray.
    EXPECT_NEAR(hit->point.z, 9.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    Handle<GameObject> ramp = runtime.CreateObject("Ramp");
    auto mesh = ramp->AddComponent<MeshCollider>();
    mesh->vertices = {{-50, 0, -50}, {50, 0, -50}, {50, 10, 50}, {-50, 10, 50}};
    mesh->triangles = {0, 2, 1, 0, 3, 2};
    mesh->Refresh();
    hit = physics.Raycast(Ray({20, 30, 0}, Vector3::down));
    ASSERT_TRUE(hit.has_value());
    // The ramp climbs from 0 to 10 between z = -50 and z = 50, so halfway along it is 5 high.
    EXPECT_NEAR(hit->point.y, 5.0f, 1e-3f);
    // Bad indices make no shape (and are reported), never a crash.
    LogCapture log;
    // Four vertices allow indices 0 to 3. The refresh that meets 9 must also drop the earlier
    // valid shape, or the ray would still hit the old ramp.
    mesh->triangles = {0, 1, 9};
    mesh->Refresh();
    EXPECT_FALSE(physics.Raycast(Ray({20, 30, 0}, Vector3::down)).has_value());
    EXPECT_EQ(log.Count(LogLevel::Error, "out of range"), 1);
}

TEST_F(CollisionQueries, SphereAndCapsuleOverlaps) {
    auto a = Capsule({0, 1, 0}, 0.5f, 2.0f);
    auto b = Capsule({3, 1, 0}, 0.5f, 2.0f, 18);
    // The surface of a is 1.2 - 0.5 = 0.7 away, inside the radius of 0.75; that of b is 1.3 away.
    auto hits = physics.OverlapSphere({1.2f, 1, 0}, 0.75f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Get(), a.Get());
    // Midway between the capsules, both surfaces are exactly 1 away, so radii of 0.99 and 1.01
    // fall on either side of touching.
    EXPECT_EQ(physics.OverlapSphere({1.5f, 1, 0}, 0.99f).size(), 0u);
    EXPECT_EQ(physics.OverlapSphere({1.5f, 1, 0}, 1.01f).size(), 2u);
    EXPECT_EQ(physics.OverlapSphere({1.5f, 1, 0}, 1.01f, Physics::LayerMask(18)).size(), 1u);
    // A horizontal capsule across both.
    hits = physics.OverlapCapsule({-1, 1.5f, 0}, {4, 1.5f, 0}, 0.2f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Get(), a.Get());
    EXPECT_EQ(hits[1].Get(), b.Get());
    EXPECT_TRUE(physics.OverlapCapsule({-1, 5, 0}, {4, 5, 0}, 0.2f).empty());
}

TEST_F(CollisionQueries, TwoCapsulesAtAKnownOverlap) {
    // Two upright capsules of radius 0.5 whose axes are 0.8 apart: 0.2 deep.
    auto a = Capsule({0, 1, 0}, 0.5f, 2.0f);
    auto b = Capsule({0.8f, 1, 0}, 0.5f, 2.0f);
    Vector3 direction;
    float distance = 0.0f;
    ASSERT_TRUE(physics.ComputePenetration(*a, a->transform->Position(), a->transform->Rotation(),
                                           *b, b->transform->Position(), b->transform->Rotation(),
                                           direction, distance));
    EXPECT_NEAR(distance, 0.2f, 2e-3f);
    EXPECT_NEAR(direction.x, -1.0f, 1e-3f);  // a is pushed away from b
    EXPECT_NEAR(direction.y, 0.0f, 1e-3f);
    // The other way round, and at a pose given for a instead of its own.
    ASSERT_TRUE(physics.ComputePenetration(*b, b->transform->Position(), b->transform->Rotation(),
                                           *a, {0.3f, 1, 0}, Quaternion::identity, direction,
                                           distance));
    // With a placed at x = 0.3 the axes are 0.5 apart, and radii adding up to 1 leave a depth of
    // 0.5. The direction belongs to the first collider passed, so b is now pushed along +x.
    EXPECT_NEAR(distance, 0.5f, 2e-3f);
    EXPECT_NEAR(direction.x, 1.0f, 1e-3f);
    EXPECT_FALSE(physics.ComputePenetration(*a, {-0.3f, 1, 0}, Quaternion::identity, *b,
                                            b->transform->Position(), Quaternion::identity,
                                            direction, distance));
    // At 1.1 apart the capsules do not touch, and both outputs must be cleared rather than keep
    // the previous result.
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(direction, Vector3::zero);
}

TEST_F(CollisionQueries, PenetrationNeedsLiveColliders) {
    auto a = Capsule({0, 1, 0}, 0.5f, 2.0f);
    auto ground = Ground(1.0f, -5.0f, -5.0f);
    Vector3 direction;
    float distance = 0.0f;
    ASSERT_TRUE(physics.ComputePenetration(*a, a->transform->Position(), Quaternion::identity,
                                           *ground, ground->transform->Position(),
                                           Quaternion::identity, direction, distance));
    // A collider that is not live has no current shape: a grid given to it while disabled
    // must not leave the query reading the old one.
    ground->SetEnabled(false);
    HeightGrid grid;
    grid.width = 3;
    grid.depth = 3;
    grid.spacing = 5.0f;
    grid.heights.assign(9, 0.5f);
    ground->SetGrid(grid);
    EXPECT_FALSE(physics.ComputePenetration(*a, a->transform->Position(), Quaternion::identity,
                                            *ground, ground->transform->Position(),
                                            Quaternion::identity, direction, distance));
    EXPECT_EQ(distance, 0.0f);
    ground->SetEnabled(true);
    EXPECT_TRUE(physics.ComputePenetration(*a, a->transform->Position(), Quaternion::identity,
                                           *ground, ground->transform->Position(),
                                           Quaternion::identity, direction, distance));
    // The capsule's bottom is at y = 0 and the new surface at 0.5. This depth shows that the grid
    // set while disabled took effect on enabling.
    EXPECT_NEAR(distance, 0.5f, 5e-3f);
}

TEST_F(CollisionQueries, TriggersCanBeLeftOutOfQueries) {
    Handle<GameObject> zone = runtime.CreateObject("Zone");
    auto box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    box->Refresh();
    const Ray down({0, 10, 0}, Vector3::down);
    EXPECT_TRUE(physics.Raycast(down).has_value());
    EXPECT_FALSE(physics.Raycast(down, 100.0f, -1, QueryTriggerInteraction::Ignore).has_value());
    // The sphere lies wholly inside the box, so only the trigger setting can leave the result
    // empty; the mask of -1 lets any layer through.
    EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 1, -1, QueryTriggerInteraction::Ignore).empty());
}

TEST_F(CollisionQueries, CollidersComeFromSceneData) {
    runtime.Scenes().RegisterSceneData(
        "Colliders",
        {{"objects",
          {{{"name", "Post"},
            {"layer", 9},
            {"position", {0, 0, 5}},
            {"components",
             {{{"type", "CapsuleCollider"},
               {"fields", {{"radius", 0.25}, {"height", 3.0}, {"center", {0, 1.5, 0}}}}}}}},
           {{"name", "Field"},
            {"components",
             {{{"type", "HeightFieldCollider"},
               {"fields",
                {{"width", 2},
                 {"depth", 2},
                 {"spacing", 10.0},
                 {"heights", {1.0, 1.0, 1.0, 1.0}}}}}}}}}}},
        "test");
    ASSERT_TRUE(runtime.Scenes().LoadScene("Colliders"));
    // The post spans y = 0 to 3, so at y = 2 the ray meets its straight side, a radius of 0.25 in
    // front of z = 5.
    auto hit = physics.Raycast(Ray({0, 2, 0}, Vector3::forward), 100.0f, Physics::LayerMask(9));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.z, 4.75f, 1e-3f);
    // The field's data names no layer or position, so it is expected on layer 0 at the origin; its
    // single 10 x 10 cell has (5, 5) at its centre.
    hit = physics.Raycast(Ray({5, 9, 5}, Vector3::down), 100.0f, Physics::LayerMask(0));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
}

TEST_F(CollisionQueries, QueriesRefuseOtherThreads) {
    Ground(0.0f);
    bool refused = false;
    std::thread worker([&] {
        // The exception has to be caught inside the worker, since one that leaves a thread's
        // function ends the whole program.
        try {
            physics.Raycast(Ray({5, 5, 5}, Vector3::down));
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    // Joining first makes the worker's write to refused visible to the check.
    worker.join();
    EXPECT_TRUE(refused);
}

TEST(HeightGridData, RawSixteenBitHeightsAreCheckedAndRoundTrip) {
    HeightGrid grid;
    grid.width = 3;
    grid.depth = 2;
    grid.spacing = 2.0f;
    grid.heights = {-5.0f, 0.0f, 5.0f, 1.25f, 2.5f, 3.75f};
    const auto bytes = grid.ToRaw16(-10.0f, 10.0f);
    // Six samples of two bytes each.
    ASSERT_EQ(bytes.size(), 12u);
    auto back = HeightGrid::FromRaw16(bytes, 3, 2, 2.0f, -10.0f, 10.0f);
    ASSERT_TRUE(back.Ok()) << back.Error();
    // The range from -10 to 10 is divided into 65535 steps, so a height may come back off by at
    // most one step, about 0.0003.
    for (std::size_t i = 0; i < grid.heights.size(); ++i)
        EXPECT_NEAR(back.Value().heights[i], grid.heights[i], 20.0f / 65535.0f);
    // With a spacing of 2, the point (1, 1) is the middle of the first cell and so the mean of its
    // four corners, -0.3125.
    EXPECT_NEAR(back.Value().SampleBilinear(1.0f, 1.0f), (-5.0f + 0.0f + 1.25f + 2.5f) / 4, 1e-3f);
    EXPECT_NEAR(back.Value().SampleBilinear(-7.0f, 99.0f), 1.25f, 1e-3f);  // clamped

    // One byte short of the twelve that a 3 x 2 grid needs.
    EXPECT_FALSE(HeightGrid::FromRaw16(std::span(bytes).first(11), 3, 2, 2, -10, 10).Ok());
    EXPECT_FALSE(HeightGrid::FromRaw16(bytes, 2, 3, 2, -10, 10).Ok() &&
                 HeightGrid::FromRaw16(bytes, 1, 6, 2, -10, 10).Ok());
    EXPECT_FALSE(HeightGrid::FromRaw16(bytes, 3, 2, 0.0f, -10, 10).Ok());
    // A range whose low end lies above its high end is refused, as is the zero spacing before it.
    EXPECT_FALSE(HeightGrid::FromRaw16(bytes, 3, 2, 2.0f, 10, -10).Ok());
}

}  // namespace

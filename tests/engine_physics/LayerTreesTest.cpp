// Rays through the per-layer trees must report what the collision library's own world
// reports: the same closest point, distance, normal and object, for any mask, after objects
// moved a little, far, changed layer or left.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Physics/LayerTrees.h"

using Engine::LayerTrees;

namespace {

constexpr int RoadLayer = 9, TerrainLayer = 11, RiderLayer = 3, ConeLayer = 17;

// One world of the library and the same objects in the trees, each object on one layer.
struct Mirror {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    LayerTrees trees;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<int> layers;

    ~Mirror() {
        for (auto& object : objects)
            if (object->getBroadphaseHandle() != nullptr)
                world.removeCollisionObject(object.get());
    }
    btCollisionObject& Add(std::unique_ptr<btCollisionShape> shape, const btTransform& pose,
                           int layer) {
        shapes.push_back(std::move(shape));
        objects.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& object = *objects.back();
        object.setCollisionShape(shapes.back().get());
        object.setWorldTransform(pose);
        world.addCollisionObject(&object, 1 << layer, -1);
        trees.Insert(object, layer);
        layers.push_back(layer);
        return object;
    }
    void Move(btCollisionObject& object, const btVector3& by) {
        btTransform pose = object.getWorldTransform();
        pose.setOrigin(pose.getOrigin() + by);
        object.setWorldTransform(pose);
        world.updateSingleAabb(&object);
        trees.Update(object);
    }
    void Relayer(std::size_t index, int layer) {
        btCollisionObject& object = *objects[index];
        trees.Remove(object);
        world.removeCollisionObject(&object);
        world.addCollisionObject(&object, 1 << layer, -1);
        trees.Insert(object, layer);
        layers[index] = layer;
    }
    void Drop(std::size_t index) {
        trees.Remove(*objects[index]);
        world.removeCollisionObject(objects[index].get());
    }
};

// A road of mesh segments along z, 8 m wide, rising and banking a little, each segment its
// own object (as the road's pieces are), joined edge to edge.
void AddRoad(Mirror& mirror) {
    for (int segment = 0; segment < 12; ++segment) {
        auto mesh = std::make_unique<btTriangleMesh>();
        const float z0 = segment * 10.0f, z1 = z0 + 10.0f;
        auto height = [](float x, float z) { return 0.03f * z + 0.02f * x + std::sin(z * 0.1f); };
        const btVector3 a(-4, height(-4, z0), z0), b(4, height(4, z0), z0);
        const btVector3 c(4, height(4, z1), z1), d(-4, height(-4, z1), z1);
        mesh->addTriangle(a, c, b);
        mesh->addTriangle(a, d, c);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        mirror.meshes.push_back(std::move(mesh));
        mirror.Add(std::move(shape), btTransform::getIdentity(), RoadLayer);
    }
}

struct Hit {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    const btCollisionObject* object = nullptr;
};

struct MaskedRay : btCollisionWorld::ClosestRayResultCallback {
    MaskedRay(const btVector3& from, const btVector3& to, int mask)
        : ClosestRayResultCallback(from, to) {
        m_collisionFilterMask = mask;
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    Hit Result() const {
        return {hasHit(), m_closestHitFraction, m_hitPointWorld, m_hitNormalWorld,
                m_collisionObject};
    }
};

Hit LibraryRay(Mirror& mirror, const btVector3& from, const btVector3& to, int mask) {
    MaskedRay ray(from, to, mask);
    mirror.world.rayTest(from, to, ray);
    return ray.Result();
}

Hit TreeRay(Mirror& mirror, const btVector3& from, const btVector3& to, int mask) {
    MaskedRay ray(from, to, mask);
    mirror.trees.RayTest(from, to, mask, ray);
    return ray.Result();
}

// x, y and z: the fourth float of a library vector is not part of its value.
::testing::AssertionResult SameVector(const btVector3& a, const btVector3& b) {
    if (a.x() == b.x() && a.y() == b.y() && a.z() == b.z())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x() << ", " << b.y()
           << ", " << b.z() << ")";
}

void ExpectSame(const Hit& expected, const Hit& got, const std::string& where) {
    ASSERT_EQ(got.hit, expected.hit) << where;
    if (!expected.hit)
        return;
    // Bit for bit: the point and fraction feed the riders' heights.
    EXPECT_EQ(got.fraction, expected.fraction) << where;
    EXPECT_TRUE(SameVector(got.point, expected.point)) << where;
    EXPECT_TRUE(SameVector(got.normal, expected.normal)) << where;
    EXPECT_EQ(got.object, expected.object) << where;
}

// Riders (a capsule body, two sphere wheels) standing on the road, a draft cone behind each.
std::vector<btCollisionObject*> AddRiders(Mirror& mirror, std::mt19937& random) {
    std::uniform_real_distribution<float> across(-3.5f, 3.5f), along(2, 118);
    std::vector<btCollisionObject*> riders;
    for (int i = 0; i < 40; ++i) {
        const btVector3 at(across(random), 0, along(random));
        const float ground = 0.03f * at.z() + 0.02f * at.x() + std::sin(at.z() * 0.1f);
        riders.push_back(&mirror.Add(
            std::make_unique<btCapsuleShape>(0.3f, 1.2f),
            btTransform(btQuaternion::getIdentity(), at + btVector3(0, ground + 1.0f, 0)),
            RiderLayer));
        for (float wheel : {-0.5f, 0.5f})
            riders.push_back(&mirror.Add(
                std::make_unique<btSphereShape>(0.35f),
                btTransform(btQuaternion::getIdentity(), at + btVector3(0, ground + 0.35f, wheel)),
                RiderLayer));
        riders.push_back(&mirror.Add(
            std::make_unique<btBoxShape>(btVector3(0.5f, 0.6f, 1.5f)),
            btTransform(btQuaternion::getIdentity(), at + btVector3(0, ground + 0.8f, -2.0f)),
            ConeLayer));
    }
    return riders;
}

TEST(LayerTrees, RaysOverARoadWithRidersOnItHitWhatTheLibraryHits) {
    Mirror mirror;
    AddRoad(mirror);
    // The terrain under and around the road, a little below it.
    std::vector<float> heights(33 * 33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heights[z * 33 + x] = 2.0f * std::sin(x * 0.4f) * std::cos(z * 0.3f) - 3.0f;
    auto field =
        std::make_unique<btHeightfieldTerrainShape>(33, 33, heights.data(), -5.0f, -1.0f, 1, false);
    field->setLocalScaling(btVector3(5, 1, 5));
    mirror.Add(std::move(field), btTransform(btQuaternion::getIdentity(), btVector3(0, -3, 60)),
               TerrainLayer);
    std::mt19937 random(31);
    std::vector<btCollisionObject*> riders = AddRiders(mirror, random);

    const int road = 1 << RoadLayer, ground = road | 1 << TerrainLayer;
    const int riderMask = 1 << RiderLayer, everything = -1;
    std::uniform_real_distribution<float> x(-6, 6), z(-5, 125), unit(-1, 1);
    auto check = [&](const std::string& round) {
        // Down and up from a rider's wheel, as the riders cast; then slanted rays, rays along
        // the road, from below it, beside it.
        for (std::size_t r = 0; r < riders.size(); r += 4) {
            const btVector3 hub =
                riders[r]->getWorldTransform().getOrigin() + btVector3(0, 2.5f, 0);
            for (int mask : {road, ground, riderMask, everything}) {
                for (float reach : {-100.0f, 100.0f}) {
                    const btVector3 to = hub - btVector3(0, reach, 0);
                    ExpectSame(LibraryRay(mirror, hub, to, mask), TreeRay(mirror, hub, to, mask),
                               round + " rider " + std::to_string(r) + " mask " +
                                   std::to_string(mask) + " reach " + std::to_string(reach));
                }
            }
        }
        for (int i = 0; i < 300; ++i) {
            const btVector3 from(x(random), 6 * unit(random), z(random));
            const btVector3 to = from + btVector3(unit(random), unit(random), unit(random)) * 40;
            const int mask = std::vector<int>{road, ground, riderMask, everything, 0}[i % 5];
            ExpectSame(LibraryRay(mirror, from, to, mask), TreeRay(mirror, from, to, mask),
                       round + " ray " + std::to_string(i));
        }
    };
    check("placed");
    // The riders ride on, a step at a time (inside the leaves' slack) and then far.
    for (int step = 0; step < 30; ++step)
        for (btCollisionObject* rider : riders)
            mirror.Move(*rider, btVector3(0.01f * unit(random), 0, 0.2f));
    check("rode on");
    for (btCollisionObject* rider : riders)
        mirror.Move(*rider, btVector3(unit(random), 0, -40 + 5 * unit(random)));
    check("jumped");
    // A road piece becomes a rider's layer, one leaves; a cone moves to the road's layer.
    mirror.Relayer(3, RiderLayer);
    mirror.Drop(5);
    mirror.Relayer(mirror.objects.size() - 1, RoadLayer);
    check("relayered");
}

// The riders' trees take their boxes only when a ray asks for the riders' layers: rays that
// ask only for the road between the moves, a rider that leaves or changes layer meanwhile,
// and a slot taken again by another object must not leave a stale box behind.
TEST(LayerTrees, RaysForOtherLayersBetweenMovesLeaveNoStaleBox) {
    Mirror mirror;
    AddRoad(mirror);
    std::mt19937 random(57);
    std::vector<btCollisionObject*> riders = AddRiders(mirror, random);
    const int road = 1 << RoadLayer, riderMask = 1 << RiderLayer, coneMask = 1 << ConeLayer;
    std::uniform_real_distribution<float> unit(-1, 1);
    auto check = [&](const std::string& round) {
        for (std::size_t r = 0; r < riders.size(); r += 3) {
            const btVector3 from =
                riders[r]->getWorldTransform().getOrigin() + btVector3(3, 0.2f, 0);
            const btVector3 to = from - btVector3(6, 0, 0);
            for (int mask : {riderMask, coneMask, riderMask | road, -1})
                ExpectSame(LibraryRay(mirror, from, to, mask), TreeRay(mirror, from, to, mask),
                           round + " rider " + std::to_string(r) + " mask " + std::to_string(mask));
        }
    };
    for (int step = 0; step < 40; ++step) {
        for (btCollisionObject* rider : riders) {
            mirror.Move(*rider, btVector3(0.05f * unit(random), 0, 0.25f));
            const btVector3 hub = rider->getWorldTransform().getOrigin() + btVector3(0, 2.5f, 0);
            ExpectSame(LibraryRay(mirror, hub, hub - btVector3(0, 100, 0), road),
                       TreeRay(mirror, hub, hub - btVector3(0, 100, 0), road),
                       "road ray in step " + std::to_string(step));
        }
        if (step % 10 == 9)
            check("step " + std::to_string(step));
    }
    // A moved rider leaves and a new one takes its slot and moves; a moved cone becomes a
    // rider. (The road's twelve pieces come first, then the riders' objects in order.)
    mirror.Move(*riders[0], btVector3(0, 0, 3));
    mirror.Drop(12);
    riders.push_back(&mirror.Add(std::make_unique<btSphereShape>(0.35f),
                                 riders[1]->getWorldTransform(), RiderLayer));
    mirror.Move(*riders.back(), btVector3(0, 0.5f, 0));
    ASSERT_EQ(mirror.objects[15].get(), riders[3]);
    mirror.Move(*riders[3], btVector3(0, 0, 3));
    mirror.Relayer(15, RiderLayer);
    check("after leaving and relayering");
}

TEST(LayerTrees, ObjectsOutsideTheLayersOrNeverAddedAreLeftAlone) {
    Mirror mirror;
    AddRoad(mirror);
    btSphereShape ball(1);
    btCollisionObject loose;
    loose.setCollisionShape(&ball);
    // Never in the world: no broadphase box, so nothing to keep.
    mirror.trees.Insert(loose, 2);
    mirror.trees.Update(loose);
    mirror.trees.Remove(loose);
    // In the world on no layer a mask can name.
    mirror.world.addCollisionObject(&loose, 0, -1);
    mirror.trees.Insert(loose, 40);
    mirror.trees.Insert(loose, -1);
    const btVector3 from(0, 30, 50), to(0, -30, 50);
    const Hit hit = TreeRay(mirror, from, to, -1);
    ASSERT_TRUE(hit.hit);
    EXPECT_NE(hit.object, &loose);
    mirror.world.removeCollisionObject(&loose);
    // Removed twice, or updated after it left: still nothing.
    mirror.Drop(0);
    mirror.trees.Remove(*mirror.objects[0]);
    mirror.trees.Update(*mirror.objects[0]);
    EXPECT_FALSE(TreeRay(mirror, btVector3(0, 30, 5), btVector3(0, -30, 5), -1).hit);
    mirror.world.addCollisionObject(mirror.objects[0].get(), 1 << RoadLayer, -1);
    mirror.trees.Insert(*mirror.objects[0], RoadLayer);
}

}  // namespace

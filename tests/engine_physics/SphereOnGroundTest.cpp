// A big sphere over the ground (a camera's clearance sphere) touches it only where a hill
// reaches into it, perhaps far from under its centre: the answer must be the library's.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <string>
#include <vector>

#include "engine/Physics/SphereOnHeightField.h"

using Engine::SphereOnHeightField;

namespace {

struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        hit = true;
        return 0;
    }
};

TEST(SphereOnHeightField, AHillAnywhereUnderABigSphereIsFound) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    constexpr int Samples = 65;
    constexpr float Cell = 4, Radius = 70;
    struct Case {
        const char* name;
        int hillX, hillZ;  // the one raised sample, from the grid's middle
        float hillHeight;
        bool touches;
    };
    // The sphere's lowest point is 5 above the flat ground; 12 cells out along a diagonal
    // (near a corner of its box) its surface is 58 above it.
    const std::vector<Case> cases = {
        {"a hill under the centre", 0, 0, 6, true},
        {"a low hill under the centre", 0, 0, 4, false},
        {"a hill at the diagonal, high enough", 12, 12, 65, true},
        {"the same at the other corner", -12, -12, 65, true},
        {"a hill at the diagonal, too low", 12, -12, 40, false},
        {"a hill along one side", 15, 0, 40, true},
        {"a tall hill outside the sphere", 17, 17, 200, false},
    };
    for (const Case& c : cases) {
        std::vector<float> heights(Samples * Samples, 0.0f);
        heights[(Samples / 2 + c.hillZ) * Samples + Samples / 2 + c.hillX] = c.hillHeight;
        btHeightfieldTerrainShape shape(Samples, Samples, heights.data(), 0.0f, 200.0f, 1, false);
        shape.setLocalScaling(btVector3(Cell, 1, Cell));
        btCollisionObject ground;
        ground.setCollisionShape(&shape);
        // The shape is centred on its height range, as terrain tiles are placed.
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(500, 100, 0)));
        btSphereShape sphere(Radius);
        btCollisionObject query;
        query.setCollisionShape(&sphere);
        query.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(500, Radius + 5, 0)));
        AnyContact library;
        world.contactPairTest(&query, &ground, library);
        EXPECT_EQ(library.hit, c.touches) << c.name << ": the case itself is wrong";
        EXPECT_EQ(SphereOnHeightField::Touches(query, ground, dispatcher), library.hit) << c.name;
    }
}

}  // namespace

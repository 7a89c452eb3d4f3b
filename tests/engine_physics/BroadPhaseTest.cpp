// The trigger pass's sorted broad phase and the sphere-on-ground test stand in for the
// collision library's own searches: they must find exactly what the library finds.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Physics/AxisSweep.h"
#include "engine/Physics/BulletMath.h"
#include "engine/Physics/SphereOnHeightField.h"

using Engine::AxisSweep;
using Engine::SphereOnHeightField;

namespace {

// A bare collision world without a solver. The world keeps pointers to the dispatcher, broad phase
// and configuration, so it is declared last and destroyed before them.
struct Library {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

// Gathers what the tree reports for one query. In a collision world the proxy's client object is
// the btCollisionObject itself, which lets the result be compared by address.
struct Collect : btBroadphaseAabbCallback {
    std::set<const btCollisionObject*> met;
    bool process(const btBroadphaseProxy* proxy) override {
        met.insert(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

TEST(AxisSweep, MeetsWhatTheBroadphaseTreeMeets) {
    Library library;
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> along(-60.0f, 60.0f), across(-4.0f, 4.0f);
    std::uniform_real_distribution<float> size(0.1f, 3.5f), turn(0.0f, 6.2831853f);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Objects turn only about y and stand at height 0, spread much further along z than across x,
    // like things on a road.
    auto place = [&](btCollisionObject& object) {
        object.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), turn(random)),
                                             btVector3(across(random), 0, along(random))));
    };
    // A field of small shapes along a road (z), and a few long ones: ground, a wall.
    for (int i = 0; i < 300; ++i) {
        // Every fiftieth shape is long, six of the 300. They overlap a great span of the sorted
        // axis, so a sweep that looked only at nearby starting points would miss them.
        const bool isLong = i % 50 == 0;
        const btVector3 half =
            isLong ? btVector3(40, 1, 200) : btVector3(size(random), 1, size(random));
        shapes.push_back(std::make_unique<btBoxShape>(half));
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(shapes.back().get());
        place(*objects.back());
        library.world.addCollisionObject(objects.back().get());
    }
    // Moves leave the tree's boxes fattened around where the objects are now.
    for (int move = 0; move < 3; ++move) {
        // Each move shifts an object by at most 0.2 in x and z. updateSingleAabb passes the new
        // pose on to the tree; setting the transform alone would leave the tree's box where it
        // was.
        for (auto& object : objects) {
            btTransform pose = object->getWorldTransform();
            pose.setOrigin(pose.getOrigin() + btVector3(across(random), 0, across(random)) * 0.05f);
            object->setWorldTransform(pose);
            library.world.updateSingleAabb(object.get());
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Filled after the moves, so the sweep and the tree are asked about the same final state.
        // Sort comes after the last Add and before the first query.
        AxisSweep sweep;
        for (auto& object : objects)
            sweep.Add(*object);
        // The choice of axis may affect speed but not the answer, so x, y and z must all give the
        // same set. On y nearly everything overlaps, which makes sorting there the least
        // selective.
        sweep.Sort(axis);
        for (int query = 0; query < 200; ++query) {
            // Queries range over the same stretch of road as the objects and twice as far across,
            // so some meet few objects.
            const btVector3 centre(across(random) * 2, across(random) * 0.3f, along(random));
            const btVector3 half(size(random), size(random), size(random) * 2);
            Collect expected;
            library.broadphase.aabbTest(centre - half, centre + half, expected);
            std::set<const btCollisionObject*> met;
            // The same box as given to the tree. A set would silently swallow repeats, so the
            // result of insert is checked to show that the sweep reports an object only once.
            sweep.ForEachMeeting(btDbvtVolume::FromMM(centre - half, centre + half),
                                 [&](btCollisionObject& object) {
                                     EXPECT_TRUE(met.insert(&object).second) << "met twice";
                                 });
            EXPECT_EQ(met, expected.met) << "axis " << axis << " query " << query;
        }
    }
}

// A bumpy ground of 4-unit cells, placed away from the origin as terrain tiles are.
struct Ground {
    // 41 samples make 40 cells, so at 4 units each a side is 160 long.
    static constexpr int Samples = 41;
    // The height field shape reads these values in place rather than copying them, so the vector
    // must outlive the shape and not grow after it is built.
    std::vector<float> heights;
    std::unique_ptr<btHeightfieldTerrainShape> shape;
    btCollisionObject object;
    float low = 0, high = 0;

    Ground() {
        // x runs fastest, so sample (x, z) is at z * Samples + x, the layout the shape expects and
        // Near relies on.
        for (int z = 0; z < Samples; ++z) {
            for (int x = 0; x < Samples; ++x)
                heights.push_back(20.0f * std::sin(x * 0.21f) * std::cos(z * 0.13f) +
                                  3.0f * std::sin(x * 1.7f + z));
        }
        // Bullet centres a height field between its lowest and highest values. Placing the object
        // at (low + high) / 2 cancels that, so the stored heights are also world heights.
        low = *std::min_element(heights.begin(), heights.end());
        high = *std::max_element(heights.begin(), heights.end());
        shape = std::make_unique<btHeightfieldTerrainShape>(Samples, Samples, heights.data(), low,
                                                            high, 1, false);
        shape->setLocalScaling(btVector3(4, 1, 4));
        object.setCollisionShape(shape.get());
        // The shape's origin is at its middle, 80 units from each side, so the first sample is at
        // x = 1000, z = -500 and the last at 1160, -340.
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                             btVector3(1000 + 80, (low + high) / 2, -500 + 80)));
    }
    // The height of the sample nearest a world (x, z).
    float Near(float x, float z) const {
        // World x is turned into a sample index: 1010 gives 2.5, which rounds to 3, the sample at
        // 1012. Points beyond the edge are clamped to the border sample.
        const int i = std::clamp(static_cast<int>(std::lround((x - 1000) / 4)), 0, Samples - 1);
        const int j = std::clamp(static_cast<int>(std::lround((z + 500) / 4)), 0, Samples - 1);
        return heights[static_cast<std::size_t>(j * Samples + i)];
    }
};

TEST(SphereOnHeightField, AgreesWithTheLibraryAboutSpheresNearTheGround) {
    Library library;
    Ground ground;
    // Records whether the library reports at least one contact; where it is and how deep doesn't
    // matter here.
    struct Any : btCollisionWorld::ContactResultCallback {
        bool hit = false;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            hit = true;
            return 0;
        }
    };
    std::mt19937 random(77);
    // Reaches 10 units past the ground on every side, so spheres hanging over or beyond the edge
    // are tried too.
    std::uniform_real_distribution<float> x(990, 1170), z(-510, -330), unit(0, 1);
    int touching = 0, clear = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // Small spheres to ones the size of a hill, from well inside the ground to a few
        // units above where the library stops reporting them.
        const float radius = trial % 4 == 0 ? 100.0f : 0.3f + 40.0f * unit(random) * unit(random);
        btSphereShape sphere(radius);
        btCollisionObject query;
        query.setCollisionShape(&sphere);
        const float cx = x(random), cz = z(random);
        // Height of the centre above the nearest sample, kept close to where contact begins. The
        // band widens with the radius, as a larger sphere can meet higher ground further off:
        // radius 1 gives about 0.18 to 3.05, and radius 100 gives 97.2 to 107.
        const float above = radius + (unit(random) * 1.4f - 0.4f) * (2.0f + 0.05f * radius);
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                            btVector3(cx, ground.Near(cx, cz) + above, cz)));
        ASSERT_TRUE(SphereOnHeightField::Applies(query, ground.object));
        Any any;
        library.world.contactPairTest(&query, &ground.object, any);
        // The detector must match the library's reporting, including contacts it reports across a
        // small gap, not just true overlap.
        const bool touches = SphereOnHeightField::Touches(query, ground.object, library.dispatcher);
        EXPECT_EQ(touches, any.hit) << "trial " << trial << " radius " << radius;
        ++(any.hit ? touching : clear);
    }
    // Both answers come up often, so the boundary is where the trials are.
    EXPECT_GT(touching, 60);
    // More than 60 of the 400 trials on each side keeps the comparison from passing on one-sided
    // input.
    EXPECT_GT(clear, 60);
}

TEST(SphereOnHeightField, AppliesOnlyToASphereAgainstAHeightField) {
    Ground ground;
    btSphereShape sphere(1);
    btBoxShape box(btVector3(1, 1, 1));
    btCollisionObject ball, crate;
    ball.setCollisionShape(&sphere);
    crate.setCollisionShape(&box);
    EXPECT_TRUE(SphereOnHeightField::Applies(ball, ground.object));
    EXPECT_FALSE(SphereOnHeightField::Applies(crate, ground.object));
    // Order matters here: the sphere has to come first and the height field second, so the swapped
    // pair is refused.
    EXPECT_FALSE(SphereOnHeightField::Applies(ground.object, ball));
    EXPECT_FALSE(SphereOnHeightField::Applies(ball, crate));
}

}  // namespace

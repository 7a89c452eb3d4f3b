// A box against a sphere or a capsule is answered without the library's contact test, by its
// own detector: the answer must be the contact test's for every pair, most of all in the
// wide band where the library's iterative answer is neither clearly touching nor apart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LibraryContact.h"
#include "engine/Physics/BoxRoundContact.h"
#include "engine/Physics/BulletMath.h"
#include "engine/Physics/PrimitiveOverlap.h"

using Engine::BoxRoundContact;
using Engine::PrimitiveOverlap;

namespace {

using Library = LibraryContact;

// Keeps a shape together with the object that uses it. The object holds only a raw pointer, so the
// shape is declared first and is destroyed after it.
struct Placed {
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
    explicit Placed(std::unique_ptr<btCollisionShape> s) : shape(std::move(s)) {
        object.setCollisionShape(shape.get());
    }
};

// Builds a rotation from a random axis and an angle of up to a full turn. The axis is drawn from a
// cube, so directions towards its corners come up somewhat more often.
btQuaternion RandomRotation(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    btVector3 axis(unit(random), unit(random), unit(random));
    // An axis shorter than 0.01 is replaced before normalising, which would otherwise divide by a
    // length near zero.
    if (axis.length2() < 1e-4f)
        axis = btVector3(0, 1, 0);
    return btQuaternion(axis.normalized(), angle(random));
}

TEST(BoxRoundContact, GivesTheLibrarysAnswerForEveryPose) {
    // Shapes are described by factories, so each Placed gets a new one to own.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<btCollisionShape>()> box, round;
    };
    // The size and margin are captured by copy because the returned factory is called after this
    // lambda has returned. Bullet counts a box's margin inside its half extents, so changing the
    // margin rounds the problem differently without making the box larger.
    auto box = [](btVector3 half, btScalar margin) {
        return [=] {
            auto shape = std::make_unique<btBoxShape>(half);
            shape->setMargin(margin);
            return std::unique_ptr<btCollisionShape>(std::move(shape));
        };
    };
    auto sphere = [](btScalar radius) {
        return [=] {
            return std::unique_ptr<btCollisionShape>(std::make_unique<btSphereShape>(radius));
        };
    };
    // The mix covers box margins from none to wide, a box barely thicker than its margin, and
    // capsules along all three axes. A capsule's second number is the distance between its end
    // centres, so (0.35, 1.0) is 1.7 long overall, and the sideways one with 0 is effectively a
    // sphere.
    const std::vector<Case> cases = {
        {"draft box and rider sphere", box({0.8f, 0.8f, 3.0f}, 0.04f), sphere(1.2f)},
        {"draft box and body capsule", box({0.8f, 0.8f, 3.0f}, 0.04f),
         [] {
             return std::unique_ptr<btCollisionShape>(
                 std::make_unique<btCapsuleShapeZ>(0.35f, 1.0f));
         }},
        {"thin box and small sphere", box({0.05f, 2.0f, 1.0f}, 0.04f), sphere(0.1f)},
        {"box without margin and upright capsule", box({1.0f, 1.0f, 1.0f}, 0.0f),
         [] {
             return std::unique_ptr<btCollisionShape>(std::make_unique<btCapsuleShape>(0.5f, 2.0f));
         }},
        {"box with a wide margin and sideways capsule", box({2.0f, 0.5f, 0.5f}, 0.3f),
         [] {
             return std::unique_ptr<btCollisionShape>(
                 std::make_unique<btCapsuleShapeX>(0.2f, 0.0f));
         }},
    };
    Library library;
    // A fixed seed makes a failing trial repeatable within the same build.
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> place(-500.0f, 500.0f);
    for (const Case& c : cases) {
        Placed first(c.box()), second(c.round());
        // Far enough out on every side that the library's reach is passed.
        btVector3 minA, maxA, minB, maxB;
        first.shape->getAabb(btTransform::getIdentity(), minA, maxA);
        second.shape->getAabb(btTransform::getIdentity(), minB, maxB);
        // Half of each bounding box's diagonal, added together, plus half a unit. For the first
        // case that is about 3.2 + 2.1 + 0.5 = 5.8, so offsets reach from deep overlap to clear
        // separation.
        const btScalar out = ((maxA - minA).length() + (maxB - minB).length()) / 2 + 0.5f;
        // Tallies that show the trials met all the interesting situations; without them a run
        // where nothing touched could pass.
        int touching = 0, apart = 0, inTheBand = 0;
        for (int trial = 0; trial < 3000; ++trial) {
            // Positions go up to 500 units from the origin, where floats are coarser, so agreement
            // is tested under realistic rounding. Height varies by only 25 either way.
            const btVector3 origin(place(random), place(random) * 0.05f, place(random));
            const btQuaternion turn = RandomRotation(random);
            first.object.setWorldTransform(btTransform(turn, origin));
            // Drawn in the box's own axes and turned into the world with it below, so the spread
            // around the box is the same whatever its rotation.
            const btVector3 offset(unit(random) * out, unit(random) * out, unit(random) * out);
            // Every other pair upright and level with each other, as riders on a road.
            const btQuaternion rotation = trial % 2 == 0 ? RandomRotation(random) : turn;
            second.object.setWorldTransform(
                btTransform(rotation, origin + quatRotate(turn, offset)));
            // A pair can arrive in either order, and the library is asked in the same order as the
            // detector so that like is compared with like.
            for (const bool boxFirst : {true, false}) {
                btCollisionObject& a = boxFirst ? first.object : second.object;
                btCollisionObject& b = boxFirst ? second.object : first.object;
                // Touches is meant for pairs that Applies accepts, so this is settled first.
                ASSERT_TRUE(BoxRoundContact::Applies(a, b));
                const bool expected = library.ReportsContact(a, b);
                ASSERT_EQ(BoxRoundContact::Touches(a, b), expected)
                    << c.what << ", trial " << trial
                    << (boxFirst ? ", box first" : ", round first");
                (expected ? touching : apart) += 1;
                // Unsure is the coarse test's way of declining to answer. Those pairs are the ones
                // that most need the detector to match the library.
                if (PrimitiveOverlap::Classify(a, b) == PrimitiveOverlap::Verdict::Unsure)
                    ++inTheBand;
            }
        }
        // Both answers and the undecided band between them were met.
        EXPECT_GT(touching, 100) << c.what;
        // Both orders are counted, so each case yields 6000 results, and more than 100 of each
        // kind are wanted.
        EXPECT_GT(apart, 100) << c.what;
        EXPECT_GT(inTheBand, 100) << c.what;
    }
}

TEST(BoxRoundContact, AppliesOnlyToABoxAgainstASphereOrACapsule) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<btCollisionShape>()> first, second;
        bool applies;
    };
    auto boxShape = [] {
        return std::unique_ptr<btCollisionShape>(std::make_unique<btBoxShape>(btVector3(1, 1, 1)));
    };
    auto sphereShape = [] {
        return std::unique_ptr<btCollisionShape>(std::make_unique<btSphereShape>(1));
    };
    auto capsuleShape = [] {
        return std::unique_ptr<btCollisionShape>(std::make_unique<btCapsuleShape>(1, 1));
    };
    auto cylinderShape = [] {
        return std::unique_ptr<btCollisionShape>(
            std::make_unique<btCylinderShape>(btVector3(1, 1, 1)));
    };
    // The box may stand on either side, but exactly one side must be a box and the other a sphere
    // or capsule. Two boxes, two round shapes or a cylinder are turned down.
    const std::vector<Case> cases = {
        {"box, sphere", boxShape, sphereShape, true},
        {"capsule, box", capsuleShape, boxShape, true},
        {"box, box", boxShape, boxShape, false},
        {"sphere, capsule", sphereShape, capsuleShape, false},
        {"box, cylinder", boxShape, cylinderShape, false},
    };
    for (const Case& c : cases) {
        Placed a(c.first()), b(c.second());
        EXPECT_EQ(BoxRoundContact::Applies(a.object, b.object), c.applies) << c.what;
    }
    Placed box(boxShape());
    // An object that was never given a shape has a null one, and Applies must answer false for it
    // rather than look up its type.
    btCollisionObject bare;
    EXPECT_FALSE(BoxRoundContact::Applies(box.object, bare));
}

}  // namespace

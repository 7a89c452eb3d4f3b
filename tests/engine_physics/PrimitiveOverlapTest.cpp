// The closed-form verdict on simple shape pairs must never contradict the collision library's
// own narrow phase: a pair called apart is one the library reports no contact for, a pair
// called touching one it does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LibraryContact.h"
#include "engine/Physics/BulletMath.h"
#include "engine/Physics/PrimitiveOverlap.h"

using Engine::PrimitiveOverlap;
using Verdict = PrimitiveOverlap::Verdict;

namespace {

using Library = LibraryContact;

struct Placed {
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
    Placed(std::unique_ptr<btCollisionShape> s, const btVector3& at,
           const btQuaternion& rotation = btQuaternion::getIdentity())
        : shape(std::move(s)) {
        object.setCollisionShape(shape.get());
        object.setWorldTransform(btTransform(rotation, at));
    }
};

// A pair's verdict, when given, must be the library's answer; `settle` says it must be given.
void ExpectTheLibrarysAnswer(Library& library, Placed& first, Placed& second, bool settle,
                             const std::string& where) {
    const Verdict verdict = PrimitiveOverlap::Classify(first.object, second.object);
    if (settle)
        EXPECT_NE(verdict, Verdict::Unsure) << where;
    if (verdict != Verdict::Unsure)
        EXPECT_EQ(library.ReportsContact(first.object, second.object), verdict == Verdict::Touching)
            << where;
}

// A direction for a random pick of each coordinate in [-1, 1]; up when that is near zero.
btVector3 RandomDirection(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    btVector3 direction(unit(random), unit(random), unit(random));
    return direction.length2() < 1e-4f ? btVector3(0, 1, 0) : direction.normalized();
}

// The shapes a rider carries (draft box, sphere, body capsule) and a few others.
std::unique_ptr<btCollisionShape> MakeShape(int kind) {
    switch (kind) {
        case 0:
            return std::make_unique<btBoxShape>(btVector3(0.8f, 0.8f, 3.0f));
        case 1:
            return std::make_unique<btSphereShape>(1.2f);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(0.35f, 1.0f);
        case 3:
            return std::make_unique<btBoxShape>(btVector3(0.2f, 1.5f, 0.5f));
        case 4:
            return std::make_unique<btCapsuleShape>(0.5f, 0.0f);
        default:
            return std::make_unique<btSphereShape>(0.02f);
    }
}
constexpr int ShapeKinds = 6;

TEST(PrimitiveOverlap, NeverContradictsTheLibraryOnRandomPoses) {
    Library library;
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-4.5f, 4.5f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    int settled = 0, unsure = 0;
    for (int a = 0; a < ShapeKinds; ++a) {
        for (int b = 0; b < ShapeKinds; ++b) {
            for (int trial = 0; trial < 400; ++trial) {
                // Every other trial keeps both upright and parallel, as riders side by side.
                const bool turned = trial % 2 == 0;
                auto rotation = [&] {
                    if (!turned)
                        return btQuaternion(btVector3(0, 1, 0), 0.0f);
                    btVector3 axis(unit(random), unit(random), unit(random));
                    if (axis.length2() < 1e-4f)
                        axis = btVector3(0, 1, 0);
                    return btQuaternion(axis.normalized(), angle(random));
                };
                Placed first(MakeShape(a), btVector3(0, 0, 0), rotation());
                const btVector3 at(coordinate(random), coordinate(random) * 0.5f,
                                   coordinate(random));
                Placed second(MakeShape(b), at, rotation());
                const Verdict verdict = PrimitiveOverlap::Classify(first.object, second.object);
                const std::string where = "kinds " + std::to_string(a) + "/" + std::to_string(b) +
                                          " trial " + std::to_string(trial);
                if (verdict == Verdict::Unsure) {
                    ++unsure;
                    continue;
                }
                ++settled;
                EXPECT_EQ(library.ReportsContact(first.object, second.object),
                          verdict == Verdict::Touching)
                    << where;
            }
        }
    }
    // The verdict is only worth having when it settles most pairs.
    EXPECT_GT(settled, unsure);
}

// Spheres are settled up to rounding: pairs placed a hair either side of touching, in random
// directions and at random places, get the library's own answer whenever they are settled,
// and are settled once they are clearly more than rounding away from touching.
TEST(PrimitiveOverlap, SpherePairsAgreeWithTheLibraryToAHair) {
    Library library;
    std::mt19937 random(777);
    std::uniform_real_distribution<float> place(-300.0f, 300.0f);
    const float radii[][2] = {{1.2f, 1.2f}, {1.2f, 0.02f}, {0.5f, 3.0f}, {0.001f, 0.001f}};
    const float shares[] = {-1e-2f, -1e-3f, -1e-4f, -3e-5f, -1e-5f, 0.0f,
                            1e-5f,  3e-5f,  1e-4f,  1e-3f,  1e-2f};
    for (const auto& r : radii) {
        for (const float share : shares) {
            for (int trial = 0; trial < 300; ++trial) {
                const btVector3 direction = RandomDirection(random);
                const btVector3 from(place(random), place(random) * 0.1f, place(random));
                const float reach = r[0] + r[1];
                Placed first(std::make_unique<btSphereShape>(r[0]), from);
                Placed second(std::make_unique<btSphereShape>(r[1]),
                              from + direction * (reach * (1 + share)));
                // More than a millimetre from touching is settled.
                ExpectTheLibrarysAnswer(
                    library, first, second, reach * std::fabs(share) > 1e-3f,
                    "radii " + std::to_string(r[0]) + "/" + std::to_string(r[1]) + " share " +
                        std::to_string(share) + " trial " + std::to_string(trial));
            }
        }
    }
}

// Spheres and capsules side by side, their axes parallel, a known gap apart near the smaller
// contact threshold, the whole turned and moved at random: each settled verdict is the
// library's, and only gaps within a hair of the threshold are left to it.
TEST(PrimitiveOverlap, RoundPairsAgreeWithTheLibraryAtTheThreshold) {
    Library library;
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> place(-300.0f, 300.0f);
    // Radius and cylinder half height of each; a half height of -1 is a sphere.
    struct Round {
        float radius, half;
    };
    const std::pair<Round, Round> pairs[] = {
        {{1.2f, -1}, {0.35f, 0.5f}},   {{0.35f, 0.5f}, {1.2f, -1}},  {{0.35f, 0.5f}, {0.35f, 0.5f}},
        {{0.5f, 0.0f}, {0.35f, 0.5f}}, {{2.0f, 1.5f}, {0.1f, 3.0f}},
    };
    const float offsets[] = {-0.05f, -0.01f, -0.004f, -0.001f, 0.0f, 0.001f, 0.004f, 0.01f, 0.05f};
    auto make = [](const Round& r) -> std::unique_ptr<btCollisionShape> {
        if (r.half < 0)
            return std::make_unique<btSphereShape>(r.radius);
        return std::make_unique<btCapsuleShapeZ>(r.radius, 2 * r.half);
    };
    for (const auto& [ra, rb] : pairs) {
        auto shapeA = make(ra), shapeB = make(rb);
        const float threshold =
            std::min(shapeA->getContactBreakingThreshold(gContactBreakingThreshold),
                     shapeB->getContactBreakingThreshold(gContactBreakingThreshold));
        for (const float offset : offsets) {
            for (int trial = 0; trial < 200; ++trial) {
                const float gap = threshold + offset;
                // Side by side along x, level with each other along the parallel axes.
                const float along = unit(random) * std::max(0.0f, std::min(ra.half, rb.half));
                const float sideways = ra.radius + rb.radius + gap;
                const float turn = angle(random);
                const btVector3 local(sideways * std::cos(turn), sideways * std::sin(turn), along);
                const btQuaternion rotation(RandomDirection(random), angle(random));
                const btVector3 at(place(random), place(random) * 0.1f, place(random));
                Placed first(make(ra), at, rotation);
                Placed second(make(rb), at + quatRotate(rotation, local), rotation);
                ExpectTheLibrarysAnswer(
                    library, first, second, std::fabs(offset) > 0.003f,
                    "radii " + std::to_string(ra.radius) + "/" + std::to_string(rb.radius) +
                        " offset " + std::to_string(offset) + " trial " + std::to_string(trial));
            }
        }
    }
}

TEST(PrimitiveOverlap, SettlesClearCasesAndLeavesTheSurfaceToTheLibrary) {
    struct Case {
        const char* what;
        int first, second;
        btVector3 offset;
        Verdict expected;
    };
    const std::vector<Case> cases = {
        {"sphere deep in the draft box", 0, 1, {0, 0, 2.5f}, Verdict::Touching},
        {"capsule deep in the draft box", 0, 2, {0.3f, 0, -2}, Verdict::Touching},
        {"two spheres far apart", 1, 1, {5, 0, 0}, Verdict::Apart},
        {"boxes side by side with a wide gap", 0, 0, {2.5f, 0, 0}, Verdict::Apart},
        {"boxes overlapping end to end", 0, 0, {0, 0, 5}, Verdict::Touching},
        // The library reports a sphere up to about its radius off a box face.
        {"sphere a little off the box face", 0, 1, {2.5f, 0, 0}, Verdict::Unsure},
        {"spheres just touching", 1, 1, {2.4f, 0, 0}, Verdict::Unsure},
        // Two spheres are judged in closed form by the library too: a centimetre settles it.
        {"spheres a centimetre into each other", 1, 1, {2.39f, 0, 0}, Verdict::Touching},
        {"spheres a centimetre apart", 1, 1, {0, 2.41f, 0}, Verdict::Apart},
        // Round shapes are reported only up to the contact threshold apart: a gap of a
        // fifth of a metre settles it, though it is less than either radius.
        {"sphere and capsule a little apart", 1, 2, {1.75f, 0, 0}, Verdict::Apart},
        {"spheres a little apart", 1, 1, {2.6f, 0, 0}, Verdict::Apart},
        {"capsules side by side, a little apart", 2, 2, {0.9f, 0, 0}, Verdict::Apart},
        {"sphere and capsule just touching", 1, 2, {1.54f, 0, 0}, Verdict::Touching},
        // The capsule's contact threshold is about two centimetres.
        {"sphere and capsule at the capsule's threshold", 1, 2, {1.5697f, 0, 0}, Verdict::Unsure},
        {"capsules a centimetre apart", 2, 2, {0.71f, 0, 0}, Verdict::Touching},
        {"capsules three centimetres apart", 2, 2, {0, 0.73f, 0}, Verdict::Apart},
    };
    for (const Case& c : cases) {
        Placed a(MakeShape(c.first), btVector3(0, 0, 0));
        Placed b(MakeShape(c.second), c.offset);
        EXPECT_EQ(PrimitiveOverlap::Classify(a.object, b.object), c.expected) << c.what;
    }
}

TEST(PrimitiveOverlap, OtherShapesAndBrokenPosesAreLeftToTheLibrary) {
    Placed sphere(MakeShape(1), btVector3(0, 0, 0));
    Placed cylinder(std::make_unique<btCylinderShape>(btVector3(1, 1, 1)), btVector3(0, 0, 0));
    EXPECT_EQ(PrimitiveOverlap::Classify(sphere.object, cylinder.object), Verdict::Unsure);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Placed lost(MakeShape(0), btVector3(nan, 0, 0));
    EXPECT_EQ(PrimitiveOverlap::Classify(sphere.object, lost.object), Verdict::Unsure);
    btCollisionObject bare;
    EXPECT_EQ(PrimitiveOverlap::Classify(sphere.object, bare), Verdict::Unsure);
}

}  // namespace

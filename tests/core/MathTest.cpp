/*
 * Checks the small helpers of the core scripts: arithmetic, easing and angles, list rotation and
 * shuffling, a typed property store, transform and component extensions, and colours made from
 * text. The tests share no state, so they can run in any order. Those that need scene objects
 * build their own Engine::Runtime and hang objects under a root by passing the parent's transform
 * to CreateObject.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Core/ColorGenerator.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/PropStore.h"
#include "Scripts/Core/ShiftList.h"
#include "Scripts/Core/TransformExtensions.h"
#include "Scripts/Core/UtilityExtensions.h"
#include "Scripts/Core/Utils.h"
#include "engine/Render/Renderer.h"

using Engine::Vector3;
using Kelm::Math;

TEST(KelmMath, Coefficients) {
    EXPECT_FLOAT_EQ(Math::Rcoeff(0.25f), 0.75f);
    EXPECT_FLOAT_EQ(Math::rcoeffc(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(Math::rcoeffc(-0.5f), 1.0f);
    // The value is mirrored inside its range: 1 + 10 - 3 = 8.
    EXPECT_FLOAT_EQ(Math::ReverseNumber(3, 1, 10), 8);
    EXPECT_FLOAT_EQ(Math::Normalize(5, 0, 10), 0.5f);
    // The cut-off lies above 0.00009 and no higher than 0.0001, which already counts as non-zero.
    EXPECT_TRUE(Math::IsApproximatelyZero(0.00009f));
    EXPECT_FALSE(Math::IsApproximatelyZero(0.0001f));
    EXPECT_THROW(Math::Pow(2, 3), std::logic_error);
}

TEST(KelmMath, Easing) {
    // The ease-in coefficient is the fourth power, 0.5^4 = 0.0625; ease-out is its mirror, 1 - (1
    // - 0.5)^4 = 0.9375.
    EXPECT_FLOAT_EQ(Math::easeInQuartCoeff(0.5f), 0.0625f);
    EXPECT_FLOAT_EQ(Math::easeOutQuartCoeff(0.5f), 0.9375f);
    // The arguments are time, start, change and duration. Time 1 of 2 is half way, so the results
    // are 10 + 1.25 = 11.25 here and 10 + 18.75 = 28.75 below.
    EXPECT_FLOAT_EQ(Math::easeInQuart(1, 10, 20, 2), 10 + 20 * 0.0625f);
    EXPECT_FLOAT_EQ(Math::easeOutQuart(1, 10, 20, 2), 10 + 20 * 0.9375f);
}

TEST(KelmMath, RoundToNearestIntegers) {
    struct Case {
        int value, nearest, expected;
    };
    // The expected values match adding half a step and then cutting toward zero: 149 + 50 = 199
    // gives 100, -149 + 50 = -99 gives 0, and -150 + 50 = -100 gives -100. For 1500000000 the half
    // step makes 2500000000, which is beyond int, so the sum needs a wider type.
    for (const Case& c : std::vector<Case>{{149, 100, 100},
                                           {150, 100, 200},
                                           {-149, 100, 0},
                                           {-150, 100, -100},
                                           {-249, 100, -100},
                                           {-250, 100, -200},
                                           {1234, 10, 1230},
                                           // The half step never overflows the int range,
                                           // nor does a sum that would round past it.
                                           {0, 2000000000, 0},
                                           {1500000000, 2000000000, 2000000000},
                                           {2147483647, 100, 2147483600},
                                           {2147483647, 10, 2147483640}}) {
        EXPECT_EQ(Math::RoundToNearest(c.value, c.nearest), c.expected) << c.value;
    }
    // A step must be both positive and a multiple of 10: 5 and 15 fail the second condition, 0 and
    // -10 the first.
    for (int bad : {5, 0, -10, 15}) {
        try {
            Math::RoundToNearest(5, bad);
            ADD_FAILURE() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("Must round to a positive multiple of 10"),
                      std::string::npos);
        }
    }
}

TEST(KelmMath, RoundToNearestFloatsTakesHalvesToEven) {
    struct Case {
        float value, nearest, expected;
    };
    // A tie goes to the even number of steps, not to an even result: 1.25 / 0.5 = 2.5 steps
    // becomes 2 and gives 1, while 0.75 / 0.5 = 1.5 steps also becomes 2 and gives 1.
    for (const Case& c : std::vector<Case>{
             {2.5f, 1, 2}, {3.5f, 1, 4}, {1.25f, 0.5f, 1}, {0.75f, 0.5f, 1}, {7.4f, 0.5f, 7.5f}}) {
        EXPECT_FLOAT_EQ(Math::RoundToNearest(c.value, c.nearest), c.expected) << c.value;
    }
    EXPECT_THROW(Math::RoundToNearest(1.0f, 0.0f), std::out_of_range);
    EXPECT_THROW(Math::RoundToNearest(1.0f, -1.0f), std::out_of_range);
}

TEST(KelmMath, Angles) {
    struct Case {
        float angle, expected;
    };
    // Whole turns above 0 come out as 360, but 0 itself and whole turns below it come out as 0.
    // Other angles land between the two: 725 - 720 = 5 and -3965 + 12 * 360 = 355.
    for (const Case& c : std::vector<Case>{{-30, 330},
                                           {720, 360},
                                           {725, 5},
                                           {360, 360},
                                           {0, 0},
                                           // Far-out angles keep the same rule: a whole
                                           // number of turns above 0 comes out as 360.
                                           {3960, 360},
                                           {7200, 360},
                                           {3965, 5},
                                           {-3960, 0},
                                           {-3965, 355}}) {
        EXPECT_FLOAT_EQ(Math::NormalizeAngle(c.angle), c.expected) << c.angle;
    }
    // The angle is first read as a signed one: 350 is -10 and lies inside the range, while 200 is
    // -160 and is held at the lower end, -20.
    EXPECT_FLOAT_EQ(Math::ClampAngle(350, -20, 20), -10);
    EXPECT_FLOAT_EQ(Math::ClampAngle(200, -20, 20), -20);
    EXPECT_FLOAT_EQ(Math::ClampAngle(30, -20, 20), 20);
    // The arguments are the forward direction, the target direction and up; the result is 1 for a
    // target to the right, -1 to the left and 0 straight ahead.
    EXPECT_EQ(Math::AngleDir({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 1);
    EXPECT_EQ(Math::AngleDir({0, 0, 1}, {-1, 0, 0}, {0, 1, 0}), -1);
    EXPECT_EQ(Math::AngleDir({0, 0, 1}, {0, 0, 1}, {0, 1, 0}), 0);
    // The angle is in radians and runs from the x axis toward z. The float nearest to half of pi
    // is not exact, so x is compared with a tolerance.
    Vector3 p = Math::GetPointOnCircumference(static_cast<float>(M_PI / 2), 2);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.z, 2, 1e-6);
    // A quarter turn about y takes a point ahead of the pivot to its right.
    Vector3 r = Math::RotatePointAroundPivot({1, 0, 2}, {1, 0, 1}, {0, 90, 0});
    // Relative to the pivot the point is (0, 0, 1); the turn makes it (1, 0, 0), and adding the
    // pivot back gives (2, 0, 1).
    EXPECT_NEAR(r.x, 2, 1e-5);
    EXPECT_NEAR(r.z, 1, 1e-5);
}

TEST(KelmMath, BitsAndBytes) {
    // The low byte comes first.
    EXPECT_EQ(Math::ToUShort(0x34, 0x12), 0x1234);
    // Bits are counted from the least significant one: 0x05 is binary 101, so bit 2 is set and bit
    // 1 is clear.
    EXPECT_TRUE(Math::GetBitValue(std::uint8_t{0x05}, 2));
    EXPECT_FALSE(Math::GetBitValue(std::uint8_t{0x05}, 1));
    EXPECT_TRUE(Math::GetBitValue(std::uint16_t{0x8000}, 15));
}

TEST(KelmMath, NormalizedPower) {
    struct Sample {
        float power;
    };
    // A null pointer carries no sample type to deduce, so it is named here.
    EXPECT_EQ(Math::CalculateNormalizedPower<Sample>(nullptr), 0.0f);
    // With 29 samples there is not one full window of 30, and the result is 0, as for null.
    std::vector<Sample> few(29, Sample{200});
    EXPECT_EQ(Math::CalculateNormalizedPower(&few), 0.0f);
    std::vector<Sample> steady(30, Sample{200});
    EXPECT_FLOAT_EQ(Math::CalculateNormalizedPower(&steady), 200.0f);
    std::vector<Sample> mixed(30, Sample{100});
    mixed.insert(mixed.end(), 30, Sample{300});
    double sum = 0;
    // A 30-sample window fits 60 samples at 31 positions. At position i it holds i samples of 300
    // and 30 - i of 100, so its mean climbs from 100 to 300 and is 200 at i = 15. The result is
    // the fourth root of the average fourth power of those means.
    for (int i = 0; i <= 30; ++i) {
        double mean = (100.0 * (30 - i) + 300.0 * i) / 30.0;
        sum += std::pow(mean, 4);
    }
    EXPECT_NEAR(Math::CalculateNormalizedPower(&mixed), std::pow(sum / 31, 0.25), 0.01);
}

TEST(ShiftListTest, RotatesAndLeavesLongShiftsAlone) {
    std::vector<char> list{'a', 'b', 'c', 'd'};
    EXPECT_EQ(ShiftList::ShiftLeft(list, 1), (std::vector<char>{'b', 'c', 'd', 'a'}));
    EXPECT_EQ(ShiftList::ShiftRight(list, 1), (std::vector<char>{'d', 'a', 'b', 'c'}));
    EXPECT_EQ(ShiftList::ShiftLeft(list, 0), list);
    // A shift by the list's length or more returns the list as it was and is not taken modulo the
    // length: 9 modulo 4 is 1, which would have moved 'd' to the front.
    EXPECT_EQ(ShiftList::ShiftLeft(list, 4), list);
    EXPECT_EQ(ShiftList::ShiftRight(list, 9), list);
    EXPECT_THROW(ShiftList::ShiftLeft(list, -1), std::invalid_argument);
}

TEST(UtilsTest, ShuffleKeepsTheElements) {
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int>& same = Kelm::Utils::Shuffle(list);
    // The shuffle works in place and returns its own argument. The resulting order is random, so
    // the contents are compared after sorting.
    EXPECT_EQ(&same, &list);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> one{9};
    EXPECT_EQ(Kelm::Utils::Shuffle(one), std::vector<int>{9});
}

TEST(PropStoreTest, TypedReadsAndErrors) {
    PropStore store;
    store.Set("speed", 3.5f);
    store.Set("name", std::string("x"));
    EXPECT_EQ(store.Get<float>("speed"), 3.5f);
    try {
        store.Get<int>("missing");
        ADD_FAILURE();
    } catch (const KeyNotFoundError& e) {
        EXPECT_STREQ(e.what(), "The key 'missing' was not found in the dictionary.");
    }
    try {
        // A read must name the stored type: the float 3.5 is not converted to int but throws, and
        // the message calls int "Int32".
        store.Get<int>("speed");
        ADD_FAILURE();
    } catch (const InvalidCastError& e) {
        EXPECT_STREQ(e.what(), "The value associated with the key 'speed' is not of type Int32.");
    }
}

TEST(TransformExtensionsTest, ScaleAroundAPivotAndTreeText) {
    Engine::Runtime runtime;
    auto root = runtime.CreateObject("Root");
    auto child = runtime.CreateObject("Child", &root->transform);
    runtime.CreateObject("Leaf", &child->transform);
    runtime.CreateObject("Second", &root->transform);
    root->transform.SetPosition({4, 0, 0});
    // Seen from the pivot the root stands at (2, 0, 0); doubled that is (4, 0, 0), which puts the
    // root at (6, 0, 0).
    TransformExtensions::ScaleAround(root->transform, {2, 2, 2}, {2, 0, 0});
    EXPECT_EQ(root->transform.Position(), Vector3(6, 0, 0));
    EXPECT_EQ(root->transform.LocalScale(), Vector3(2, 2, 2));
    EXPECT_EQ(TransformExtensions::TransformTreeText(root->transform),
              "- Root\n\t- Child\n\t\t- Leaf\n\t- Second\n");
    EXPECT_EQ(TransformExtensions::FindSafe(&root->transform, "Child/Leaf")->gameObject->name,
              "Leaf");
    EXPECT_EQ(TransformExtensions::FindSafe(nullptr, "Child"), nullptr);
    EXPECT_EQ(TransformExtensions::FindSafe(&root->transform, "Nope"), nullptr);
}

namespace {
// Has no behaviour of its own; the test below only looks for where it is attached.
class Marker : public Engine::Component {
    TAVRIN_COMPONENT(Marker, Engine::Component)
};
}  // namespace

TEST(UtilityExtensionsTest, ComponentsOnlyInActiveChildren) {
    Engine::Runtime runtime;
    auto root = runtime.CreateObject("Root");
    auto self = root->AddComponent<Marker>();
    auto a = runtime.CreateObject("A", &root->transform);
    a->AddComponent<Marker>();
    auto a1 = runtime.CreateObject("A1", &a->transform);
    a1->AddComponent<Marker>();
    auto hidden = runtime.CreateObject("Hidden", &root->transform);
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    // Root's own marker is left out, and so is the one on the inactive object. Deeper levels count
    // too, with a parent listed before its child.
    auto found = UtilityExtensions::GetComponentsOnlyInChildren<Marker>(*self);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->gameObject->name, "A");
    EXPECT_EQ(found[1]->gameObject->name, "A1");
}

TEST(ColorGeneratorTest, ColourFromTheDigestOfTheText) {
    Engine::Color empty = ColorGenerator::StringToColor("");
    EXPECT_FLOAT_EQ(empty.r, 0xd4 / 255.0f);
    EXPECT_FLOAT_EQ(empty.g, 0x1d / 255.0f);
    EXPECT_FLOAT_EQ(empty.b, 0x8c / 255.0f);
    EXPECT_FLOAT_EQ(empty.a, 1.0f);
    EXPECT_EQ(ColorGenerator::StringToColor("Road 7"), ColorGenerator::StringToColor("Road 7"));
    EXPECT_NE(ColorGenerator::StringToColor("Road 7"), ColorGenerator::StringToColor("Road 8"));
}

TEST(TransformExtensionsTest, RenderBoundsCenterOfActiveRenderers) {
    Engine::Runtime runtime;
    auto root = runtime.CreateObject("Root");
    root->transform.SetPosition({5, 5, 5});
    // Without a renderer in the tree the object's own position is the answer.
    EXPECT_EQ(TransformExtensions::GetRenderBoundsCenter(*root), Vector3(5, 5, 5));
    auto a = runtime.CreateObject("A", &root->transform);
    // Positions are set in world space, so the root's (5, 5, 5) does not shift the children.
    a->transform.SetPosition({0, 0, 0});
    a->AddComponent<Engine::Renderer>();  // unit box around (0, 0, 0)
    auto b = runtime.CreateObject("B", &root->transform);
    b->transform.SetPosition({10, 0, 0});
    b->AddComponent<Engine::Renderer>();
    auto hidden = runtime.CreateObject("Hidden", &root->transform);
    hidden->transform.SetPosition({100, 0, 0});
    hidden->AddComponent<Engine::Renderer>();
    hidden->SetActive(false);
    // The two active unit boxes together span x from -0.5 to 10.5, with the centre at 5. Counting
    // the hidden one at 100 would move the centre to 50.
    Vector3 center = TransformExtensions::GetRenderBoundsCenter(*root);
    EXPECT_NEAR(center.x, 5, 1e-5);
    EXPECT_NEAR(center.y, 0, 1e-5);
}

/*
 * Checks the geometric types: boxes, rectangles, planes and rays. Most cases sit on edges, because
 * the types treat them differently: a box includes its faces and touching boxes intersect, while a
 * rectangle leaves out its maximum edge and neighbours sharing an edge do not overlap. The ray
 * tests check the returned distance as well as hit or miss, and those distances rely on the ray
 * having a unit direction.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "engine/Math/Bounds.h"
#include "engine/Math/Plane.h"
#include "engine/Math/Ray.h"
#include "engine/Math/Rect.h"

using Engine::Bounds;
using Engine::Plane;
using Engine::Ray;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using MathTest::Near;

TEST(Bounds, ConstructorTakesSize) {
    // The second argument is the full size, stored as half: size (2, 4, 6) becomes extents (1, 2,
    // 3), and min is the centre minus those.
    const Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    EXPECT_EQ(b.min(), Vector3(0, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 4, 6));
}

TEST(Bounds, EncapsulatePointsAndBounds) {
    // The box starts as a single point at the origin and only grows to take in what it is given.
    Bounds b(Vector3::zero, Vector3::zero);
    b.Encapsulate(Vector3{2, -1, 0});
    b.Encapsulate(Vector3{-1, 3, 4});
    EXPECT_EQ(b.min(), Vector3(-1, -1, 0));
    EXPECT_EQ(b.max(), Vector3(2, 3, 4));
    // A point inside changes nothing.
    const Bounds before = b;
    b.Encapsulate(Vector3{0, 0, 1});
    EXPECT_EQ(b, before);

    Bounds other;
    other.SetMinMax({5, 5, 5}, {6, 7, 8});
    b.Encapsulate(other);
    EXPECT_EQ(b.min(), Vector3(-1, -1, 0));
    EXPECT_EQ(b.max(), Vector3(6, 7, 8));
}

TEST(Bounds, IntersectsAndContains) {
    Bounds a;
    a.SetMinMax({0, 0, 0}, {2, 2, 2});
    struct Case {
        Vector3 min, max;
        bool intersects;
    };
    // Boxes are apart as soon as one axis separates them, as with y from 3 to 4 against 0 to 2.
    // Equal faces still intersect, and so does a box wholly inside the other. The loop checks both
    // directions because the answer must not depend on which box asks.
    const Case cases[] = {
        {{1, 1, 1}, {3, 3, 3}, true},       {{2, 0, 0}, {3, 2, 2}, true},  // touching faces
        {{2.01f, 0, 0}, {3, 2, 2}, false},  {{0.5f, 0.5f, 0.5f}, {1, 1, 1}, true},
        {{-5, -5, -5}, {5, 5, 5}, true},    {{0, 3, 0}, {2, 4, 2}, false},
        {{0, 0, -3}, {2, 2, -0.1f}, false},
    };
    for (const Case& c : cases) {
        Bounds b;
        b.SetMinMax(c.min, c.max);
        EXPECT_EQ(a.Intersects(b), c.intersects) << c.min.x << " " << c.min.y << " " << c.min.z;
        EXPECT_EQ(b.Intersects(a), c.intersects);
    }
    EXPECT_TRUE(a.Contains({2, 2, 2}));
    EXPECT_TRUE(a.Contains({1, 0, 1}));
    EXPECT_FALSE(a.Contains({1, 2.01f, 1}));
    // The closest point clamps each axis on its own: 5 becomes 2, 1 stays and -1 becomes 0. The
    // squared distance is then 3 * 3 + 0 + 1 * 1 = 10.
    EXPECT_EQ(a.ClosestPoint({5, 1, -1}), Vector3(2, 1, 0));
    EXPECT_FLOAT_EQ(a.SqrDistance({5, 1, -1}), 10.0f);
}

TEST(Bounds, IntersectRay) {
    Bounds a;
    a.SetMinMax({0, 0, 0}, {2, 2, 2});
    float d = -1;
    // Starting at z = -5, the ray meets the face at z = 0 after 5 units. A ray that starts inside
    // reports 0, and a box behind the origin is a miss.
    EXPECT_TRUE(a.IntersectRay(Ray({1, 1, -5}, Vector3::forward), d));
    EXPECT_FLOAT_EQ(d, 5.0f);
    EXPECT_TRUE(a.IntersectRay(Ray({1, 1, 1}, Vector3::forward), d));
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_FALSE(a.IntersectRay(Ray({1, 1, -5}, Vector3::back), d));
    EXPECT_FALSE(a.IntersectRay(Ray({3, 1, -5}, Vector3::forward), d));
}

TEST(Rect, EdgesAndContains) {
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.xMax(), 40.0f);
    EXPECT_EQ(r.yMax(), 60.0f);
    EXPECT_EQ(r.center(), Vector2(25, 40));
    EXPECT_EQ(r.size(), Vector2(30, 40));
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({40, 30}));  // maximum edge is outside
    EXPECT_FALSE(r.Contains({9.9f, 30}));
    // A negative width is allowed: the edges are 40 and 40 - 30 = 10, and xMin gives the smaller
    // one.
    const Rect flipped(40, 20, -30, 40);
    EXPECT_EQ(flipped.xMin(), 10.0f);
    EXPECT_TRUE(flipped.Contains({20, 30}));
    // MinMaxRect takes edges instead of a size, so 1 to 4 and 2 to 6 become a width of 3 and a
    // height of 4.
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

TEST(Rect, Overlaps) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // sharing an edge only
    EXPECT_FALSE(r.Overlaps(Rect(0, 11, 5, 5)));
    EXPECT_TRUE(r.Overlaps(Rect(2, 2, 1, 1)));
}

TEST(Plane, RaycastAndDistance) {
    const Plane ground(Vector3::up, Vector3{0, 2, 0});
    // The stored distance is minus the dot product of the normal and a point on the plane, here
    // -2. A point's signed distance is its own dot product plus that: 5 - 2 = 3 above and -1 - 2 =
    // -3 below.
    EXPECT_FLOAT_EQ(ground.distance, -2.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({5, 5, 5}), 3.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({5, -1, 5}), -3.0f);
    EXPECT_TRUE(Near(ground.ClosestPointOnPlane({1, 7, 3}), {1, 2, 3}));

    float enter = 0;
    // The direction has length 3, but the ray normalises it, so enter is 2 units and not 2 / 3.
    EXPECT_TRUE(ground.Raycast(Ray(Vector3::zero, {0, 3, 0}), enter));
    EXPECT_FLOAT_EQ(enter, 2.0f);
    // A false result has two forms that enter tells apart: negative when the plane lies behind the
    // ray, and 0 when the ray runs parallel to it.
    EXPECT_FALSE(ground.Raycast(Ray(Vector3::zero, Vector3::down), enter));
    EXPECT_FLOAT_EQ(enter, -2.0f);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3::zero, Vector3::forward), enter));
    EXPECT_EQ(enter, 0.0f);

    // The order of the points sets which side the normal faces: the edges (0, 0, 1) and (1, 0, 0)
    // have the cross product (0, 1, 0). Swapping the last two points would flip it.
    const Plane through({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_TRUE(Near(through.normal, Vector3::up));
}

TEST(Ray, NormalisesDirection) {
    // The length of 5 is dropped, so GetPoint(3) moves 3 units along z and not 15.
    const Ray ray({1, 0, 0}, {0, 0, 5});
    EXPECT_EQ(ray.direction, Vector3::forward);
    EXPECT_EQ(ray.GetPoint(3), Vector3(1, 0, 3));
}

/*
 * Checks spline geometry against answers that can be worked out by hand: straight lines, circles,
 * handles, duplicate points and splines with no or one point. Cases set points and shape values,
 * refresh, and then query by TF, by distance or by nearest point. TF gives each segment an equal
 * share of 0 to 1 whatever its length, while distance follows the curve, and many checks convert
 * between the two. Changes to points or settings take effect in the cached results at the next
 * refresh, which is why edits here are followed by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Spline/Spline.h"

using namespace Engine;

namespace {

constexpr float TwoPi = 6.283185307179586f;

// Replaces the points, the mode and the closed flag, then refreshes. Tension, bias, transform and
// sampling are not touched, and several tests set them before calling this and rely on them
// staying in force.
void Build(Spline& spline, const std::vector<Vector3>& points, SplineInterpolation mode,
           bool closed = false) {
    spline.ClearPoints();
    spline.SetInterpolation(mode);
    spline.SetClosed(closed);
    for (const Vector3& p : points)
        spline.AddPoint(p);
    spline.Refresh();
}

// A circle of radius r in the x-z plane through n points, starting at +x, turning towards +z.
void BuildCircle(Spline& spline, float r, int n, SplineInterpolation mode) {
    std::vector<Vector3> points;
    // The first point is not repeated at the end, because the closed flag adds the segment back to
    // it. Repeating it would create a segment of zero length.
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        points.push_back(
            {static_cast<float>(r * std::cos(a)), 0.0f, static_cast<float>(r * std::sin(a))});
    }
    Build(spline, points, mode, true);
}

// The tolerance applies to each component, not to the distance between the two points.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Six uneven points, making five segments when open and six when closed. The index and TF values
// expected below depend on that count.
const std::vector<Vector3> kWiggly = {{0, 0, 0},   {10, 2, 5},  {18, -1, 20},
                                      {30, 4, 22}, {33, 0, 40}, {50, 3, 41}};

}  // namespace

TEST(SplineGeometry, StraightLineAnswersAnalytically) {
    Spline line;
    Build(line, {{0, 0, 0}, {10, 0, 0}, {30, 0, 0}}, SplineInterpolation::Linear);
    EXPECT_FLOAT_EQ(line.Length(), 30.0f);
    EXPECT_EQ(line.SegmentCount(), 2);
    // TF is the curve parameter: each segment takes an equal share of 0..1.
    EXPECT_FLOAT_EQ(line.ControlPointTF(1), 0.5f);
    EXPECT_FLOAT_EQ(line.ControlPointDistance(1), 10.0f);
    EXPECT_NEAR(line.TFToDistance(0.25f), 5.0f, 1e-5f);
    // TF 0.75 is the middle of the second segment: 10 for the first plus half of 20 gives 20.
    EXPECT_NEAR(line.TFToDistance(0.75f), 20.0f, 1e-5f);
    EXPECT_NEAR(line.DistanceToTF(20.0f), 0.75f, 1e-6f);
    ExpectNear(line.PositionAtDistance(17.5f), {17.5f, 0, 0}, 1e-5f);
    ExpectNear(line.TangentAtDistance(3.0f), {1, 0, 0}, 1e-6f);

    struct Case {
        Vector3 query;
        float tf, distance, separation;
    };
    // For the first query, x = 15 is a quarter of the way along the second segment, so TF is 0.5 +
    // 0.25 * 0.5 = 0.625. For the last, the offset from the end is 10 along and 3 up, giving the
    // square root of 109.
    const Case cases[] = {
        {{15, 5, 0}, 0.625f, 15.0f, 5.0f},             // beside the second segment
        {{4, 0, -3}, 0.2f, 4.0f, 3.0f},                // beside the first
        {{-5, 0, 0}, 0.0f, 0.0f, 5.0f},                // before the start: clamps to it
        {{40, 3, 0}, 1.0f, 30.0f, std::sqrt(109.0f)},  // beyond the end
    };
    for (const Case& c : cases) {
        const Spline::Nearest n = line.FindNearest(c.query);
        EXPECT_NEAR(n.tf, c.tf, 1e-5f) << c.query.x;
        EXPECT_NEAR(n.distance, c.distance, 1e-4f) << c.query.x;
        EXPECT_NEAR(n.separation, c.separation, 1e-4f) << c.query.x;
        EXPECT_NEAR(line.NearestTF(c.query), c.tf, 1e-5f);
    }
}

TEST(SplineGeometry, CircleLengthRoundTripsAndNearestPoints) {
    const float r = 50.0f;
    for (SplineInterpolation mode :
         {SplineInterpolation::CatmullRom, SplineInterpolation::Bezier, SplineInterpolation::TCB}) {
        Spline circle;
        BuildCircle(circle, r, 200, mode);
        // 200 points and 10 chords per segment: the length is within 1e-4 of the true one.
        EXPECT_NEAR(circle.Length(), TwoPi * r, TwoPi * r * 1e-4f) << static_cast<int>(mode);
        // Both round trips are checked. As 37 shares no factor with the 200 segments, the samples
        // between the two ends fall inside segments rather than on control points.
        for (int k = 0; k <= 37; ++k) {
            const float tf = k / 37.0f;
            EXPECT_NEAR(circle.DistanceToTF(circle.TFToDistance(tf)), tf, 2e-6f);
            const float d = circle.Length() * k / 37.0f;
            EXPECT_NEAR(circle.TFToDistance(circle.DistanceToTF(d)), d, 1e-3f);
        }
        // Points outside and inside the circle map to the radius through them.
        for (int k = 0; k < 24; ++k) {
            // The shift of 0.3 keeps the angle away from 0, where a closed curve's start and end
            // meet and TF could come out near 0 or near 1.
            const float a = TwoPi * (k + 0.3f) / 24.0f;
            const Vector3 dir{std::cos(a), 0.0f, std::sin(a)};
            for (float offset : {7.0f, -12.0f}) {
                // The query is off the circle by the offset in the plane and by 2 in height. For
                // offset 7 the separation is the square root of 49 + 4, about 7.28.
                const Vector3 query = dir * (r + offset) + Vector3{0, 2, 0};
                const Spline::Nearest n = circle.FindNearest(query);
                ExpectNear(n.position, dir * r, 2e-3f);
                // Distance along a circle is angle times radius, with the angle counted from the
                // first point at +x.
                EXPECT_NEAR(n.distance, a * r, 0.02f);
                EXPECT_NEAR(n.tf, a / TwoPi, 1e-4f);
                EXPECT_NEAR(n.separation, std::sqrt(offset * offset + 4.0f), 2e-3f);
            }
        }
    }
}

TEST(SplineGeometry, EveryModeButBSplinePassesThroughItsControlPoints) {
    for (bool closed : {false, true}) {
        for (SplineInterpolation mode :
             {SplineInterpolation::Linear, SplineInterpolation::CatmullRom,
              SplineInterpolation::TCB, SplineInterpolation::Bezier}) {
            Spline spline;
            spline.SetTension(0.3f);
            spline.SetBias(-0.2f);
            Build(spline, kWiggly, mode, closed);
            spline.Point(2).startContinuity = 0.4f;
            spline.Refresh();
            for (int i = 0; i < spline.PointCount(); ++i) {
                // Exact equality: at a control point's own TF the curve must give back the stored
                // point without rounding. Going through distance needs a conversion to TF first,
                // so the next check allows a tolerance.
                EXPECT_EQ(spline.PositionAtTF(spline.ControlPointTF(i)), kWiggly[i])
                    << static_cast<int>(mode) << " closed " << closed << " point " << i;
                ExpectNear(spline.PositionAtDistance(spline.ControlPointDistance(i)), kWiggly[i],
                           1e-4f);
            }
        }
    }
    Spline bspline;
    Build(bspline, kWiggly, SplineInterpolation::BSpline);
    // A B-spline is only drawn towards its control points, so at this interior one it must stay
    // clearly away from the point.
    EXPECT_GT(Vector3::Distance(bspline.PositionAtTF(bspline.ControlPointTF(2)), kWiggly[2]), 0.5f);
    EXPECT_GT(bspline.Length(), 0.0f);
}

TEST(SplineGeometry, TCBValuesShapeTheCurveAndCatmullRomIsTheirZero) {
    Spline cr;
    Build(cr, kWiggly, SplineInterpolation::CatmullRom);
    Spline tcb;
    Build(tcb, kWiggly, SplineInterpolation::TCB);
    for (int k = 0; k <= 20; ++k)
        ExpectNear(tcb.PositionAtTF(k / 20.0f), cr.PositionAtTF(k / 20.0f), 1e-4f);
    // Full tension gives straight segments; the per-point end value adds to the spline's.
    tcb.SetTension(1.0f);
    tcb.Refresh();
    // At tension 1 the tangents shrink to zero and each segment follows its chord, so the length
    // is the sum of the five chord lengths.
    EXPECT_NEAR(
        tcb.Length(),
        0.0f + Vector3::Distance(kWiggly[0], kWiggly[1]) +
            Vector3::Distance(kWiggly[1], kWiggly[2]) + Vector3::Distance(kWiggly[2], kWiggly[3]) +
            Vector3::Distance(kWiggly[3], kWiggly[4]) + Vector3::Distance(kWiggly[4], kWiggly[5]),
        1e-3f);
    tcb.SetTension(0.5f);
    // The spline's 0.5 plus each point's 0.5 makes 1, which is full tension again, so the length
    // taken next serves as the straight baseline.
    for (int i = 0; i < tcb.PointCount(); ++i) {
        tcb.Point(i).startTension = 0.5f;
        tcb.Point(i).endTension = 0.5f;
    }
    tcb.Refresh();
    const float straight = tcb.Length();
    // The sum here becomes 0.5 - 1 = -0.5, so this one tangent is no longer zero and the curve has
    // to grow longer than the baseline.
    tcb.Point(1).endTension = -1.0f;  // loosens the incoming tangent at point 2 only
    tcb.Refresh();
    EXPECT_GT(tcb.Length(), straight + 0.01f);
}

TEST(SplineGeometry, AutomaticHandlesFollowTheNeighboursManualOnesStay) {
    Spline spline;
    Build(spline, {{0, 0, 0}, {10, 0, 0}, {10, 0, 20}}, SplineInterpolation::Bezier);
    // An inner point's automatic handles lie along the line from its previous to its next
    // neighbour, here from (0,0,0) to (10,0,20).
    const Vector3 d = Vector3{10, 0, 20}.Normalized();
    // Each handle is a third as long as the distance to the neighbour on its side: 10/3 towards
    // the previous point and 20/3 towards the next.
    ExpectNear(spline.HandleIn(1), -d * (10.0f / 3.0f), 1e-5f);
    ExpectNear(spline.HandleOut(1), d * (20.0f / 3.0f), 1e-5f);
    ExpectNear(spline.HandleOut(0), {10.0f / 3.0f, 0, 0}, 1e-6f);
    // An open end has only one neighbour, so its unused handle mirrors the one that points along
    // the segment.
    ExpectNear(spline.HandleIn(0), {-10.0f / 3.0f, 0, 0}, 1e-6f);
    ExpectNear(spline.HandleIn(2), {0, 0, -20.0f / 3.0f}, 1e-6f);
    // Handles are stored as offsets from their point; this call adds the point's position.
    ExpectNear(spline.HandleInPosition(1), Vector3{10, 0, 0} - d * (10.0f / 3.0f), 1e-5f);
    // Refresh writes them into the points too.
    EXPECT_EQ(spline.Point(1).handleOut, spline.HandleOut(1));

    // A handle set on an automatic point is recomputed by the next refresh.
    spline.Point(1).SetHandleIn({0, 5, 0}, true);
    EXPECT_EQ(spline.Point(1).handleOut, (Vector3{0, -5, 0}));
    spline.Refresh();
    ExpectNear(spline.HandleIn(1), -d * (10.0f / 3.0f), 1e-5f);

    // A manual point keeps its handles, and the Bezier segment uses them.
    spline.Point(1).autoHandles = false;
    spline.Point(1).SetHandleIn({-2, 0, 0});
    spline.Point(1).SetHandleOut({0, 0, 4});
    spline.Refresh();
    EXPECT_EQ(spline.HandleIn(1), (Vector3{-2, 0, 0}));
    EXPECT_EQ(spline.HandleOut(1), (Vector3{0, 0, 4}));
    // The four Bezier control points of the first segment; p2 is the end point 10 plus its in
    // handle of -2. At the middle the weights are 1, 3, 3 and 1 over 8, so x is (0 + 10 + 24 + 10)
    // / 8 = 5.5.
    const Vector3 p0{0, 0, 0}, p1 = p0 + spline.HandleOut(0), p2{8, 0, 0}, p3{10, 0, 0};
    ExpectNear(spline.PositionAtParameter(0.5), (p0 + p1 * 3.0f + p2 * 3.0f + p3) / 8.0f, 1e-5f);
}

TEST(SplineGeometry, SegmentCountsAndNeighbours) {
    struct Case {
        int points;
        bool closed;
        int segments;
    };
    // With two or more points an open spline has one segment fewer than points and a closed one
    // has as many, so a closed pair runs out and back in two. Below two points there are none,
    // closed or not.
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 1}, {5, false, 4},
                          {0, true, 0},  {1, true, 0},  {2, true, 2},  {5, true, 5}};
    for (const Case& c : cases) {
        Spline spline;
        std::vector<Vector3> points;
        for (int i = 0; i < c.points; ++i)
            points.push_back({static_cast<float>(i) * 3.0f, 0, static_cast<float>(i % 2)});
        Build(spline, points, SplineInterpolation::Bezier, c.closed);
        EXPECT_EQ(spline.SegmentCount(), c.segments) << c.points << " " << c.closed;
        // Counting the segment starts must give the segment count: the last point of an open
        // spline starts none, while on a closed one it starts the closing segment.
        int starts = 0;
        for (int i = 0; i < c.points; ++i)
            starts += spline.IsSegmentStart(i) ? 1 : 0;
        EXPECT_EQ(starts, c.segments);
    }
    Spline open;
    Build(open, kWiggly, SplineInterpolation::Bezier);
    // -1 stands for no neighbour at the ends of an open spline; the closed one below wraps round
    // instead.
    EXPECT_EQ(open.PreviousIndex(0), -1);
    EXPECT_EQ(open.NextIndex(5), -1);
    EXPECT_EQ(open.NextIndex(2), 3);
    EXPECT_FLOAT_EQ(open.ControlPointTF(5), 1.0f);
    EXPECT_FLOAT_EQ(open.ControlPointDistance(5), open.Length());
    Spline loop;
    Build(loop, kWiggly, SplineInterpolation::Bezier, true);
    EXPECT_EQ(loop.PreviousIndex(0), 5);
    EXPECT_EQ(loop.NextIndex(5), 0);
    // Six segments share the TF range, so the last point sits at 5/6 and the closing segment fills
    // the rest. Its distance is therefore less than the full length.
    EXPECT_FLOAT_EQ(loop.ControlPointTF(5), 5.0f / 6.0f);
    EXPECT_LT(loop.ControlPointDistance(5), loop.Length());
    // The closing segment returns to the first point.
    EXPECT_EQ(loop.PositionAtTF(1.0f), kWiggly[0]);
    EXPECT_THROW(loop.ControlPointTF(6), std::out_of_range);
    EXPECT_THROW(loop.Point(-1), std::out_of_range);
}

TEST(SplineGeometry, ControlPointAtTFAndDistance) {
    Spline spline;
    Build(spline, kWiggly, SplineInterpolation::CatmullRom);
    for (int i = 0; i < spline.SegmentCount(); ++i) {
        const float tf = spline.ControlPointTF(i);
        EXPECT_EQ(spline.ControlPointIndexAtTF(tf), i);
        EXPECT_EQ(spline.ControlPointIndexAtDistance(spline.ControlPointDistance(i)), i);
        if (i > 0) {
            // A control point belongs to the segment it starts, so the next smaller float already
            // falls in the segment before.
            EXPECT_EQ(spline.ControlPointIndexAtTF(std::nextafter(tf, 0.0f)), i - 1);
            EXPECT_EQ(spline.ControlPointIndexAtDistance(spline.ControlPointDistance(i) - 0.01f),
                      i - 1);
        }
    }
    // The end belongs to the last segment; outside values clamp.
    EXPECT_EQ(spline.ControlPointIndexAtTF(1.0f), 4);
    EXPECT_EQ(spline.ControlPointIndexAtTF(7.0f), 4);
    EXPECT_EQ(spline.ControlPointIndexAtTF(-1.0f), 0);
    EXPECT_EQ(spline.ControlPointIndexAtDistance(1e9f), 4);
    EXPECT_EQ(spline.ControlPointIndexAtDistance(-3.0f), 0);
}

TEST(SplineGeometry, InputsClampToTheSpline) {
    Spline spline;
    Build(spline, kWiggly, SplineInterpolation::Bezier);
    const float length = spline.Length();
    EXPECT_EQ(spline.TFToDistance(-0.5f), 0.0f);
    EXPECT_EQ(spline.TFToDistance(1.5f), length);
    EXPECT_EQ(spline.DistanceToTF(-10.0f), 0.0f);
    EXPECT_EQ(spline.DistanceToTF(length + 10.0f), 1.0f);
    EXPECT_EQ(spline.DistanceToTF(length), 1.0f);
    EXPECT_EQ(spline.PositionAtDistance(length * 3.0f), kWiggly.back());
    EXPECT_EQ(spline.PositionAtTF(-2.0f), kWiggly.front());
    // A NaN is answered with the start of the curve, so it must not reach the segment lookup as an
    // index.
    EXPECT_EQ(spline.PositionAtTF(std::nanf("")), kWiggly.front());
}

TEST(SplineGeometry, DuplicatePointsGiveNoNaNAndNoZeroLengthTrouble) {
    // Points 1 to 3 coincide, which leaves two segments of zero length between two real ones.
    const std::vector<Vector3> points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 5}};
    for (SplineInterpolation mode :
         {SplineInterpolation::Linear, SplineInterpolation::CatmullRom, SplineInterpolation::TCB,
          SplineInterpolation::Bezier, SplineInterpolation::BSpline}) {
        Spline spline;
        Build(spline, points, mode);
        SCOPED_TRACE(static_cast<int>(mode));
        ASSERT_TRUE(std::isfinite(spline.Length()));
        // With four segments, each takes 50 of the 200 steps, so many samples land inside the
        // zero-length stretch, where a direction cannot come from the curve itself.
        for (int k = 0; k <= 200; ++k) {
            const float tf = k / 200.0f;
            const Quaternion q = spline.RotationAtTF(tf);
            ASSERT_TRUE(Finite(q)) << tf;
            const Vector3 t = spline.TangentAtTF(tf);
            ASSERT_NEAR(t.Magnitude(), 1.0f, 1e-5f) << tf;
            ASSERT_TRUE(Finite(spline.RotationAtDistance(spline.Length() * tf)));
        }
        const Spline::Nearest n = spline.FindNearest({10, 1, 0});
        EXPECT_TRUE(std::isfinite(n.tf) && std::isfinite(n.distance));
        if (mode != SplineInterpolation::BSpline) {
            // The segments between the duplicates have no length; the curve does not loop.
            EXPECT_EQ(spline.ControlPointDistance(1), spline.ControlPointDistance(3));
            EXPECT_NEAR(spline.ControlPointDistance(1), 10.0f, 0.5f);
            // A distance there belongs to the last duplicate, so motion carries on past them.
            EXPECT_EQ(spline.ControlPointIndexAtDistance(spline.ControlPointDistance(2)), 3);
            EXPECT_EQ(
                spline.ControlPointIndexAtTF(spline.DistanceToTF(spline.ControlPointDistance(2))),
                3);
            // In the zero-length stretch the rotation keeps the last valid direction.
            const Vector3 before = spline.TangentAtTF(spline.ControlPointTF(1) - 1e-3f);
            const Vector3 inside =
                spline.TangentAtTF(0.5f * (spline.ControlPointTF(1) + spline.ControlPointTF(2)));
            EXPECT_GT(Vector3::Dot(before, inside), 0.99f);
        }
    }
    Spline same;
    // No segment here has a direction to carry over, so the tangent falls back to forward and a
    // query returns the one position.
    Build(same, {{3, 1, 2}, {3, 1, 2}, {3, 1, 2}}, SplineInterpolation::CatmullRom);
    EXPECT_EQ(same.Length(), 0.0f);
    EXPECT_EQ(same.PositionAtDistance(5.0f), (Vector3{3, 1, 2}));
    EXPECT_TRUE(Finite(same.RotationAtTF(0.5f)));
    EXPECT_EQ(same.TangentAtTF(0.5f), Vector3::forward);
    EXPECT_EQ(same.NearestPosition({0, 0, 0}), (Vector3{3, 1, 2}));
}

TEST(SplineGeometry, EmptyAndSinglePointSplinesAnswerSensibly) {
    Spline empty;
    empty.Refresh();
    EXPECT_EQ(empty.Length(), 0.0f);
    EXPECT_EQ(empty.SegmentCount(), 0);
    EXPECT_EQ(empty.PositionAtTF(0.5f), Vector3::zero);
    EXPECT_EQ(empty.NearestTF({1, 2, 3}), 0.0f);
    // With no points there is no valid index, so the result is -1; a caller has to check for it
    // before using it as an index.
    EXPECT_EQ(empty.ControlPointIndexAtTF(0.5f), -1);
    EXPECT_EQ(empty.DistanceToTF(3.0f), 0.0f);
    EXPECT_EQ(empty.RotationAtDistance(1.0f), Quaternion::identity);

    Spline single;
    Build(single, {{4, 5, 6}}, SplineInterpolation::Bezier);
    EXPECT_EQ(single.Length(), 0.0f);
    EXPECT_EQ(single.PositionAtTF(0.7f), (Vector3{4, 5, 6}));
    EXPECT_EQ(single.NearestPosition({0, 0, 0}), (Vector3{4, 5, 6}));
    EXPECT_EQ(single.ControlPointIndexAtTF(0.7f), 0);
    EXPECT_EQ(single.ControlPointTF(0), 0.0f);
    EXPECT_EQ(single.HandleIn(0), Vector3::zero);
    EXPECT_EQ(single.NextIndex(0), -1);

    // Before the first refresh the cache is empty whatever was added.
    Spline unrefreshed;
    unrefreshed.AddPoint({1, 0, 0});
    unrefreshed.AddPoint({2, 0, 0});
    EXPECT_EQ(unrefreshed.PointCount(), 2);
    EXPECT_EQ(unrefreshed.RefreshedPointCount(), 0);
    EXPECT_EQ(unrefreshed.Length(), 0.0f);
}

TEST(SplineGeometry, WorldTransformAppliesToTheCache) {
    Spline spline;
    // Set before the build, whose refresh applies it. Scale comes first, then the turn that takes
    // +z to +x, then the shift: (0, 0, 10) becomes 20 along x and ends at 120.
    spline.SetLocalToWorld(Matrix4x4::TRS({100, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2}));
    Build(spline, {{0, 0, 0}, {0, 0, 10}, {5, 0, 10}}, SplineInterpolation::Linear);
    // Lengths and distances are in world units: (10 + 5) * 2 = 30. Distance 10 is thus 5 local
    // units along the first segment, at x = 110.
    EXPECT_NEAR(spline.Length(), 30.0f, 1e-4f);
    ExpectNear(spline.ControlPointPosition(1), {120, 0, 0}, 1e-4f);
    EXPECT_EQ(spline.ControlPointLocalPosition(1), (Vector3{0, 0, 10}));
    ExpectNear(spline.PositionAtDistance(10.0f), {110, 0, 0}, 1e-4f);
    EXPECT_NEAR(spline.NearestDistance({110, 3, 0}), 10.0f, 1e-4f);
}

TEST(SplineGeometry, PointFactoryMakesDerivedPoints) {
    struct RoadPoint : SplinePoint {
        float width = 6.0f;
    };
    Spline spline;
    // Points added or inserted by position come from this factory. A ready-made object passed in
    // is kept as the type it already has, so the cast at index 2 gives null.
    spline.SetPointFactory([] { return std::make_shared<RoadPoint>(); });
    spline.AddPoint({0, 0, 0});
    // Inserting at 0 moves the first point up to index 1, so the order becomes -5, 0, 5.
    spline.InsertPoint(0, {-5, 0, 0});
    spline.AddPointObject(std::make_shared<SplinePoint>(Vector3{5, 0, 0}));
    ASSERT_NE(spline.PointAs<RoadPoint>(0), nullptr);
    EXPECT_EQ(spline.PointAs<RoadPoint>(0)->width, 6.0f);
    EXPECT_EQ(spline.PointAs<RoadPoint>(2), nullptr);
    EXPECT_EQ(spline.Point(0).position, (Vector3{-5, 0, 0}));
    EXPECT_EQ(spline.IndexOf(spline.Point(1)), 1);
    spline.RemovePoint(0);
    EXPECT_EQ(spline.PointCount(), 2);
    EXPECT_THROW(spline.InsertPoint(5, {}), std::out_of_range);
}

TEST(SplineGeometry, SamplingResolutionSetsTheLengthPrecision) {
    Spline circle;
    // Has to come before the circle is built, because the refresh in there does the sampling.
    circle.SetSamplesPerSegment(0);  // clamps to one chord per segment: the polygon
    EXPECT_EQ(circle.SamplesPerSegment(), 1);
    BuildCircle(circle, 10.0f, 12, SplineInterpolation::CatmullRom);
    // Twelve chords of a circle with radius 10, each 2 * 10 * sin(15 degrees), together about
    // 62.12 against 62.83 for the circle itself.
    const float polygon = 12.0f * 2.0f * 10.0f * std::sin(TwoPi / 24.0f);
    EXPECT_NEAR(circle.Length(), polygon, 1e-4f);
    circle.SetSamplesPerSegment(50);
    circle.Refresh();
    // More chords per segment follow the bulge of the curve beyond the straight sides, so the
    // measured length must rise.
    EXPECT_GT(circle.Length(), polygon);
    // Twelve points make a curve just inside the true circle.
    EXPECT_NEAR(circle.Length(), TwoPi * 10.0f, 0.1f);
    circle.SetSamplesPerSegment(5000);
    EXPECT_EQ(circle.SamplesPerSegment(), Spline::MaxSamplesPerSegment);
}

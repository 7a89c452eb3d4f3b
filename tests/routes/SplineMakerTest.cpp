#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "RoadFixture.h"

using Engine::Vector3;

namespace {
struct Roads : ::testing::Test, RoadFixture {};
}  // namespace

TEST_F(Roads, NearestControlPointPrefersTheEarlierSplineOnATie) {
    auto a = AddRoad("A", Line(0, 100, 10, 5));
    auto b = AddRoad("B", Line(0, 100, 10, -5));
    world->SetRouteSplines(World::GetRouteSplines());
    auto found = SplineMaker::GetClosestControlPoint(Vector3(50, 0, 0));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Spline(), a);
    EXPECT_EQ(found->Index(), 5);
    // Excluding the first leaves the second.
    EXPECT_EQ(SplineMaker::GetClosestControlPoint(Vector3(50, 0, 0), a.Get())->Spline(), b);
    EXPECT_EQ(SplineMaker::GetClosestControlPoints(Vector3(50, 0, 0), 6.0f, nullptr).size(), 2u);
}

TEST_F(Roads, RadiusIsExclusive) {
    AddRoad("A", Line(0, 100, 10));
    EXPECT_FALSE(SplineMaker::GetClosestControlPoint(Vector3(50, 0, 4), 4.0f, nullptr));
    EXPECT_TRUE(SplineMaker::GetClosestControlPoint(Vector3(50, 0, 4), 4.01f, nullptr));
    EXPECT_TRUE(SplineMaker::GetClosestControlPoints(Vector3(50, 0, 4), 4.0f, nullptr).empty());
}

TEST_F(Roads, NoRoadsIsAnErrorNamingTheTarget) {
    try {
        SplineMaker::GetClosestControlPoint(Vector3(1.5f, 2, -3.25f));
        ADD_FAILURE();
    } catch (const SplineMaker::NotFoundError& e) {
        EXPECT_STREQ(
            e.what(),
            "Unable to find any spline control point closest to start point (1.50, 2.00, -3.25)");
    }
    EXPECT_THROW(SplineMaker::GetClosestControlPointByList(Vector3::zero, nullptr),
                 SplineMaker::NotFoundError);
    EXPECT_FALSE(SplineMaker::GetClosestControlPoint(Vector3::zero, 100.0f, nullptr));
}

TEST_F(Roads, LeadInWalksBackAndHopsToTheNextRoad) {
    AddRoad("A", Line(0, 200, 10));
    AddRoad("B", Line(-200, -10, 10));
    world->SetRouteSplines(World::GetRouteSplines());
    std::vector<Vector3> route{{30, 0, 0}, {40, 0, 0}, {50, 0, 0}};
    Engine::LogCapture log;
    std::vector<Vector3> lead = SplineMaker::GetLeadInVectorPath(route, 100.0f);
    // Each step of the walk is logged; the first starts at A's point 3 walking backwards.
    EXPECT_EQ(
        log.Count(Engine::LogLevel::Info,
                  "Start index: $3 . Track direction: -1 . New index: $2 . Spline length: $21"),
        1);
    std::vector<float> xs;
    for (const Vector3& p : lead)
        xs.push_back(p.x);
    // The hop lands on B's candidate nearest to x = 0: the start of B's last segment (-20).
    EXPECT_EQ(xs, (std::vector<float>{-70, -60, -50, -40, -30, -20, 0, 10, 20}));
    EXPECT_TRUE(SplineMaker::GetLeadInVectorPath(route, 0.0f).empty());
}

TEST_F(Roads, LeadInTurnsBackAtTheEndOfAnotherRoad) {
    // Riding backwards along A, the walk goes forward against it, arrives near the end of the
    // long road B (TF above 0.98) and continues backwards along B from two points before.
    AddRoad("A", Line(0, 100, 10));
    AddRoad("B", Line(620, 110, -10));  // 52 points, ending at x = 110 next to A's end
    world->SetRouteSplines(World::GetRouteSplines());
    std::vector<Vector3> route{{70, 0, 0}, {60, 0, 0}};
    std::vector<Vector3> lead = SplineMaker::GetLeadInVectorPath(route, 60.0f);
    std::vector<float> xs;
    for (const Vector3& p : lead)
        xs.push_back(p.x);
    // 80, 90, 100 along A (30 units); B's candidate is its point 50 (x = 120): the walk
    // turns and takes point 48 (x = 140) first.
    EXPECT_EQ(xs, (std::vector<float>{140, 100, 90, 80}));
}

namespace {
std::vector<float> Xs(const std::vector<Vector3>& points) {
    std::vector<float> xs;
    for (const Vector3& p : points)
        xs.push_back(p.x);
    return xs;
}
}  // namespace

// A short road met at its end: the walk turns there and goes on along it, without U-turns.
TEST_F(Roads, LeadInTurnsAtTheEndOfAShortRoad) {
    AddRoad("A", Line(0, 100, 10));
    AddRoad("B", Line(200, 100, -10));  // 11 points, its last at x = 100 where A ends
    world->SetRouteSplines(World::GetRouteSplines());
    std::vector<Vector3> lead = SplineMaker::GetLeadInVectorPath({{50, 0, 0}, {40, 0, 0}}, 100.0f);
    // 60..100 along A; B's candidate is the start of its last segment (x = 110): the walk
    // turns and takes the point two before it first.
    EXPECT_EQ(Xs(lead), (std::vector<float>{150, 140, 130, 100, 90, 80, 70, 60}));
}

// No road within a few road widths of the end: the lead-in ends there instead of jumping.
TEST_F(Roads, LeadInEndsWhereNoRoadContinues) {
    AddRoad("A", Line(0, 100, 10));
    AddRoad("Far", Line(600, 1000, 10, 52));
    world->SetRouteSplines(World::GetRouteSplines());
    Engine::LogCapture log;
    std::vector<Vector3> lead = SplineMaker::GetLeadInVectorPath({{50, 0, 0}, {40, 0, 0}}, 100.0f);
    EXPECT_EQ(Xs(lead), (std::vector<float>{100, 90, 80, 70, 60}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Lead-in ends after 50 of 100"), 1);
}

TEST_F(Roads, LeadInAtADeadEndFailsAndTheRideGoesWithout) {
    AddRoad("Only", Line(0, 100, 10));
    world->SetRouteSplines(World::GetRouteSplines());
    std::vector<Vector3> route{{30, 0, 0}, {40, 0, 0}};
    EXPECT_THROW(SplineMaker::GetLeadInVectorPath(route, 100.0f), std::runtime_error);
    EXPECT_THROW(SplineMaker::GetLeadInVectorPath({{30, 0, 0}}, 100.0f), std::invalid_argument);
    Kelm::Route ride;
    ride.vectorPath = route;
    Engine::LogCapture log;
    auto spline = world->CreateSpline(ride, 100.0f, 2);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Lead in path generation exception: "), 1);
    EXPECT_EQ(spline->ControlPointCount(), 4);  // two laps of two points
    EXPECT_EQ(spline->gameObject->name, "RouteSpline");
    EXPECT_EQ(spline->gameObject->layer, 20);
    EXPECT_EQ(world->GetRemoteSpline(spline->checksum), spline);
}

TEST_F(Roads, ALapCountBeyondAnyRealRideIsRefused) {
    Kelm::Route ride;
    ride.vectorPath = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    struct Case {
        int laps;
        bool built;
    };
    const Case cases[] = {{2, true},
                          {static_cast<int>(World::MaxRoutePoints / 3) + 1, false},
                          {std::numeric_limits<int>::max(), false}};
    for (const Case& c : cases) {
        Engine::LogCapture log;
        auto spline = world->CreateSpline(ride, 0.0f, c.laps);
        EXPECT_EQ(static_cast<bool>(spline), c.built) << c.laps;
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "too many points"), c.built ? 0 : 1) << c.laps;
        if (spline)
            runtime.Destroy(*spline->gameObject);
    }
}

TEST_F(Roads, LeadInThatNeverGainsDistanceIsBounded) {
    // Roads whose points all coincide: the walk takes points forever without covering ground.
    AddRoad("P", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    AddRoad("Q", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    world->SetRouteSplines(World::GetRouteSplines());
    EXPECT_THROW(SplineMaker::GetLeadInVectorPath({{0, 0, 0}, {1, 0, 0}}, 50.0f),
                 std::runtime_error);
}

TEST_F(Roads, CreateSplineDropsALeadInPointOnTheStart) {
    AddRoad("A", Line(0, 200, 10));
    AddRoad("B", Line(-200, -10, 10));
    world->SetRouteSplines(World::GetRouteSplines());
    Kelm::Route ride;
    ride.vectorPath = {{20.05f, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    auto spline = world->CreateSpline(ride, 30.0f, 1);
    // The lead-in ends at 20, within 0.1 of the start: it is dropped.
    std::vector<Vector3> path = SplineMaker::GetVectorPath(*spline);
    ASSERT_GE(path.size(), 3u);
    EXPECT_FLOAT_EQ(path[path.size() - 3].x, 20.05f);
    EXPECT_FLOAT_EQ(path[path.size() - 4].x, 10.0f);
}

TEST_F(Roads, LinkingFillsEveryControlPointsNearestRoadPoint) {
    auto road = AddRoad("A", Line(0, 100, 10));
    world->SetRouteSplines(World::GetRouteSplines());
    auto route = SplineMaker::CollateIntoSpline({{1, 0, 1}, {19, 0, 1}, {42, 0, -1}});
    SplineMaker::UpdateSplineReferences(*route);
    ASSERT_TRUE(
        RunUntilDone([&] { return route->ControlPoint(2)->ClosestRouteSegment() != nullptr; }));
    std::vector<int> linked;
    for (const auto& cp : route->ControlPoints()) {
        ASSERT_TRUE(cp->ClosestRouteSegment());
        EXPECT_EQ(cp->ClosestRouteSegment()->Spline(), road);
        linked.push_back(cp->ClosestRouteSegment()->Index());
    }
    EXPECT_EQ(linked, (std::vector<int>{0, 1, 4}));
}

// The search that skips roads by their boxes answers as a search of every road in order.
TEST_F(Roads, NearestControlPointMatchesASearchOfEveryRoad) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    std::uniform_real_distribution<float> turn(-0.6f, 0.6f);
    std::vector<Engine::Handle<GameSpline>> all;
    for (int r = 0; r < 25; ++r) {
        std::vector<Vector3> points;
        Vector3 at{coordinate(random), 0.0f, coordinate(random)};
        float heading = coordinate(random);
        for (int i = 0; i < 12; ++i) {
            points.push_back(at);
            heading += turn(random);
            at += Vector3{std::cos(heading), 0.0f, std::sin(heading)} * 15.0f;
        }
        all.push_back(AddRoad("R" + std::to_string(r), points));
    }
    // Two roads on the same points: the tie goes to the earlier.
    all.push_back(AddRoad("Twin", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}));
    all.push_back(AddRoad("Twin2", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}));
    world->SetRouteSplines(World::GetRouteSplines());
    auto everyRoad = [&](const Vector3& target) {
        SplineMaker::ControlPointPtr best;
        float bestSq = std::numeric_limits<float>::infinity();
        for (const auto& road : all) {
            auto candidate = SplineMaker::GetClosestControlPointOnSpline(target, road.Get());
            const float sq = (candidate->ThreadSafePosition() - target).SqrMagnitude();
            if (sq < bestSq) {
                bestSq = sq;
                best = candidate;
            }
        }
        return best;
    };
    std::vector<Vector3> targets{{5, 0, 0}, {10, 0, 0}};
    for (int k = 0; k < 300; ++k)
        targets.push_back({coordinate(random), coordinate(random) * 0.05f, coordinate(random)});
    for (const Vector3& target : targets)
        ASSERT_EQ(SplineMaker::GetClosestControlPoint(target), everyRoad(target))
            << SplineMaker::VectorText(target);
    EXPECT_EQ(SplineMaker::GetClosestControlPoint(Vector3(10, 0, 0))->Spline()->gameObject->name,
              "Twin");
}

// Many control points link in a few frames, each to what a single search finds; without any
// road the linking stops at the first search with one logged error.
TEST_F(Roads, LinkingInBatchesMatchesSingleSearchesAndStopsOnAnError) {
    AddRoad("A", Line(0, 1000, 10));
    AddRoad("B", Line(1000, 2000, 10, 3));
    world->SetRouteSplines(World::GetRouteSplines());
    std::vector<Vector3> points;
    for (int i = 0; i < 1500; ++i)
        points.push_back({i * 1.33f, 0.0f, (i % 7) - 3.0f});
    auto route = SplineMaker::CollateIntoSpline(points);
    SplineMaker::UpdateSplineReferences(*route);
    ASSERT_TRUE(
        RunUntilDone([&] { return route->ControlPoint(1499)->ClosestRouteSegment() != nullptr; }));
    for (const auto& cp : route->ControlPoints())
        ASSERT_EQ(cp->ClosestRouteSegment(),
                  SplineMaker::GetClosestControlPoint(cp->ThreadSafePosition()));

    world->SetRouteSplines({});
    auto lost = SplineMaker::CollateIntoSpline({{0, 0, 0}, {5, 0, 0}});
    Engine::LogCapture log;
    SplineMaker::UpdateSplineReferences(*lost);
    const char* stopped = "Linking control points to the roads stopped";
    ASSERT_TRUE(RunUntilDone([&] { return log.Count(Engine::LogLevel::Error, stopped) > 0; }));
    for (int frame = 0; frame < 5; ++frame)
        runtime.Step();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, stopped), 1);
    EXPECT_FALSE(lost->ControlPoint(0)->ClosestRouteSegment());
}

TEST_F(Roads, ElevationHeightAndPositionsByTF) {
    auto spline = SplineMaker::CollateIntoSpline({{0, 0, 0}, {10, 5, 0}, {20, 3, 0}, {30, 8, 0}});
    EXPECT_FLOAT_EQ(SplineMaker::GetSplineElevation(*spline, 0, -1), 10.0f);
    EXPECT_FLOAT_EQ(SplineMaker::GetSplineHeight(*spline, 0, -1), 8.0f);
    EXPECT_FLOAT_EQ(SplineMaker::GetSplineElevationByTF(*spline, 0.0f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(SplineMaker::GetSplineElevationByTF(*spline, 0.3f, 1.0f), 5.0f);
    EXPECT_EQ(SplineMaker::PositionAtTF(*spline, -0.5f), Vector3(0, 0, 0));
    EXPECT_EQ(SplineMaker::PositionAtTF(*spline, 1.5f), Vector3(30, 8, 0));
    EXPECT_EQ(SplineMaker::GetPointsOnSplineBetween(*spline, 0.3f, 0.3f).size(), 0u);
    std::vector<Vector3> back = SplineMaker::GetPointsOnSplineBetween(*spline, 1.0f, 0.3f);
    ASSERT_EQ(back.size(), 3u);  // the points at TF 1, 2/3 and 1/3
    EXPECT_EQ(back[0], Vector3(30, 8, 0));
    EXPECT_GT(SplineMaker::DistanceBetweenTF(*spline, 1.0f, 0.0f), 30.0f);
    EXPECT_TRUE(SplineMaker::GetPointOnSpline(Vector3(10, 5.5f, 0), spline.Get()));
    EXPECT_FALSE(SplineMaker::GetPointOnSpline(Vector3(10, 9, 0), spline.Get()));
    EXPECT_FALSE(SplineMaker::GetPointOnSpline(Vector3::zero, nullptr));
}

TEST_F(Roads, SimplifyThinsADenseRunWithoutEmptyingIt) {
    std::vector<Vector3> dense = Line(0, 10, 1);
    auto spline = SplineMaker::CollateIntoSpline(dense);
    SplineMaker::Simplify(*spline, 2.5f);
    std::vector<float> xs;
    for (const Vector3& p : SplineMaker::GetVectorPath(*spline))
        xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 3, 6, 9}));
}

TEST_F(Roads, JointPointsOfARouteFaceAlongTheRoad) {
    // Where two paths of a route join, the joint point occurs twice.
    auto spline = SplineMaker::CollateIntoSpline(
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {30, 0, 0}});
    auto facing = [](const Engine::Quaternion& q) { return q * Vector3::forward; };
    auto expectAlongX = [](const Vector3& v) {
        EXPECT_NEAR(v.x, 1.0f, 1e-5f);
        EXPECT_NEAR(v.y, 0.0f, 1e-5f);
        EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    };
    const Engine::Spline& s = spline->GetSpline();
    for (int i = 0; i < spline->ControlPointCount(); ++i) {
        SCOPED_TRACE(i);
        expectAlongX(facing(SplineMaker::RotationAtTF(*spline, s.ControlPointTF(i))));
        expectAlongX(facing(SplineMaker::RotationAtDistance(*spline, s.ControlPointDistance(i))));
    }
    expectAlongX(facing(SplineMaker::RotationAtTF(*spline, 1.0f)));
    // The joint is a zero-length segment: distances and positions run straight through it.
    EXPECT_NEAR(SplineMaker::GetSplineLength(*spline), 30.0f, 1e-3f);
    EXPECT_NEAR(SplineMaker::PositionAtDistance(*spline, 15.0f).x, 15.0f, 1e-3f);
    EXPECT_NEAR(SplineMaker::DistanceBetweenTF(*spline, s.ControlPointTF(1), s.ControlPointTF(3)),
                10.0f, 1e-3f);
    auto joint = spline->ControlPoint(1);
    EXPECT_EQ(SplineMaker::GetSegmentInDirection(*joint, Vector3::right, 5.0f)->Index(), 2);
    EXPECT_EQ(SplineMaker::GetSegmentInDirection(*joint, Vector3::left, 5.0f)->Index(), 0);
    // A spline whose points all coincide has no direction at all.
    auto still = SplineMaker::CollateIntoSpline({{1, 2, 3}, {1, 2, 3}});
    EXPECT_EQ(SplineMaker::RotationAtTF(*still, 0.5f), Engine::Quaternion::identity);
}

TEST_F(Roads, NearestQueriesOnAStraightRouteAnswerAnalytically) {
    auto line = SplineMaker::CollateIntoSpline(Line(0, 100, 10));
    struct Case {
        Vector3 query;
        float distance;
        int controlPoint;  // the start of the segment holding the nearest point
    };
    for (const Case& c : std::vector<Case>{{{37, 0, 5}, 37, 3},
                                           {{4, 3, -2}, 4, 0},
                                           {{-20, 0, 0}, 0, 0},
                                           {{130, 0, 1}, 100, 9},
                                           {{60, 0, 0}, 60, 6}}) {
        SCOPED_TRACE(c.query.x);
        EXPECT_NEAR(SplineMaker::GetClosestDistanceOnSpline(c.query, *line), c.distance, 1e-3f);
        float tf = SplineMaker::GetClosestTFOnSpline(c.query, *line);
        EXPECT_NEAR(line->GetSpline().TFToDistance(tf), c.distance, 1e-3f);
        auto cp = SplineMaker::GetClosestControlPointOnSpline(c.query, line.Get());
        ASSERT_TRUE(cp);
        EXPECT_EQ(cp->Index(), c.controlPoint);
        EXPECT_EQ(SplineMaker::GetClosestPointOnSpline(c.query, line.Get()),
                  Vector3(10.0f * static_cast<float>(c.controlPoint), 0, 0));
    }
    // Within one world unit of the line, measured to the curve, not to a control point.
    EXPECT_TRUE(SplineMaker::GetPointOnSpline({45, 0, 0.99f}, line.Get()));
    EXPECT_FALSE(SplineMaker::GetPointOnSpline({45, 0, 1.01f}, line.Get()));
    EXPECT_FLOAT_EQ(
        SplineMaker::DistanceBetweenPoints(*line->ControlPoint(7), *line->ControlPoint(2)), 50.0f);
    // 25 along from point 2 (at 20): the segment of 45 forward, the start clamped backward.
    EXPECT_EQ(
        SplineMaker::GetSegmentInDirection(*line->ControlPoint(2), Vector3::right, 25)->Index(), 4);
    EXPECT_EQ(
        SplineMaker::GetSegmentInDirection(*line->ControlPoint(2), Vector3::left, 25)->Index(), 0);
    EXPECT_EQ(SplineMaker::GetClosestControlPointOnSpline(Vector3::zero, nullptr), nullptr);
    EXPECT_EQ(SplineMaker::GetClosestPointOnSpline(Vector3::one, nullptr), Vector3::zero);
}

TEST_F(Roads, NearestQueriesOnACircularRoadAnswerAnalytically) {
    const float radius = 50.0f;
    const int points = 120;
    const float twoPi = 6.28318531f;
    std::vector<Vector3> ring;
    for (int i = 0; i < points; ++i) {
        float a = twoPi * static_cast<float>(i) / points;
        ring.emplace_back(radius * std::cos(a), 0, radius * std::sin(a));
    }
    auto road = AddRoad("Ring", ring);
    road->GetSpline().SetClosed(true);
    road->RefreshSpline();
    world->SetRouteSplines(World::GetRouteSplines());
    EXPECT_NEAR(SplineMaker::GetSplineLength(*road), twoPi * radius, twoPi * radius * 1e-4f);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        float a = twoPi * (static_cast<float>(k) + 0.45f) / 12.0f;
        Vector3 direction(std::cos(a), 0, std::sin(a));
        for (float offset : {9.0f, -15.0f}) {
            Vector3 query = direction * (radius + offset);
            EXPECT_NEAR(SplineMaker::GetClosestDistanceOnSpline(query, *road), a * radius, 0.05f);
            EXPECT_NEAR(SplineMaker::GetClosestTFOnSpline(query, *road), a / twoPi, 2e-4f);
            // The road's control point starting the segment under the query.
            auto cp = SplineMaker::GetClosestControlPoint(query);
            EXPECT_EQ(cp->Spline(), road);
            EXPECT_EQ(cp->Index(), static_cast<int>(a / twoPi * points));
        }
    }
}

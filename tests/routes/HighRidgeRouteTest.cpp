// The High Ridge map's routes: their records agree with the roads and the game's own route
// finding and spline figures, the valley route stays flat and the summit route ends on a
// steady climb at its top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/RouteFinder.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/World.h"
#include "engine/Graph/PathSeeker.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/Json.h"

using Engine::Vector3;
using Kelm::Route;
using Kelm::WaypointType;

namespace {

Route ReadRoute(const std::string& id) {
    Route route;
    route.id = id;
    auto text = Engine::ContentIndex::Instance().ReadText("records/routes", id);
    if (!text || !Engine::Json::FromText(text.Value(), route).Ok())
        ADD_FAILURE() << "unreadable route record " << id;
    return route;
}

// The grade (rise over horizontal run) of each stretch of `step` world units along the spline
// between the two distances.
std::vector<float> Grades(const GameSpline& spline, float from, float to, float step) {
    std::vector<float> grades;
    for (float d = from; d + step <= to + 1e-3f; d += step) {
        const Vector3 a = SplineMaker::PositionAtDistance(spline, d);
        const Vector3 b = SplineMaker::PositionAtDistance(spline, d + step);
        const float run = std::hypot(b.x - a.x, b.z - a.z);
        grades.push_back(run > 0.0f ? (b.y - a.y) / run : 0.0f);
    }
    return grades;
}

class HighRidgeRoutes : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    World* world = nullptr;

    void SetUp() override {
        ASSERT_TRUE(GameBoot::Boot(runtime));
        ASSERT_TRUE(runtime.Scenes().LoadScene("HighRidge"));
        world = World::Instance();
        ASSERT_NE(world, nullptr);
        world->LoadRouteSplines();
        world->LoadJunctionOptions();
        runtime.Step();
    }

    Engine::Handle<GameSpline> Road(const std::string& name) const {
        for (const auto& road : *world->RouteSplines())
            if (road->gameObject->name == name)
                return road;
        return {};
    }

    // What route finding on the map's point graph gives through the waypoints.
    std::optional<std::vector<Vector3>> Collate(std::vector<Vector3> waypoints) {
        std::optional<RouteFinderResult> result;
        Vendor::Instance()->seeker->StartRoutine(RouteFinder::CollatePath(
            std::move(waypoints), [&](RouteFinderResult r) { result = std::move(r); }));
        runtime.RunUntil([&] { return result.has_value(); }, 200);
        if (!result || result->pathError)
            return std::nullopt;
        return result->vectorPath;
    }
};

}  // namespace

TEST_F(HighRidgeRoutes, RecordsMatchTheRoadsAndTheGamesOwnRouteFinding) {
    Kelm::Map map;
    ASSERT_TRUE(
        Engine::Json::FromText(
            Engine::ContentIndex::Instance().ReadText("records/maps", "HighRidge").Value(), map)
            .Ok());
    EXPECT_EQ(map.sceneId, "HighRidge");
    ASSERT_EQ(world->RouteSplines()->size(), 2u);
    ASSERT_EQ(world->junctionOptions.size(), 2u);
    for (const auto& option : world->junctionOptions) {
        SCOPED_TRACE(option->gameObject->name);
        ASSERT_TRUE(option->breakCp && option->joinCp && option->junctionSpline);
        EXPECT_EQ(option->spline()->gameObject->name, "ValleyRoad");
    }
    const auto valley = Road("ValleyRoad");
    const auto climb = Road("RidgeClimb");
    ASSERT_TRUE(valley && climb);

    struct Case {
        const char* id;
        WaypointType lastMark;  // the route's own mark at its end
    };
    for (const Case& c : {Case{"HighRidge-Flat", WaypointType::Marker},
                          Case{"HighRidge-Summit", WaypointType::KOM}}) {
        SCOPED_TRACE(c.id);
        const Route route = ReadRoute(c.id);
        EXPECT_EQ(route.mapId, "HighRidge");
        EXPECT_FALSE(route.circuit);
        ASSERT_GE(route.vectorPath.size(), 2u);
        // Route finding between the route's ends takes the same road points. Both routes end
        // where their road ends, whose last point route finding leaves out (it looks for the
        // start of the nearest segment), so the record carries it on.
        const auto found = Collate({route.vectorPath.front(), route.vectorPath.back()});
        ASSERT_TRUE(found);
        ASSERT_EQ(found->size() + 1, route.vectorPath.size());
        const auto& road = c.lastMark == WaypointType::KOM ? climb : valley;
        EXPECT_LT(Vector3::Distance(
                      route.vectorPath.back(),
                      road->ControlPoint(road->ControlPointCount() - 1)->ThreadSafePosition()),
                  0.01f);
        for (std::size_t i = 0; i < found->size(); ++i)
            ASSERT_LT(Vector3::Distance((*found)[i], route.vectorPath[i]), 0.01f) << i;

        auto spline = route.Spline();
        const float length = SplineMaker::GetSplineLength(*spline);
        EXPECT_NEAR(route.length, length, 1.0f);
        EXPECT_NEAR(route.elevation, SplineMaker::GetSplineElevation(*spline, 0, -1), 0.5f);
        // Each waypoint's fraction and distance name the same place on the route.
        for (const auto& waypoint : route.waypoints)
            EXPECT_NEAR(spline->GetSpline().TFToDistance(waypoint.tf), waypoint.distance, 1.0f);
        const auto sprint = route.SprintPoint();
        ASSERT_TRUE(sprint);
        EXPECT_GT(sprint->distance, 0.25f * length);
        EXPECT_LT(sprint->distance, 0.75f * length);
        // The intermediate sprint lies on the valley road.
        EXPECT_TRUE(SplineMaker::GetPointOnSpline(
            SplineMaker::PositionAtDistance(*spline, sprint->distance), valley.Get()));
        const auto last = std::find_if(route.waypoints.begin(), route.waypoints.end(),
                                       [&](const auto& w) { return w.type == c.lastMark; });
        ASSERT_NE(last, route.waypoints.end());
        EXPECT_FLOAT_EQ(last->tf, 1.0f);
    }
    EXPECT_FALSE(ReadRoute("HighRidge-Flat").KOMPoint());
}

TEST_F(HighRidgeRoutes, TheValleyRouteIsLongAndFlat) {
    const Route route = ReadRoute("HighRidge-Flat");
    auto spline = route.Spline();
    const float length = SplineMaker::GetSplineLength(*spline);
    EXPECT_NEAR(length, 5000.0f, 150.0f);
    for (float grade : Grades(*spline, 0.0f, length, 20.0f))
        ASSERT_LE(std::abs(grade), 0.01f);
    // It runs on the valley road from end to end of the stretch the riders race on.
    for (const Vector3& p : route.vectorPath)
        ASSERT_TRUE(SplineMaker::GetPointOnSpline(p, Road("ValleyRoad").Get()));
}

TEST_F(HighRidgeRoutes, TheSummitRouteLeavesTheValleyAndClimbsToTheTop) {
    const Route route = ReadRoute("HighRidge-Summit");
    auto spline = route.Spline();
    const float length = SplineMaker::GetSplineLength(*spline);
    const auto climb = Road("RidgeClimb");
    ASSERT_TRUE(climb);
    const float climbLength = SplineMaker::GetSplineLength(*climb);
    EXPECT_NEAR(climbLength, 900.0f, 50.0f);
    const float junction = length - climbLength;
    EXPECT_NEAR(junction, 3000.0f, 100.0f);

    // Flat to the junction...
    for (float grade : Grades(*spline, 0.0f, junction - 20.0f, 20.0f))
        ASSERT_LE(std::abs(grade), 0.01f);
    // ...then, past the foot of the climb and up to the crest, a steady 7-9 % every 50 units.
    const auto grades = Grades(*spline, junction + 50.0f, length - 30.0f, 50.0f);
    ASSERT_GE(grades.size(), 15u);
    for (float grade : grades) {
        EXPECT_GE(grade, 0.07f);
        EXPECT_LE(grade, 0.09f);
    }
    // The finish is the climb's end, the highest point of the route.
    const Vector3 top = climb->GetSpline().PositionAtDistance(climbLength);
    EXPECT_LT(Vector3::Distance(route.vectorPath.back(), top), 0.01f);
    for (const Vector3& p : route.vectorPath)
        ASSERT_LE(p.y, top.y);
    EXPECT_GT(top.y - route.vectorPath.front().y, 60.0f);
}

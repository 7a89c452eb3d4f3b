/*
 * Covers route and map records, junction options and the default map's data, from plain values up
 * to a loaded scene. The first tests work on records alone, with no engine running. The junction
 * tests build small roads through RoadFixture, so distances can be worked out by hand. The last
 * test boots the game, loads the real scene and compares its roads, junctions and stored records
 * with each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RoadFixture.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Routes/JunctionOption.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/Json.h"

using Engine::Vector3;
using Kelm::Map;
using Kelm::Route;
using Kelm::WaypointType;

TEST(RouteData, LengthClimbingAndDifficulty) {
    struct Case {
        float length, elevation, km, metres;
    };
    // One world unit counts as 1.5 metres: a length of 20000 gives 30 km, and a climb of 200 gives
    // 300 m. The zero case makes sure an empty route yields 0 and not an invalid number.
    for (const Case& c :
         std::vector<Case>{{20000, 200, 30, 300}, {0, 0, 0, 0}, {1000, 10, 1.5f, 15}}) {
        Route route;
        route.length = c.length;
        route.elevation = c.elevation;
        EXPECT_FLOAT_EQ(route.LengthKm(), c.km);
        EXPECT_FLOAT_EQ(route.ElevationM(), c.metres);
        // Length is weighed against 50 km and climbing against 500 m, with climbing counting one
        // and a half times; the sum is then halved. For 30 km and 300 m that is (0.6 + 1.5 x
        // 0.631) / 2, or about 0.774.
        float expected = (c.km / 50 + 1.5f * std::pow(c.metres / 500, 0.9f)) * 0.5f;
        EXPECT_NEAR(route.Difficulty(), expected, 1e-5f);
    }
    Route thirty;
    thirty.length = 20000;
    thirty.elevation = 200;
    EXPECT_NEAR(thirty.Difficulty(), (0.6f + 1.5f * std::pow(0.6f, 0.9f)) * 0.5f, 1e-5f);
}

TEST(RouteData, WaypointsAndRecordForm) {
    Route route;
    route.id = "r1";
    route.vectorPath = {{1, 2, 3}, {4.5f, 0, -1}};
    EXPECT_FALSE(route.SprintPoint());
    route.AddWaypoint(WaypointType::Marker, 0.1f, 10);
    route.AddWaypoint(WaypointType::Sprint, 0.4f, 40);
    // A second sprint further on, to show that SprintPoint returns the first one, at 0.4.
    route.AddWaypoint(WaypointType::Sprint, 0.8f, 80);
    route.AddWaypoint(WaypointType::KOM, 0.9f, 90);
    ASSERT_TRUE(route.SprintPoint());
    EXPECT_FLOAT_EQ(route.SprintPoint()->tf, 0.4f);
    EXPECT_FLOAT_EQ(route.KOMPoint()->distance, 90);
    std::string text = Engine::Json::ToText(route);
    // The id is left out of the record's text, so whoever reads a record has to set it on the
    // route separately.
    EXPECT_EQ(text.find("\"id\""), std::string::npos);
    EXPECT_NE(text.find(R"("vectorPath":[{"x":1.0,"y":2.0,"z":3.0},{"x":4.5,"y":0.0,"z":-1.0}])"),
              std::string::npos)
        << text;
    // The waypoint type is stored as its number, so renumbering the enum would change the meaning
    // of records already written.
    EXPECT_NE(text.find(R"({"tf":0.4,"distance":40.0,"type":3})"), std::string::npos) << text;
    // The clone keeps the id although the text form drops it, and it has its own path: clearing
    // that leaves the original's two points alone.
    Route clone = route.Clone();
    EXPECT_EQ(clone.id, "r1");
    EXPECT_EQ(clone.vectorPath, route.vectorPath);
    clone.vectorPath.clear();
    EXPECT_EQ(route.vectorPath.size(), 2u);
    // Readers take only x, y and z of a vector.
    Route read;
    ASSERT_TRUE(
        Engine::Json::FromText(R"({"vectorPath":[{"x":1,"y":2,"z":3,"w":9,"magnitude":4}]})", read)
            .Ok());
    EXPECT_EQ(read.vectorPath, (std::vector<Vector3>{{1, 2, 3}}));
}

TEST(RouteData, MapRouteChoice) {
    Map map;
    EXPECT_EQ(map.GetFirstRoute(), nullptr);
    EXPECT_EQ(map.GetDefaultRoute(), nullptr);
    auto longRoute = std::make_shared<Route>();
    longRoute->vectorPath.resize(10);
    auto shortRoute = std::make_shared<Route>();
    shortRoute->vectorPath.resize(3);
    map.routes.Set("long", longRoute);
    map.routes.Set("short", shortRoute);
    // The route with fewer points wins, though it was added second and its key also sorts second;
    // neither order decides the choice.
    EXPECT_EQ(map.GetFirstRoute(), shortRoute);
    EXPECT_EQ(map.GetDefaultRoute(), shortRoute);  // only player-made routes
    // A read-only route is preferred as the default even when it is the longer one. Without any,
    // the default falls back to the first route, as checked just above.
    longRoute->readOnly = true;
    EXPECT_EQ(map.GetDefaultRoute(), longRoute);
}

TEST(RouteData, UnknownMapGivesNoMap) {
    Engine::Runtime runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    Route route;
    route.mapId = "Nowhere";
    // A map id without a record gives null and an empty scene id rather than a failure, so callers
    // have to check for both.
    EXPECT_EQ(route.map(), nullptr);
    EXPECT_EQ(route.GetWorldScene().sceneId, "");
}

namespace {
// Joins the gtest base with the road fixture, giving each test a fresh runtime and World without
// booting the game or loading a scene.
struct Junctions : ::testing::Test, RoadFixture {};
}  // namespace

TEST_F(Junctions, PointSortAndDistanceAhead) {
    auto road = AddRoad("Main", Line(0, 300, 10));
    auto object = runtime.CreateObject("Option");
    object->transform.SetLocalScale({1, 1, 2});
    auto option = object->AddComponent<Kelm::JunctionOption>();
    // The point lies along the object's local z axis and grows with its scale: 2.8 units at scale
    // 1 become 5.6 at scale 2.
    EXPECT_EQ(option->Point(), Vector3(0, 0, 5.6f));
    option->breakCp = road->ControlPoint(15);  // 150 along the road
    float riderTF = road->GetSpline().DistanceToTF(120);
    // The break point is at 150 and the rider at 120, so it is 30 ahead. Riding the other way
    // flips the sign, and a negative result means the point is already behind.
    EXPECT_NEAR(option->GetDistanceFrom(riderTF, 1), 30, 1e-3);
    EXPECT_NEAR(option->GetDistanceFrom(riderTF, -1), -30, 1e-3);
    // The option is never told its road; it comes from the break control point.
    EXPECT_EQ(option->spline(), road);

    std::vector<Kelm::TurnDirection> turns{Kelm::TurnDirection::Right, Kelm::TurnDirection::Left,
                                           Kelm::TurnDirection::Forwards};
    std::vector<int> order;
    // Left sorts as 0, Forwards as 1 and Right as 2, the order of the choices from left to right.
    // The turns are fed in as Right, Left, Forwards, hence 2, 0, 1.
    for (auto turn : turns) {
        option->turnDirection = turn;
        order.push_back(option->TurnDirectionSort());
    }
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
}

// An option is drawn from its break point to its join point, and not at all while either is
// missing.
TEST_F(Junctions, EditorMarksNeedBothControlPoints) {
    auto road = AddRoad("Main", Line(0, 300, 10));
    auto other = AddRoad("Side", Line(1000, 1300, 10));
    auto option = runtime.CreateObject("Option")->AddComponent<Kelm::JunctionOption>();
    struct Case {
        int breakIndex, joinIndex;  // -1: not set
    };
    // One complete pair, then each point missing alone and both missing, so neither point can
    // stand in for the other.
    for (const Case& c : {Case{15, 3}, Case{-1, 3}, Case{15, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(std::to_string(c.breakIndex) + " " + std::to_string(c.joinIndex));
        option->breakCp = c.breakIndex < 0 ? nullptr : road->ControlPoint(c.breakIndex);
        option->joinCp = c.joinIndex < 0 ? nullptr : other->ControlPoint(c.joinIndex);
        const auto marks = option->EditorMarks();
        // An assertion rather than an expectation, since the code below reads the marks whenever
        // they are present.
        ASSERT_EQ(marks.has_value(), c.breakIndex >= 0 && c.joinIndex >= 0);
        if (!marks)
            continue;
        EXPECT_EQ(marks->breakPoint, road->ControlPoint(15)->ThreadSafePosition());
        EXPECT_EQ(marks->joinPoint, other->ControlPoint(3)->ThreadSafePosition());
    }
}

TEST(DefaultMap, SceneRoadsJunctionsAndRecordsFitTogether) {
    Engine::Runtime runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    ASSERT_TRUE(runtime.Scenes().LoadScene("RidersParadise"));
    World* world = World::Instance();
    ASSERT_NE(world, nullptr);
    // Has to exist before the loads, because the counts further down cover the messages written
    // while it is capturing.
    Engine::LogCapture log;
    world->LoadRouteSplines();
    world->LoadJunctionOptions();
    runtime.Step();  // the road splines are filed at the end of the frame
    auto roads = world->RouteSplines();
    ASSERT_EQ(roads->size(), 2u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Route splines: 2"), 1);
    for (const auto& road : *roads) {
        EXPECT_TRUE(road->gameObject->CompareTag("BaseRoute"));
        // Looking a road up by its checksum must lead back to the same spline object, not to an
        // equal copy.
        EXPECT_EQ(world->GetRemoteSpline(road->checksum), road);
        EXPECT_GT(road->ControlPoint(0)->RoadWidth, 0.0f);
        EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Added route spline " + road->gameObject->name +
                                                        " to spline store with checksum " +
                                                        road->checksum),
                  1);
    }
    // Loading the same roads again files nothing twice.
    world->LoadRouteSplines();
    runtime.Step();
    // The shorter text matches either road's message and the capture still holds the first load's
    // two, so a repeated filing would push the count above 2.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Added route spline "), 2);
    ASSERT_EQ(world->junctionOptions.size(), 2u);
    for (const auto& option : world->junctionOptions) {
        ASSERT_TRUE(option->breakCp) << option->gameObject->name;
        ASSERT_TRUE(option->joinCp) << option->gameObject->name;
        ASSERT_TRUE(option->junctionSpline) << option->gameObject->name;
        EXPECT_EQ(option->spline()->gameObject->name, "MainRoad");
    }

    const auto& content = Engine::ContentIndex::Instance();
    Map map;
    ASSERT_TRUE(
        Engine::Json::FromText(content.ReadText("records/maps", "RidersParadise").Value(), map)
            .Ok());
    EXPECT_EQ(map.sceneId, "RidersParadise");
    Route route;
    ASSERT_TRUE(Engine::Json::FromText(
                    content.ReadText("records/routes", "RidersParadise-Short").Value(), route)
                    .Ok());
    EXPECT_EQ(route.mapId, "RidersParadise");
    // The stored figures match the route's own spline.
    auto spline = route.Spline();
    // The length may differ by 2 % of the stored figure, so 20 units on a route of 1000, while the
    // climb gets a fixed half unit.
    EXPECT_NEAR(route.length, SplineMaker::GetSplineLength(*spline), route.length * 0.02f);
    EXPECT_NEAR(route.elevation, SplineMaker::GetSplineElevation(*spline, 0, -1), 0.5f);
    // Every route point lies on the main road.
    for (const Vector3& p : route.vectorPath) {
        // Relies on the main road being the first spline in the list; a scene change that reorders
        // the roads would break this check.
        EXPECT_TRUE(SplineMaker::GetPointOnSpline(p, (*roads)[0].Get()));
    }
}

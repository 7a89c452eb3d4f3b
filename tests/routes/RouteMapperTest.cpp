/*
 * Drives the mapper that turns the road pieces under "Road Network" into named route splines,
 * replaces the former splines and repoints junctions at the new ones. Most tests lay out a small
 * network by hand, run the mapping and read back the scene objects and log lines it leaves. The
 * spacing of points is also checked without a scene, on plain lists. The last test maps a full
 * scene and expects the splines, junction ends and graph links it was loaded with, so a change in
 * naming, spacing or linking shows up there.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/PointGraphManager.h"
#include "Scripts/Routes/RouteMapper.h"
#include "Scripts/Routes/RouteObjectRemover.h"
#include "Scripts/Routes/TestSpline.h"
#include "engine/Graph/GraphManager.h"
#include "engine/Physics/SphereCollider.h"
#include "engine/Roads/RoadNetwork.h"
#include "engine/Roads/RoadPiece.h"
#include "routes/RoadFixture.h"

using Engine::Vector3;

namespace {

struct Mapping : ::testing::Test, RoadFixture {
    Engine::Handle<Engine::GameObject> network = runtime.CreateObject("Road Network");
    Engine::Handle<RouteMapper> mapper;

    Mapping() {
        // Neither the mapper nor the object scan is handed this component; both have to find it in
        // the scene.
        network->AddComponent<Engine::RoadNetwork>();
        mapper = runtime.CreateObject("Mapper")->AddComponent<RouteMapper>();
        // Leaves the point graph out, so these tests judge the mapping by its splines and
        // junctions alone.
        mapper->scanPointGraphAfter = false;
    }

    // The part of the name before '#' is the route the piece belongs to, and the width ends up on
    // the control points made from it.
    Engine::Handle<Engine::Road> AddNetworkRoad(const std::string& name,
                                                std::vector<Vector3> points, float width = 6.0f) {
        auto object = runtime.CreateObject(name, &network->transform);
        auto road = object->AddComponent<Engine::Road>();
        road->centerLine = std::move(points);
        object->AddComponent<Engine::RoadPiece>()->width = width;
        return road;
    }

    // A spline that does not exist gives an empty list, so the comparison fails with a readable
    // message instead of a null access.
    std::vector<Vector3> Points(const std::string& spline) {
        std::vector<Vector3> points;
        auto found = runtime.Find("RouteSplines/" + spline);
        if (!found)
            return points;
        for (const auto& cp : found->GetComponent<GameSpline>()->ControlPoints())
            points.push_back(cp->ThreadSafePosition());
        return points;
    }
};

// The '!' stays part of the route name, so "Coast" and "Coast!" give two splines. Coast's two
// pieces join into x = 0, 5, 10, 15, while the points of "Coast!" come out from 10 down to 0.
TEST_F(Mapping, RoadsWithOneRouteNameBecomeOneSplineAndBangsRunBackwards) {
    AddNetworkRoad("Coast#1", {{0, 0, 0}, {5, 0, 0}});
    AddNetworkRoad("Coast#2", {{10, 0, 0}, {15, 0, 0}});
    AddNetworkRoad("Coast!#3", {{0, 0, 9}, {5, 0, 9}, {10, 0, 9}}, 4.0f);
    AddRoad("Coast", Line(0, 30, 10));  // the splines made before: replaced
    Engine::LogCapture log;
    mapper->Map();
    const auto splines = runtime.Find("RouteSplines")->transform.Children();
    ASSERT_EQ(splines.size(), 2u);
    EXPECT_EQ(splines[0]->gameObject->name, "Coast");
    EXPECT_EQ(splines[1]->gameObject->name, "Coast!");
    EXPECT_EQ(Points("Coast"),
              (std::vector<Vector3>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}}));
    EXPECT_EQ(Points("Coast!"), (std::vector<Vector3>{{10, 0, 9}, {5, 0, 9}, {0, 0, 9}}));
    EXPECT_FALSE(runtime.Find("RouteSplinesOld"));
    auto reversed = runtime.Find("RouteSplines/Coast!")->GetComponent<GameSpline>();
    EXPECT_TRUE(reversed->StaticSpline);
    EXPECT_TRUE(reversed->gameObject->CompareTag("BaseRoute"));
    EXPECT_EQ(reversed->GetSpline().Interpolation(), Engine::SplineInterpolation::TCB);
    // Width and source piece must travel with each point through the reversal: point 0 is now the
    // piece's last one, at x = 10.
    EXPECT_EQ(reversed->ControlPoint(0)->RoadWidth, 4.0f);
    EXPECT_EQ(reversed->ControlPoint(0)->ModularRoad->name, "Coast!#3");
    // The spline "Coast!" has three points, so its own line differs and does not add to this
    // count.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Added 4 spline control points for road Coast"), 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info,
                        "Rematching complete. Rematched 0 break(s) and 0 join(s)"),
              1);
}

TEST(RouteMapperSpacing, GapsAreFilledAndCrowdedPointsDropped) {
    struct Case {
        std::vector<float> xs;
        std::vector<float> expected;
        int exceeded;
    };
    const Case cases[] = {
        {{0, 10}, {0, 5, 10}, 1},                           // one point halfway
        {{0, 14.5f}, {0, 14.5f / 3, 29.0f / 3, 14.5f}, 1},  // two, at thirds
        {{0, 2, 4, 6}, {0, 4}, 0},                          // 2 from the last kept: dropped
        {{0, 2, 2.9f, 9}, {0, 4.5f, 9}, 1},                 // both measured from 0
        {{0, 7}, {0, 7}, 0},
        {{5}, {5}, 0},
    };
    for (const Case& c : cases) {
        std::vector<RouteMapper::RoadPoint> points;
        for (float x : c.xs)
            points.push_back({{}, {x, 0, 0}});
        Engine::LogCapture log;
        // Gaps are measured from the last point kept. One under 3 drops the point, even the road's
        // last; one over 7 is split into the fewest equal parts that fit, so 14.5 gives three of
        // about 4.83. A gap of exactly 7 is left alone.
        const auto spaced = RouteMapper::Respace(points, 3.0f, 7.0f);
        std::vector<float> xs;
        for (const auto& p : spaced)
            xs.push_back(p.position.x);
        // Sizes are asserted first so that the loop below cannot index past the expected list.
        ASSERT_EQ(xs.size(), c.expected.size()) << c.xs.back();
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.expected[i], 1e-4f);
        // Logged once per gap that is too long, however many points go into it: the 14.5 gap gains
        // two points but counts as one.
        EXPECT_EQ(log.Count(Engine::LogLevel::Info, "MAX DIST EXCEEDED: "), c.exceeded);
    }
    // Mirrors a value within its range: 2 is one above the low end 1, so the answer is one below
    // the high end 10.
    EXPECT_EQ(RouteMapper::ReverseNumber(2.0f, 1.0f, 10.0f), 9.0f);
}

TEST_F(Mapping, AGapWithoutAUsableLimitIsRefused) {
    AddNetworkRoad("Main", Line(0, 30, 10));
    const auto before = runtime.Find("RouteSplines");
    ASSERT_TRUE(before);
    // NaN is listed because every ordered comparison with it is false, so a bare "limit <= 0"
    // check would let it through.
    for (float limit : {0.0f, -7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        mapper->maxPointDistance = limit;
        Engine::LogCapture log;
        mapper->Map();
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "maxPointDistance"), 1) << limit;
        // Compares the object itself, as a rebuilt set of splines would carry the same name. A
        // refused mapping must leave the former set in place.
        EXPECT_EQ(runtime.Find("RouteSplines").Get(), before.Get()) << limit;
        EXPECT_EQ(before->name, "RouteSplines");
    }
    // The spacing itself never fills a gap it has no usable limit for.
    const std::vector<RouteMapper::RoadPoint> points{{{}, {0, 0, 0}}, {{}, {50, 0, 0}}};
    EXPECT_EQ(RouteMapper::Respace(points, 3.0f, 0.0f).size(), 2u);
}

TEST_F(Mapping, JunctionsAreRepointedAtTheirNamesakes) {
    auto main = AddRoad("Main", Line(0, 100, 10));
    auto side = AddRoad("Side", {{50, 0, 10}, {50, 0, 20}, {50, 0, 30}});
    AddNetworkRoad("Main", Line(0, 100, 10));
    // The network has no road called Side, so only the break on Main can find a namesake.
    AddNetworkRoad("Other", {{50, 0, 10}, {50, 0, 20}, {50, 0, 30}});
    auto arrow = runtime.CreateObject("Arrow");
    arrow->tag = "JunctionArrow";
    auto option = arrow->AddComponent<Kelm::JunctionOption>();
    option->breakCp = main->ControlPoint(5);
    option->joinCp = side->ControlPoint(0);
    // Kept to show that an end without a namesake is left as it was, not cleared.
    const auto oldJoin = option->joinCp;
    // Above the 10 unit spacing, so no points are inserted. With a limit of 7 each gap would gain
    // a midpoint, and point 5 would sit at x = 25 instead of 50.
    mapper->maxPointDistance = 12.0f;
    Engine::LogCapture log;
    mapper->Map();
    ASSERT_TRUE(option->breakCp);
    EXPECT_EQ(option->breakCp->Spline()->gameObject->name, "Main");
    EXPECT_EQ(option->breakCp->Index(), 5);
    // The former Main had the same name and index, so only this comparison proves that the
    // junction points into the new set.
    EXPECT_EQ(option->breakCp->Spline().Get(),
              runtime.Find("RouteSplines/Main")->GetComponent<GameSpline>().Get());
    EXPECT_EQ(option->joinCp, oldJoin);  // no spline named Side any more
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Rematched 1 break(s) and 0 join(s)"), 1);
}

// Tree and Sign stand on or beside the road's line, while FarTree is 30 units away, so it stays
// out whatever the tag filter says.
TEST_F(Mapping, TheObjectScanFindsTaggedCollidersAlongTheRoads) {
    AddNetworkRoad("Main", Line(0, 100, 10));
    auto make = [&](const char* name, Vector3 at, const char* tag) {
        auto object = runtime.CreateObject(name);
        object->tag = tag;
        object->transform.SetPosition(at);
        object->AddComponent<Engine::SphereCollider>()->radius = 0.5f;
    };
    make("Tree", {20.5f, 0, 0.5f}, "Tree");
    make("Sign", {41, 0, 0}, "Sign");
    make("FarTree", {40, 0, 30}, "Tree");
    auto remover = runtime.CreateObject("Remover")->AddComponent<RouteObjectRemover>();
    remover->tags = {"Tree"};
    auto found = remover->ScanAndRemove();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name, "Tree");
    EXPECT_TRUE(remover->roadNetwork);
    // An empty tag list means no filter, so Sign now counts too. Tree is found a second time,
    // which shows that the first call left it in the scene.
    remover->tags.clear();
    EXPECT_EQ(remover->ScanAndRemove().size(), 2u);
}

TEST_F(Mapping, TestSplineLogsItsTwoQueries) {
    // Linear interpolation makes the answer exact: a quarter of the way along 100 units is x = 25.
    auto road = AddRoad("Main", Line(0, 100, 10), Engine::SplineInterpolation::Linear);
    auto probe = runtime.CreateObject("Probe")->AddComponent<TestSpline>();
    probe->spline = road;
    probe->testInterpolate = 0.25f;
    // Far beyond the road's end at 100, so the distance query has to answer with 1, the end of the
    // range.
    probe->testDist = 500.0f;
    Engine::LogCapture log;
    runtime.Step();
    EXPECT_TRUE(log.Contains("25, 0, 0"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "1"), 1);
}

TEST(RidersParadiseRoads, MappingTheRoadNetworkGivesTheSavedSplinesAndGraph) {
    Engine::Runtime runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    ASSERT_TRUE(runtime.Scenes().LoadScene("RidersParadise"));
    // Lets the scene's components start, after which PointGraphManager::Instance can be read.
    runtime.Step();
    // Holds copies of the checksums and points, not handles, because Map() replaces the splines
    // they were read from. Keyed by name, so the order of the splines does not matter.
    std::map<std::string, std::pair<std::string, std::vector<Vector3>>> before;
    for (auto* child : runtime.Find("RouteSplines")->transform.Children()) {
        auto spline = child->gameObject->GetComponent<GameSpline>();
        before[child->gameObject->name] = {SplineMaker::GetChecksum(spline.Get()),
                                           SplineMaker::GetVectorPath(*spline)};
    }
    const int nodes = PointGraphManager::Instance->NodeCount();
    const auto connections = PointGraphManager::Instance->Connections();
    auto junction = runtime.Find("Junctions/ToHillRoad")->GetComponent<Kelm::JunctionOption>();
    ASSERT_TRUE(junction->breakCp);

    auto mapper = runtime.FindObjectOfType<RouteMapper>();
    ASSERT_TRUE(mapper);
    Engine::LogCapture log;
    mapper->Map();
    // A single inserted point would shift the control point indexes and alter the checksums
    // compared below.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "MAX DIST EXCEEDED"), 0);
    auto roads = runtime.Find("RouteSplines")->transform.Children();
    // With equal counts, and at() throwing on an unknown name, a lost or renamed road cannot slip
    // through the loop.
    ASSERT_EQ(roads.size(), before.size());
    for (auto* child : roads) {
        auto spline = child->gameObject->GetComponent<GameSpline>();
        const auto& [checksum, points] = before.at(child->gameObject->name);
        EXPECT_EQ(SplineMaker::GetVectorPath(*spline), points) << child->gameObject->name;
        EXPECT_EQ(SplineMaker::GetChecksum(spline.Get()), checksum) << child->gameObject->name;
    }
    EXPECT_EQ(junction->breakCp->Index(), 25);
    EXPECT_EQ(junction->joinCp->Index(), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Rematched 2 break(s) and 2 join(s)"), 1);
    // Fetched again from the manager after mapping, so the comparison covers the graph the scene
    // holds now.
    const auto rebuilt = runtime.Find("Graphs")->GetComponent<Engine::GraphManager>()->FirstGraph();
    EXPECT_EQ(rebuilt->NodeCount(), nodes);
    EXPECT_EQ(rebuilt->Connections(), connections);
}

}  // namespace

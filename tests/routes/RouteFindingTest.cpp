/*
 * Follows road splines through to finished routes: control points become graph nodes, nodes are
 * linked by distance and road rules, and waypoints turn into paths over those links. A test adds
 * roads first, then builds the graph, then asks for a route, because a request works on the graph
 * as last built. Answers come back through a callback, so most tests step the runtime until one
 * has arrived. A brute-force search over the same graph gives the reference cost for random maps,
 * and a closing table checks fragment direction without any scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <random>

#include "Scripts/Routes/PointGraphManager.h"
#include "Scripts/Routes/RouteFinder.h"
#include "Scripts/Routes/RouteFragment.h"
#include "engine/Graph/GraphManager.h"
#include "engine/Graph/PathSeeker.h"
#include "engine/Roads/RoadCrossing.h"
#include "routes/RoadFixture.h"

using Engine::Vector3;

namespace {

// Road splines plus the path-finding objects: "Graphs" with one point graph and a seeker.
struct RoadGraph : ::testing::Test, RoadFixture {
    // Must stay ahead of manager: members initialise in declaration order, and MakeManager() adds
    // its component to this object.
    Engine::Handle<Engine::GameObject> graphs = runtime.CreateObject("Graphs");
    // The limit sits just above the 10 unit spacing most roads here use, so neighbouring points
    // can link while points 12 apart cannot.
    Engine::Handle<Engine::GraphManager> manager = MakeManager(10.5f);
    Engine::Handle<Engine::PathSeeker> seeker =
        runtime.CreateObject("Seeker")->AddComponent<Engine::PathSeeker>();

    Engine::Handle<Engine::GraphManager> MakeManager(float maxDistance) {
        auto made = graphs->AddComponent<Engine::GraphManager>();
        made->graphs.push_back(std::make_shared<Engine::ObjectPointGraph>());
        made->graphs.back()->maxDistance = maxDistance;
        return made;
    }

    // Gives null when there is no point graph to fill, so callers assert the result before they
    // look at nodes.
    std::shared_ptr<Engine::ObjectPointGraph> Build() {
        return SplineMaker::CreatePointGraphFromRouteSplines();
    }

    // Needs a successful Build() first, since the AllPoints object is used without a check.
    // Entries read name:tag in child order, so comparisons also pin the order of the nodes.
    std::vector<std::string> NodeNames() const {
        std::vector<std::string> names;
        for (auto* child : runtime.Find("AllPoints")->transform.Children())
            names.push_back(child->gameObject->name + ":" + child->gameObject->tag);
        return names;
    }

    // Runs the route finding routine to its report.
    std::optional<RouteFinderResult> Collate(std::vector<Vector3> waypoints) {
        // Stays empty until the routine reports, which lets callers tell a missing report from one
        // that carries an error.
        std::optional<RouteFinderResult> result;
        seeker->StartRoutine(RouteFinder::CollatePath(
            std::move(waypoints), [&](RouteFinderResult r) { result = std::move(r); }));
        runtime.RunUntil([&] { return result.has_value(); }, 100);
        return result;
    }

    // Turns a node's name into the index that HasEdge() expects; -1 means no such node, for
    // instance because it was merged into another.
    int Node(const std::string& name) const {
        const auto graph = manager->FirstGraph();
        for (int i = 0; i < graph->NodeCount(); ++i)
            if (graph->NodeObject(i)->name == name)
                return i;
        return -1;
    }
};

float PathLength(const std::vector<Vector3>& points) {
    float sum = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i)
        sum += Vector3::Distance(points[i - 1], points[i]);
    return sum;
}

// The cheapest simple path by trying every one; infinity when there is none.
float OracleCost(const Engine::PointGraph& graph, int start, int goal) {
    // Stays infinite when the goal is never reached, and the random test reads that as "a path
    // error is expected".
    float best = std::numeric_limits<float>::infinity();
    std::vector<bool> visited(static_cast<std::size_t>(graph.NodeCount()), false);
    // A std::function rather than auto, because the lambda has to call itself through the captured
    // name.
    std::function<void(int, float)> walk = [&](int node, float cost) {
        // Giving up at the best cost so far is sound only while no link has a negative cost; an
        // equal cost cannot improve the answer either.
        if (cost >= best)
            return;
        // Returns before the node is marked, so the goal stays open to other branches. With start
        // equal to goal the cost is 0.
        if (node == goal) {
            best = cost;
            return;
        }
        visited[static_cast<std::size_t>(node)] = true;
        for (const auto& e : graph.Edges(node))
            if (!visited[static_cast<std::size_t>(e.to)])
                walk(e.to, cost + e.cost);
        // Unmarked on the way out so that other branches may pass through this node; otherwise
        // cheaper paths found later would be missed.
        visited[static_cast<std::size_t>(node)] = false;
    };
    walk(start, 0.0f);
    return best;
}

// Line(0, 40, 10) gives five points, x = 0 to 40; the first and last become junction nodes, the
// three between them mid nodes.
TEST_F(RoadGraph, OneNodePerControlPointTaggedByPlace) {
    AddRoad("R", Line(0, 40, 10));
    ASSERT_TRUE(Build());
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"CP_R_0:JunctionPoint", "CP_R_1:MidPoint",
                                                     "CP_R_2:MidPoint", "CP_R_3:MidPoint",
                                                     "CP_R_4:JunctionPoint"}));
    // Building again replaces the nodes.
    ASSERT_TRUE(Build());
    EXPECT_EQ(NodeNames().size(), 5u);
    // Would be 4 if the end nodes of the first build had survived.
    EXPECT_EQ(runtime.FindObjectsWithTag("JunctionPoint").size(), 2u);
}

// B starts at x = 20.5, half a unit from A's last point at 20, so CP_B_0 gets no node and CP_A_2
// stands for both.
TEST_F(RoadGraph, NodesCloserThanOneMergeIntoTheFirstAndConnectorCrossingsMakeNone) {
    AddRoad("A", Line(0, 20, 10));
    AddRoad("B", {{20.5f, 0, 0}, {20.5f, 0, 10}});
    auto plain = runtime.CreateObject("Plain");
    // Both crossings stand far from every road point, so merging cannot account for a missing
    // node; the connector is the only difference that matters.
    plain->transform.SetPosition({50, 0, 50});
    plain->AddComponent<Engine::RoadCrossing>();
    auto joined = runtime.CreateObject("Joined");
    joined->transform.SetPosition({-50, 0, 50});
    joined->AddComponent<Engine::RoadCrossing>();
    joined->AddComponent<Engine::RoadConnector>();
    ASSERT_TRUE(Build());
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{
                               "CP_A_0:JunctionPoint", "CP_A_1:MidPoint", "CP_A_2:JunctionPoint",
                               "Crossing_Plain:MidPoint", "CP_B_1:JunctionPoint"}));
}

// CP_A_5 lies at x = 30, 8 units from both CP_B_5 and CP_C_0. Distance alone would link it to
// both, yet only the road end C_0 may stay, because B_5 is a mid node of another road.
TEST_F(RoadGraph, MidNodesKeepOnlyTheirRoadNeighboursAndRoadEnds) {
    AddRoad("A", Line(0, 60, 6));
    AddRoad("B", Line(0, 60, 6, 8));            // parallel, 8 away
    AddRoad("C", {{30, 0, -8}, {30, 0, -30}});  // its end 8 from A's middle
    const auto graph = Build();
    ASSERT_TRUE(graph);
    const auto& g = graph->Graph();
    const int a5 = Node("CP_A_5"), b5 = Node("CP_B_5"), c0 = Node("CP_C_0");
    EXPECT_TRUE(g.HasEdge(a5, Node("CP_A_4")) && g.HasEdge(a5, Node("CP_A_6")));
    EXPECT_FALSE(g.HasEdge(a5, b5));
    EXPECT_FALSE(g.HasEdge(a5, Node("CP_A_3")));  // 12 away anyway
    EXPECT_TRUE(g.HasEdge(a5, c0));
    // Links are stored per direction, so pruning one side without the other would show here.
    EXPECT_TRUE(g.HasEdge(c0, a5));
    // The road end keeps what the scan gave it, mid nodes of other roads included.
    EXPECT_TRUE(g.HasEdge(Node("CP_A_0"), Node("CP_B_0")));
    // What the graph saved comes back the same.
    Engine::ObjectPointGraph copy;
    // The copy receives only the root and the saved connections and is never scanned, so equal
    // links after Restore() must come from the saved data.
    copy.root = graph->root;
    copy.SetSavedConnections(graph->Connections());
    copy.Restore();
    EXPECT_EQ(copy.Connections(), graph->Connections());
}

TEST_F(RoadGraph, WithoutAPointGraphNothingIsBuilt) {
    AddRoad("R", Line(0, 40, 10));
    manager->graphs.clear();
    Engine::LogCapture log;
    EXPECT_FALSE(Build());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error,
                        "No point graph found. Make one first. Max distance usually is 10."),
              1);
    // This object's manager has an empty graph list, and the missing graph is reported once the
    // component beside it gets its first step.
    auto holder = runtime.CreateObject("Holder");
    holder->AddComponent<Engine::GraphManager>();
    holder->AddComponent<PointGraphManager>();
    runtime.Step();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "PointGraphManager: No graph available"), 1);
}

// Side begins at z = 8 above Main's point at x = 50. That gap is under the 10.5 limit, so the two
// roads link there.
TEST_F(RoadGraph, TwoAndThreeWaypointsAcrossAJunction) {
    AddRoad("Main", Line(0, 100, 10));
    AddRoad("Side", {{50, 0, 8}, {50, 0, 18}, {50, 0, 28}});
    ASSERT_TRUE(Build());
    // Instance is filled in by the component during a step, not by Build(), hence the step before
    // the check.
    graphs->AddComponent<PointGraphManager>();
    runtime.Step();
    ASSERT_EQ(PointGraphManager::Instance, manager->FirstGraph());

    // Off-road waypoints snap to the road control points that start the nearest segments.
    auto two = Collate({{1, 0, 3}, {51, 0, 21}});
    ASSERT_TRUE(two);
    ASSERT_EQ(two->paths.size(), 1u);
    EXPECT_FALSE(two->pathError);
    EXPECT_EQ(two->vectorPath, two->paths[0]->vectorPath);
    EXPECT_EQ(two->vectorPath.front(), Vector3(0, 0, 0));
    EXPECT_EQ(two->vectorPath.back(), Vector3(50, 0, 18));
    // 50 along Main, 8 across the gap to Side, then 10 up to z = 18: 68 in total.
    EXPECT_NEAR(PathLength(two->vectorPath), 50.0f + 18.0f, 1e-3f);

    auto three = Collate({{0, 0, 0}, {50, 0, 28}, {100, 0, 0}});
    ASSERT_TRUE(three);
    ASSERT_EQ(three->paths.size(), 2u);
    // Plain concatenation is expected: the meeting point ends the first path and starts the
    // second, so it occurs twice in the joined route.
    std::vector<Vector3> joined = three->paths[0]->vectorPath;
    joined.insert(joined.end(), three->paths[1]->vectorPath.begin(),
                  three->paths[1]->vectorPath.end());
    EXPECT_EQ(three->vectorPath, joined);
    EXPECT_EQ(three->paths[0]->vectorPath.back(), three->paths[1]->vectorPath.front());
}

// Four waypoints make three legs. Island starts 400 units past Main's end, so the second leg
// fails, and the result holds the first leg alone with the error flag set.
TEST_F(RoadGraph, AFailingSecondPathReportsTheFirst) {
    AddRoad("Main", Line(0, 100, 10));
    AddRoad("Island", Line(500, 540, 10));
    ASSERT_TRUE(Build());
    Engine::LogCapture log;
    auto result = Collate({{0, 0, 0}, {100, 0, 0}, {520, 0, 0}, {0, 0, 0}});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->pathError);
    ASSERT_EQ(result->paths.size(), 1u);
    EXPECT_EQ(result->vectorPath, result->paths[0]->vectorPath);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Path collate failed. Path error: True"), 1);
}

TEST_F(RoadGraph, FewerThanTwoWaypointsGiveAnEmptyRoute) {
    AddRoad("Main", Line(0, 100, 10));
    ASSERT_TRUE(Build());
    for (const std::vector<Vector3>& waypoints :
         {std::vector<Vector3>{}, std::vector<Vector3>{{5, 0, 0}}}) {
        // A fresh capture for each case, so the warning count starts from zero both times.
        Engine::LogCapture log;
        auto result = Collate(waypoints);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->paths.empty());
        EXPECT_TRUE(result->vectorPath.empty());
        // Too few waypoints earn a warning but are not treated as a path error.
        EXPECT_FALSE(result->pathError);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "at least two waypoints"), 1);
    }
}

TEST_F(RoadGraph, ASinglePathWithACallbackAnswersInALaterFrame) {
    AddRoad("Main", Line(0, 100, 10));
    ASSERT_TRUE(Build());
    std::optional<RouteFinderResult> result;
    RouteFinder::FindShortestPath({0, 0, 0}, {100, 0, 0},
                                  [&](RouteFinderResult r) { result = std::move(r); });
    // The callback must not run inside the call itself; one step is then enough for the answer.
    EXPECT_FALSE(result);
    runtime.Step();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->paths.size(), 1u);
    EXPECT_EQ(result->vectorPath.size(), 10u);  // 0 to 90: the last segment starts there
}

TEST_F(RoadGraph, ARequestCutShortByTheSeekerGoingAwayStillReports) {
    AddRoad("Main", Line(0, 100, 10));
    ASSERT_TRUE(Build());
    std::optional<RouteFinderResult> result;
    RouteFinder::FindShortestPath({0, 0, 0}, {100, 0, 0},
                                  [&](RouteFinderResult r) { result = std::move(r); });
    // No step follows, so the report has to come from the destruction itself. A caller waiting on
    // the callback is therefore not left hanging.
    runtime.DestroyImmediate(*seeker->gameObject);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->pathError);
    // The interrupted path is still listed, whereas the collated route above leaves its failed leg
    // out.
    ASSERT_EQ(result->paths.size(), 1u);
    EXPECT_TRUE(result->vectorPath.empty());
}

// Random little road maps whose roads meet at their ends and in their middles: every route
// found is a walk over the graph's links as cheap as the cheapest one by exhaustive search.
TEST_F(RoadGraph, RoutesAcrossJunctionsMatchAnExhaustiveSearch) {
    // The fixed seed repeats the same maps from run to run, though another standard library may
    // draw different coordinates from the same engine.
    std::mt19937 random(1234u);
    std::uniform_real_distribution<float> coordinate(0.0f, 60.0f);
    // Counts the pairs that had a route, out of at most 48, so the test cannot pass merely because
    // nearly every request failed.
    int compared = 0;
    for (int round = 0; round < 12; ++round) {
        // Walks a copy of the child list, since destroying a child may change the list being
        // looped over.
        for (auto* child : std::vector<Engine::Transform*>(roads->transform.Children()))
            runtime.DestroyImmediate(*child->gameObject);
        const int roadCount = 2 + round % 3;
        for (int r = 0; r < roadCount; ++r) {
            const Vector3 from(coordinate(random), 0, coordinate(random));
            const Vector3 to(coordinate(random), 0, coordinate(random));
            std::vector<Vector3> points;
            // Rounds down, so pieces are at least 7 long: a road of 20 gets two of 10. The minimum
            // of 1 covers roads shorter than 7 and keeps the division by steps valid.
            const int steps = std::max(1, static_cast<int>(Vector3::Distance(from, to) / 7.0f));
            for (int s = 0; s <= steps; ++s)
                points.push_back(Vector3::Lerp(from, to, static_cast<float>(s) / steps));
            AddRoad("R" + std::to_string(r), points);
        }
        const auto graph = Build();
        ASSERT_TRUE(graph);
        for (int pick = 0; pick < 4; ++pick) {
            const Vector3 a(coordinate(random), 0, coordinate(random));
            const Vector3 b(coordinate(random), 0, coordinate(random));
            auto result = Collate({a, b});
            ASSERT_TRUE(result);
            const auto& g = graph->Graph();
            // Repeats the snapping of the finder: first the closest control point, then the node
            // nearest to it, as a merged control point has no node of its own.
            const int start =
                g.NearestNode(SplineMaker::GetClosestControlPoint(a)->ThreadSafePosition());
            const int goal =
                g.NearestNode(SplineMaker::GetClosestControlPoint(b)->ThreadSafePosition());
            const float oracle = OracleCost(g, start, goal);
            ASSERT_EQ(result->pathError, std::isinf(oracle)) << round << " " << pick;
            if (result->pathError)
                continue;
            ++compared;
            // Lengths are compared instead of node lists because two different routes may be
            // equally cheap. The tolerance grows with the cost.
            EXPECT_NEAR(PathLength(result->vectorPath), oracle, 1e-3f * std::max(1.0f, oracle));
            const auto& nodes = result->paths[0]->nodes;
            for (std::size_t i = 1; i < nodes.size(); ++i)
                ASSERT_TRUE(g.HasEdge(nodes[i - 1], nodes[i]));
        }
    }
    EXPECT_GT(compared, 10);
}

TEST(RouteFragments, DirectionAndEmptiness) {
    struct Case {
        float start, end;
        bool closed, forward, empty;
    };
    // A closed track takes the shorter way round: 0.9 to 0.1 is 0.2 forward across the seam
    // against 0.8 back. The open track has no seam, so the same pair runs backwards. A step of
    // 1e-7 counts as forward but is still empty, so emptiness allows a tolerance while direction
    // does not.
    const Case cases[] = {
        {0.2f, 0.6f, false, true, false},  {0.6f, 0.2f, false, false, false},
        {0.9f, 0.1f, true, true, false},   {0.1f, 0.9f, true, false, false},
        {0.9f, 0.1f, false, false, false}, {0.4f, 0.6f, true, true, false},
        {0.5f, 0.5f, false, false, true},  {0.5f, 0.5f + 1e-7f, false, true, true},
        {0.0f, 0.0f, true, false, true},
    };
    for (const Case& c : cases) {
        RouteFragment fragment;
        fragment.start = c.start;
        fragment.end = c.end;
        fragment.closedTrack = c.closed;
        EXPECT_EQ(fragment.IsForward(), c.forward) << c.start << " " << c.end << " " << c.closed;
        EXPECT_EQ(fragment.IsEmpty(), c.empty) << c.start << " " << c.end;
    }
}

}  // namespace

/*
 * Checks path finding on a graph of points against a brute-force search, then checks the basic
 * operations on a small graph laid out by hand. The random part builds small directed graphs, asks
 * for a path between every ordered pair of nodes, and compares both the cost and the existence of
 * a path with the exhaustive answer. It then walks the returned nodes again to confirm that their
 * edges exist and add up to the reported cost. The hand-made graph is changed step by step, so its
 * checks depend on their order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

#include "engine/Graph/PointGraph.h"

using namespace Engine;

namespace {

// The cheapest simple path by trying every one; infinity when there is none.
float OracleCost(const PointGraph& graph, int start, int goal) {
    // A blocked end means no path even when start and goal are the same node, and FindPath must
    // agree.
    if (!graph.Walkable(start) || !graph.Walkable(goal))
        return std::numeric_limits<float>::infinity();
    float best = std::numeric_limits<float>::infinity();
    std::vector<bool> visited(static_cast<std::size_t>(graph.NodeCount()), false);
    // A std::function gives the lambda a name it can call itself by. The work grows factorially
    // with the node count, which is bearable for the at most seven nodes used here.
    std::function<void(int, float)> walk = [&](int node, float cost) {
        if (node == goal) {
            best = std::min(best, cost);
            return;
        }
        visited[static_cast<std::size_t>(node)] = true;
        for (const PointGraph::Edge& e : graph.Edges(node)) {
            if (!visited[static_cast<std::size_t>(e.to)] && graph.Walkable(e.to))
                walk(e.to, cost + e.cost);
        }
        // Unmarking on the way back lets other routes pass through this node; without it the
        // search would miss cheaper paths.
        visited[static_cast<std::size_t>(node)] = false;
    };
    walk(start, 0.0f);
    return best;
}

}  // namespace

TEST(PointGraph, ShortestPathsMatchAnExhaustiveSearchOnRandomGraphs) {
    // The fixed seed repeats the same engine output on each run. The standard leaves the
    // distributions' algorithm open, so another library may build different graphs.
    std::mt19937 random(20240607u);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        PointGraph graph;
        const int n = 2 + static_cast<int>(random() % 6);
        for (int i = 0; i < n; ++i)
            graph.AddNode({coordinate(random), 0.0f, coordinate(random)});
        // Half the graphs have costs of at least the length (A*), half arbitrary (Dijkstra).
        const bool arbitrary = round % 2 == 1;
        // Each ordered pair is drawn separately and kept about 40% of the time, so a may reach b
        // without b reaching a.
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                if (a == b || unit(random) > 0.4f)
                    continue;
                const float length =
                    Vector3::Distance(graph.NodePosition(a), graph.NodePosition(b));
                // In the first kind of graph the cost lies between one and two times the length,
                // so straight-line distance never overestimates. Arbitrary costs can be below the
                // length, where such an estimate could miss the best path.
                const float cost =
                    arbitrary ? unit(random) * 100.0f : length * (1.0f + unit(random));
                graph.AddEdge(a, b, cost, false);
            }
        }
        // Every fifth round blocks one node. As 5 is odd, these rounds alternate between the two
        // kinds of cost.
        if (round % 5 == 0)
            graph.SetWalkable(static_cast<int>(random() % static_cast<unsigned>(n)), false);
        for (int start = 0; start < n; ++start) {
            for (int goal = 0; goal < n; ++goal) {
                const PointGraph::Path path = graph.FindPath(start, goal);
                const float oracle = OracleCost(graph, start, goal);
                ASSERT_EQ(path.error, std::isinf(oracle)) << round << " " << start << "->" << goal;
                if (path.error)
                    continue;
                ++found;
                // The two searches may add the floats of equally cheap routes differently, so the
                // tolerance grows with the cost: 0.001 up to a cost of 1, 0.2 at 200.
                EXPECT_NEAR(path.cost, oracle, 1e-3f * std::max(1.0f, oracle));
                ASSERT_EQ(path.nodes.front(), start);
                ASSERT_EQ(path.nodes.back(), goal);
                ASSERT_EQ(path.points.size(), path.nodes.size());
                float sum = 0.0f;
                for (std::size_t i = 1; i < path.nodes.size(); ++i) {
                    ASSERT_TRUE(graph.HasEdge(path.nodes[i - 1], path.nodes[i]));
                    // At most one edge was added per ordered pair, so this adds one cost per step;
                    // parallel edges would be counted together.
                    for (const PointGraph::Edge& e : graph.Edges(path.nodes[i - 1]))
                        if (e.to == path.nodes[i])
                            sum += e.cost;
                }
                EXPECT_FLOAT_EQ(sum, path.cost);
            }
        }
    }
    EXPECT_GT(found, 1000);  // the random graphs do connect
}

TEST(PointGraph, NearestNodeEdgesAndWalkability) {
    PointGraph graph;
    EXPECT_EQ(graph.NearestNode({0, 0, 0}), -1);
    const int a = graph.AddNode({0, 0, 0});
    const int b = graph.AddNode({10, 0, 0});
    const int c = graph.AddNode({20, 0, 0});
    const int d = graph.AddNode({10, 0, 30});
    EXPECT_EQ(graph.NearestNode({12, 0, 1}), b);
    EXPECT_EQ(graph.NearestNode({5, 0, 0}), a);  // a tie keeps the lower index
    graph.SetWalkable(b, false);
    // With b blocked, c at about 8.1 beats a at about 12.0. Passing false brings blocked nodes
    // back into the search.
    EXPECT_EQ(graph.NearestNode({12, 0, 1}), c);
    EXPECT_EQ(graph.NearestNode({12, 0, 1}, false), b);
    // b has to be walkable again, because the path from a to c below runs through it.
    graph.SetWalkable(b, true);

    graph.ConnectWithin(10.5f);  // a-b, b-c; d is too far
    EXPECT_TRUE(graph.HasEdge(a, b) && graph.HasEdge(b, a) && graph.HasEdge(c, b));
    EXPECT_FALSE(graph.HasEdge(a, c) || graph.HasEdge(b, d));
    PointGraph::Path path = graph.FindPath(a, c);
    ASSERT_FALSE(path.error);
    EXPECT_EQ(path.nodes, (std::vector<int>{a, b, c}));
    EXPECT_FLOAT_EQ(path.cost, 20.0f);
    EXPECT_TRUE(graph.FindPath(a, d).error);
    EXPECT_EQ(graph.FindPath(a, a).nodes, (std::vector<int>{a}));

    // Removing one side of an edge removes only that direction.
    graph.RemoveEdge(b, c);
    // The edge from c to b is still there, so the way back works while the way out is gone.
    EXPECT_TRUE(graph.FindPath(a, c).error);
    EXPECT_FALSE(graph.FindPath(c, a).error);
    graph.SetWalkable(b, false);
    EXPECT_TRUE(graph.FindPath(c, a).error);
    EXPECT_TRUE(graph.FindPath(b, b).error);
    // Path queries report an unknown index through the error flag, whereas adding an edge to one
    // throws.
    EXPECT_TRUE(graph.FindPath(-1, a).error);
    EXPECT_TRUE(graph.FindPath(a, 99).error);
    EXPECT_THROW(graph.AddEdge(a, 99), std::out_of_range);
}

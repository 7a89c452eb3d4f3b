/*
 * Nodes live in a vector and are named by their index, each holding its own outgoing edges, so a
 * two-way link is two entries. Adding and removing edges also keeps a count of those cheaper than
 * the straight distance between their ends, and FindPath reads that count to decide whether it may
 * use the distance estimate. Nodes are appended or cleared all together, so an index stays valid
 * until Clear.
 */
#include "engine/Graph/PointGraph.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <stdexcept>
#include <string>
#include <tuple>

namespace Engine {

int PointGraph::AddNode(const Vector3& position) {
    nodes.push_back(Node{position, true, {}});
    return NodeCount() - 1;
}

const PointGraph::Node& PointGraph::At(int node) const {
    if (node < 0 || node >= NodeCount())
        throw std::out_of_range("graph node " + std::to_string(node) + " out of range");
    return nodes[static_cast<std::size_t>(node)];
}

PointGraph::Node& PointGraph::At(int node) {
    // Reuses the range check of the const overload. Casting const away is allowed because this
    // overload runs on a non-const graph.
    return const_cast<Node&>(static_cast<const PointGraph&>(*this).At(node));
}

const Vector3& PointGraph::NodePosition(int node) const {
    return At(node).position;
}

bool PointGraph::Walkable(int node) const {
    return At(node).walkable;
}

void PointGraph::SetWalkable(int node, bool walkable) {
    At(node).walkable = walkable;
}

const std::vector<PointGraph::Edge>& PointGraph::Edges(int node) const {
    return At(node).edges;
}

bool PointGraph::HasEdge(int from, int to) const {
    const auto& edges = At(from).edges;
    return std::any_of(edges.begin(), edges.end(), [to](const Edge& e) { return e.to == to; });
}

void PointGraph::AddEdge(int a, int b, float cost, bool bothWays) {
    // Both indices are checked before an edge is touched, so a bad one throws with the graph
    // unchanged.
    At(b);
    const float length = Vector3::Distance(At(a).position, At(b).position);
    if (cost < 0.0f)
        cost = length;
    auto add = [&](int from, int to) {
        auto& edges = At(from).edges;
        const auto it =
            std::find_if(edges.begin(), edges.end(), [to](const Edge& e) { return e.to == to; });
        // A replaced edge first takes its old cost out of the count, then the new cost is counted
        // in below. Over a length of 5, going from cost 3 to 7 lowers the count by one.
        if (it != edges.end()) {
            if (it->cost < length)
                --edgesBelowLength;
            it->cost = cost;
        } else {
            edges.push_back({to, cost});
        }
        if (cost < length)
            ++edgesBelowLength;
    };
    add(a, b);
    if (bothWays && a != b)
        add(b, a);
}

void PointGraph::RemoveEdge(int from, int to) {
    auto& edges = At(from).edges;
    const auto it =
        std::find_if(edges.begin(), edges.end(), [to](const Edge& e) { return e.to == to; });
    if (it == edges.end())
        return;
    // The count is corrected before the erase, which would invalidate the iterator holding the old
    // cost.
    if (it->cost < Vector3::Distance(At(from).position, At(to).position))
        --edgesBelowLength;
    edges.erase(it);
}

void PointGraph::ConnectWithin(float maxDistance) {
    for (int a = 0; a < NodeCount(); ++a) {
        // Starting at a + 1 visits each pair once, as AddEdge links both ways. An existing edge of
        // a close pair has its cost reset to the distance.
        for (int b = a + 1; b < NodeCount(); ++b) {
            if (Vector3::Distance(At(a).position, At(b).position) < maxDistance)
                AddEdge(a, b);
        }
    }
}

void PointGraph::Clear() {
    nodes.clear();
    // The edges go with their nodes, so the count must restart too.
    edgesBelowLength = 0;
}

int PointGraph::NearestNode(const Vector3& position, bool walkableOnly) const {
    int best = -1;
    float bestSq = std::numeric_limits<float>::infinity();
    for (int i = 0; i < NodeCount(); ++i) {
        const Node& node = nodes[static_cast<std::size_t>(i)];
        if (walkableOnly && !node.walkable)
            continue;
        const float sq = (node.position - position).SqrMagnitude();
        if (sq < bestSq) {
            bestSq = sq;
            best = i;
        }
    }
    return best;
}

PointGraph::Path PointGraph::FindPath(int start, int goal) const {
    Path path;
    if (start < 0 || start >= NodeCount() || goal < 0 || goal >= NodeCount())
        return path;
    if (!At(start).walkable || !At(goal).walkable)
        return path;
    // The straight distance never exceeds the true remaining cost only while no edge undercuts its
    // length. Otherwise a node could be closed before its cheapest route is known, so the estimate
    // becomes 0.
    const bool useEstimate = edgesBelowLength == 0;
    const Vector3 goalPosition = At(goal).position;
    auto estimate = [&](int node) {
        return useEstimate ? Vector3::Distance(At(node).position, goalPosition) : 0.0f;
    };
    const std::size_t n = nodes.size();
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<int> from(n, -1);
    std::vector<bool> closed(n, false);
    // (estimated total, cost so far, node): cheapest first, then lowest node index.
    using Entry = std::tuple<float, float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[static_cast<std::size_t>(start)] = 0.0f;
    open.push({estimate(start), 0.0f, start});
    while (!open.empty()) {
        const auto [f, g, node] = open.top();
        open.pop();
        const std::size_t u = static_cast<std::size_t>(node);
        // A node is pushed again whenever its cost improves, and its outdated entries are skipped
        // here.
        if (closed[u] || g > cost[u])
            continue;
        closed[u] = true;
        if (node == goal)
            break;
        for (const Edge& edge : nodes[u].edges) {
            const std::size_t v = static_cast<std::size_t>(edge.to);
            if (closed[v] || !nodes[v].walkable)
                continue;
            const float next = g + edge.cost;
            if (next < cost[v]) {
                cost[v] = next;
                from[v] = node;
                open.push({next + estimate(edge.to), next, edge.to});
            }
        }
    }
    if (!closed[static_cast<std::size_t>(goal)])
        return path;
    // Only the start keeps -1 in from, which ends the walk back. When start and goal are the same,
    // the path is that one node at cost 0.
    for (int node = goal; node != -1; node = from[static_cast<std::size_t>(node)])
        path.nodes.push_back(node);
    std::reverse(path.nodes.begin(), path.nodes.end());
    for (int node : path.nodes)
        path.points.push_back(At(node).position);
    path.cost = cost[static_cast<std::size_t>(goal)];
    path.error = false;
    return path;
}

}  // namespace Engine

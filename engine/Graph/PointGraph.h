#pragma once

#include <vector>

#include "engine/Math/Vector3.h"

namespace Engine {

// Nodes at positions joined by weighted, directed edges, with nearest-node and shortest-path
// queries. Queries are const and safe from several threads while nobody edits the graph.
// Ties are broken by node index everywhere, so results are the same on every run.
class PointGraph {
public:
    struct Edge {
        int to = -1;
        float cost = 0.0f;
    };

    struct Path {
        std::vector<int> nodes;  // start to goal, both included
        std::vector<Vector3> points;
        float cost = 0.0f;
        bool error = true;  // no path (or a bad node)
    };

    int AddNode(const Vector3& position);
    int NodeCount() const { return static_cast<int>(nodes.size()); }
    // Throw std::out_of_range for a bad index.
    const Vector3& NodePosition(int node) const;
    bool Walkable(int node) const;
    void SetWalkable(int node, bool walkable);

    // An edge from a to b (and back when bothWays); a negative cost means their distance.
    // Adding an existing edge replaces its cost.
    void AddEdge(int a, int b, float cost = -1.0f, bool bothWays = true);
    // Removes only the edge from one node to the other.
    void RemoveEdge(int from, int to);
    bool HasEdge(int from, int to) const;
    const std::vector<Edge>& Edges(int node) const;
    // Joins every pair of distinct nodes closer than maxDistance both ways, at their distance.
    void ConnectWithin(float maxDistance);
    void Clear();

    // The walkable (or any) node nearest to a position; -1 when there is none.
    int NearestNode(const Vector3& position, bool walkableOnly = true) const;
    // Cheapest path over walkable nodes (A* with the straight-line distance as its estimate
    // while every edge costs at least its length, Dijkstra otherwise).
    Path FindPath(int start, int goal) const;

private:
    struct Node {
        Vector3 position;
        bool walkable = true;
        std::vector<Edge> edges;
    };
    const Node& At(int node) const;
    Node& At(int node);

    std::vector<Node> nodes;
    int edgesBelowLength = 0;  // edges cheaper than their straight length (estimate unsafe)
};

}  // namespace Engine

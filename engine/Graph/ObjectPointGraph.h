#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Core/FieldCodec.h"
#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"
#include "engine/Graph/PointGraph.h"

namespace Engine {

// A point graph whose nodes are the direct children of a root object, in child order: node
// i is child i. A scan makes the nodes and links every two nodes closer than maxDistance;
// code may then drop links. The links are kept as scene data, so a saved graph comes back
// exactly as it was left.
class ObjectPointGraph {
public:
    Handle<GameObject> root;
    float maxDistance = 10.0f;

    // Nodes from the root's children, then links within maxDistance.
    void Scan();
    // Nodes from the root's children and the links as saved; links to missing nodes are
    // dropped.
    void Restore();

    PointGraph& Graph() { return graph; }
    const PointGraph& Graph() const { return graph; }
    int NodeCount() const { return graph.NodeCount(); }
    // The object of a node; empty for a bad index.
    Handle<GameObject> NodeObject(int node) const;

    // The links as flat (from, to) pairs, for scene data.
    std::vector<int> Connections() const;
    void SetSavedConnections(std::vector<int> connections) { saved = std::move(connections); }

private:
    void MakeNodes();
    PointGraph graph;
    std::vector<Handle<GameObject>> nodeObjects;
    std::vector<int> saved;
};

// Scene data of a graph: {"root": {"ref": ...}, "maxDistance": 10, "connections": [a, b, ...]}.
template <>
struct FieldCodec<std::shared_ptr<ObjectPointGraph>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<ObjectPointGraph>& out,
                     FieldContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<ObjectPointGraph>& v, FieldContext& ctx);
};

}  // namespace Engine

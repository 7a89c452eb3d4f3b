/*
 * Builds a point graph from the children of a root object and stores its edges as a flat list of
 * node numbers. Scan works the edges out from distance, while Restore replays the saved list over
 * freshly made nodes. The codec below reads and writes that list as JSON.
 */
#include "engine/Graph/ObjectPointGraph.h"

#include "engine/Core/HandleCodec.h"

namespace Engine {

void ObjectPointGraph::MakeNodes() {
    graph.Clear();
    nodeObjects.clear();
    GameObject* rootObject = root.Get();
    if (rootObject == nullptr)
        return;
    // A node's number is its child's place under the root, and both lists grow together so that
    // NodeObject can use the same number. Reordering the children therefore changes what saved
    // connections mean.
    for (Transform* child : rootObject->transform.Children()) {
        graph.AddNode(child->Position());
        nodeObjects.push_back(child->gameObject->Self());
    }
}

void ObjectPointGraph::Scan() {
    MakeNodes();
    graph.ConnectWithin(maxDistance);
    saved = Connections();
}

void ObjectPointGraph::Restore() {
    MakeNodes();
    const int n = graph.NodeCount();
    for (std::size_t i = 0; i + 1 < saved.size(); i += 2) {
        const int from = saved[i], to = saved[i + 1];
        // Saved numbers may no longer fit if the root has lost children: with three nodes, the
        // pair 1, 3 is dropped. Self-links are dropped too.
        if (from >= 0 && from < n && to >= 0 && to < n && from != to)
            graph.AddEdge(from, to, -1.0f, false);
    }
}

Handle<GameObject> ObjectPointGraph::NodeObject(int node) const {
    if (node < 0 || node >= static_cast<int>(nodeObjects.size()))
        return {};
    return nodeObjects[static_cast<std::size_t>(node)];
}

std::vector<int> ObjectPointGraph::Connections() const {
    std::vector<int> flat;
    for (int node = 0; node < graph.NodeCount(); ++node) {
        // An edge is listed under the node it leaves, so a link both ways between 0 and 1 gives 0,
        // 1, 1, 0.
        for (const PointGraph::Edge& edge : graph.Edges(node)) {
            flat.push_back(node);
            flat.push_back(edge.to);
        }
    }
    return flat;
}

void FieldCodec<std::shared_ptr<ObjectPointGraph>>::Read(const nlohmann::json& j,
                                                         std::shared_ptr<ObjectPointGraph>& out,
                                                         FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected a point graph object");
    out = std::make_shared<ObjectPointGraph>();
    if (j.contains("root"))
        FieldCodec<Handle<GameObject>>::Read(j["root"], out->root, ctx);
    if (j.contains("maxDistance"))
        FieldCodec<float>::Read(j["maxDistance"], out->maxDistance, ctx);
    std::vector<int> connections;
    if (j.contains("connections"))
        FieldCodec<std::vector<int>>::Read(j["connections"], connections, ctx);
    if (connections.size() % 2 != 0)
        throw FieldError("connections must come in (from, to) pairs");
    out->SetSavedConnections(std::move(connections));
}

nlohmann::json FieldCodec<std::shared_ptr<ObjectPointGraph>>::Write(
    const std::shared_ptr<ObjectPointGraph>& v, FieldContext& ctx) {
    if (!v)
        return nullptr;
    return {{"root", FieldCodec<Handle<GameObject>>::Write(v->root, ctx)},
            {"maxDistance", v->maxDistance},
            {"connections", v->Connections()}};
}

}  // namespace Engine

/*
 * Rebuilds the "AllPoints" objects from the splines under "RouteSplines" and the road crossings,
 * then has the first point graph scan them and thins the resulting edges. Nodes are added spline
 * by spline and merged after each one, so the scan sees only the survivors. The tag set on a node
 * when it is added later decides which of its edges stay. Pruning has to follow the scan, and
 * saving the connections has to follow pruning.
 */
#include "Scripts/Routes/SplineMaker.h"
#include "engine/Graph/GraphManager.h"
#include "engine/Roads/RoadCrossing.h"

namespace {

constexpr const char* JunctionPointTag = "JunctionPoint";
constexpr const char* MidPointTag = "MidPoint";
// The comparison is strict, so nodes exactly this far apart both stay.
constexpr float MergeDistance = 1.0f;

void AddNode(Engine::Runtime& runtime, Engine::GameObject& allPoints, std::string name,
             const Engine::Vector3& position, const char* tag) {
    Engine::Handle<Engine::GameObject> node = runtime.CreateObject(std::move(name));
    node->tag = tag;
    node->transform.SetParent(&allPoints.transform, false);
    node->transform.SetLocalPosition(position);
}

// Later nodes within the merge distance of an earlier surviving node go.
void MergeCloseNodes(Engine::Runtime& runtime, Engine::GameObject& allPoints) {
    // Works on a copy of the child list, and destroys only after all marking is done, so the
    // pointers compared stay valid.
    const std::vector<Engine::Transform*> children = allPoints.transform.Children();
    std::vector<bool> marked(children.size(), false);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A marked node marks no others: with nodes at 0, 0.8 and 1.6 on a line, the second goes
        // but the third stays, being 1.6 from the first.
        if (marked[i])
            continue;
        const Engine::Vector3 at = children[i]->LocalPosition();
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            if (!marked[j] &&
                Engine::Vector3::Distance(at, children[j]->LocalPosition()) < MergeDistance)
                marked[j] = true;
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (marked[i])
            runtime.DestroyImmediate(*children[i]->gameObject);
    }
}

}  // namespace

std::shared_ptr<Engine::ObjectPointGraph> SplineMaker::CreatePointGraphFromRouteSplines() {
    Engine::Runtime& runtime = Engine::Runtime::Current();
    const Engine::Handle<Engine::GameObject> graphs = runtime.Find("Graphs");
    const Engine::Handle<Engine::GraphManager> manager =
        graphs ? graphs->GetComponent<Engine::GraphManager>()
               : Engine::Handle<Engine::GraphManager>();
    if (const Engine::Handle<Engine::GameObject> old = runtime.Find("AllPoints"))
        runtime.DestroyImmediate(*old);

    const Engine::Handle<Engine::GameObject> routeSplines = runtime.Find("RouteSplines");
    if (!routeSplines) {
        Engine::Log::Error("No RouteSplines to build the point graph from");
        return nullptr;
    }
    const Engine::Handle<Engine::GameObject> allPoints = runtime.CreateObject("AllPoints");

    for (Engine::Transform* child : routeSplines->transform.Children()) {
        const Engine::Handle<GameSpline> spline = child->gameObject->GetComponent<GameSpline>();
        if (!spline)
            continue;
        const int count = spline->ControlPointCount();
        for (int k = 0; k < count; ++k) {
            // A spline with a single control point gets one junction node.
            const bool end = k == 0 || k == count - 1;
            AddNode(runtime, *allPoints, fmt::format("CP_{}_{}", child->gameObject->name, k),
                    spline->ControlPoint(k)->ThreadSafePosition(),
                    end ? JunctionPointTag : MidPointTag);
        }
        // Crossings are added again for each spline; the merge below drops the repeats, which lie
        // on a node kept earlier.
        for (const auto& crossing : runtime.FindObjectsOfType<Engine::RoadCrossing>()) {
            if (crossing->GetComponent<Engine::RoadConnector>())
                continue;
            AddNode(runtime, *allPoints, "Crossing_" + crossing->gameObject->name,
                    crossing->transform->Position(), MidPointTag);
        }
        MergeCloseNodes(runtime, *allPoints);
    }

    const std::shared_ptr<Engine::ObjectPointGraph> graph =
        manager ? manager->FirstGraph() : nullptr;
    // By now the new nodes exist, and they stay in the scene even when this returns null.
    if (!graph) {
        Engine::Log::Error("No point graph found. Make one first. Max distance usually is 10.");
        return nullptr;
    }
    graph->root = allPoints;
    graph->Scan();

    Engine::PointGraph& points = graph->Graph();
    // A node without an object counts as no junction.
    auto isJunction = [&](int node) {
        const Engine::GameObject* object = graph->NodeObject(node).Get();
        return object != nullptr && object->CompareTag(JunctionPointTag);
    };
    for (int node = 0; node < points.NodeCount(); ++node) {
        points.SetWalkable(node, true);
        if (isJunction(node))
            continue;
        // Targets are gathered first so that the edge list isn't changed while it is being walked.
        // Between non-junction nodes only neighbouring indices stay linked: node 5 keeps 4 and 6
        // but drops 9, unless 9 is a junction.
        std::vector<int> drop;
        for (const Engine::PointGraph::Edge& edge : points.Edges(node)) {
            if (!isJunction(edge.to) && edge.to != node + 1 && edge.to != node - 1)
                drop.push_back(edge.to);
        }
        for (int to : drop)
            points.RemoveEdge(node, to);
    }
    graph->SetSavedConnections(graph->Connections());
    return graph;
}

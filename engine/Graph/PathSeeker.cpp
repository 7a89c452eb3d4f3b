/*
 * Path requests wait in a list until the next per-frame call, which solves them against the first
 * graph of the scene's manager and then runs their callbacks. Caller and seeker share each request
 * through a shared_ptr, so the caller can poll done or wait for the callback. Destruction fails
 * whatever is still waiting.
 */
#include "engine/Graph/PathSeeker.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Graph/GraphManager.h"

namespace Engine {

std::shared_ptr<GraphPath> PathSeeker::StartPath(const Vector3& start, const Vector3& end,
                                                 std::function<void(GraphPath&)> onComplete) {
    auto path = std::make_shared<GraphPath>();
    path->start = start;
    path->end = end;
    path->onComplete = std::move(onComplete);
    pending.push_back(path);
    return path;
}

void PathSeeker::Compute(GraphPath& path, const ObjectPointGraph* graph) {
    // Results of an earlier run are wiped first, so a null graph leaves a failed, empty path.
    path.error = true;
    path.nodes.clear();
    path.vectorPath.clear();
    if (graph != nullptr) {
        const PointGraph& points = graph->Graph();
        const PointGraph::Path found =
            points.FindPath(points.NearestNode(path.start), points.NearestNode(path.end));
        path.error = found.error;
        path.nodes = found.nodes;
        path.vectorPath = found.points;
    }
    path.done = true;
}

void PathSeeker::Update() {
    if (pending.empty())
        return;
    std::vector<std::shared_ptr<GraphPath>> due;
    // Swapping the list out first lets a callback call StartPath: its request waits for the next
    // Update, and this loop's iterators stay valid.
    due.swap(pending);
    const Handle<GraphManager> manager = gameObject->Owner().FindObjectOfType<GraphManager>();
    const std::shared_ptr<ObjectPointGraph> graph = manager ? manager->FirstGraph() : nullptr;
    for (const auto& path : due) {
        Compute(*path, graph.get());
        if (path->onComplete)
            path->onComplete(*path);
    }
}

void PathSeeker::OnDestroy() {
    // Requests that can no longer be answered end as errors, so nobody waits for ever:
    // neither a routine polling the path nor a caller waiting for its completion.
    std::vector<std::shared_ptr<GraphPath>> due;
    due.swap(pending);
    for (const auto& path : due) {
        path->error = true;
        path->done = true;
        if (path->onComplete)
            path->onComplete(*path);
    }
}

TAVRIN_REGISTER_COMPONENT(PathSeeker);

}  // namespace Engine

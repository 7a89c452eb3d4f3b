/*
 * Exposes the list of graphs as a saved field and, on waking, has each non-null graph rebuild its
 * nodes and edges.
 */
#include "engine/Graph/GraphManager.h"

namespace Engine {

void GraphManager::Reflect(TypeBuilder<GraphManager>& t) {
    t.Field("graphs", &GraphManager::graphs);
}

void GraphManager::Awake() {
    for (const auto& graph : graphs) {
        if (graph)
            graph->Restore();
    }
}

std::shared_ptr<ObjectPointGraph> GraphManager::FirstGraph() const {
    return graphs.empty() ? nullptr : graphs.front();
}

TAVRIN_REGISTER_COMPONENT(GraphManager);

}  // namespace Engine

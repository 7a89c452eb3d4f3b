/*
 * Publishes the first graph of the manager on the same object through the static Instance, and
 * passes rebuilding on to SplineMaker. When no graph is found, Start logs an error and leaves the
 * earlier Instance in place.
 */
#include "Scripts/Routes/PointGraphManager.h"

#include "Scripts/Routes/SplineMaker.h"
#include "engine/Graph/GraphManager.h"

void PointGraphManager::Start() {
    const Engine::Handle<Engine::GraphManager> manager = GetComponent<Engine::GraphManager>();
    if (!manager || !manager->FirstGraph()) {
        Engine::Log::Error("PointGraphManager: No graph available");
        return;
    }
    Instance = manager->FirstGraph();
}

void PointGraphManager::Generate() {
    SplineMaker::CreatePointGraphFromRouteSplines();
}

TAVRIN_REGISTER_COMPONENT(PointGraphManager);

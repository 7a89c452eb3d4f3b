#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/Graph/ObjectPointGraph.h"

// Hands out the road point graph of the loaded map: the first graph of the path-finding
// manager on its own object.
class PointGraphManager : public Engine::Component {
    TAVRIN_COMPONENT(PointGraphManager, Engine::Component)
public:
    // The road point graph of the loaded map; kept until another manager starts.
    static inline std::shared_ptr<Engine::ObjectPointGraph> Instance;

    // Builds the graph again from the road splines (an editing step).
    void Generate();

protected:
    void Start() override;
};

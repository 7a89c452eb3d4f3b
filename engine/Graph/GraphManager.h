#pragma once

#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Graph/ObjectPointGraph.h"

namespace Engine {

// Holds a scene's path-finding graphs; each saved graph is restored when the object wakes.
class GraphManager : public Component {
    TAVRIN_COMPONENT(GraphManager, Component)
public:
    static void Reflect(TypeBuilder<GraphManager>& t);

    std::vector<std::shared_ptr<ObjectPointGraph>> graphs;

    // The first graph, or null.
    std::shared_ptr<ObjectPointGraph> FirstGraph() const;

protected:
    void Awake() override;
};

}  // namespace Engine

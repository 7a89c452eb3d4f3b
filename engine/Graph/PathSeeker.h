#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Graph/GraphPath.h"

namespace Engine {

class ObjectPointGraph;

// Asks for paths on the scene's first path-finding graph. A request is answered in the
// seeker's next per-frame call (never within StartPath), in the order asked; a path is an
// error when there is no graph, no walkable node or no way between the two nodes.
class PathSeeker : public Component {
    TAVRIN_COMPONENT(PathSeeker, Component)
public:
    std::shared_ptr<GraphPath> StartPath(const Vector3& start, const Vector3& end,
                                         std::function<void(GraphPath&)> onComplete = {});
    // Computes one request now, against the given graph (null: an error).
    static void Compute(GraphPath& path, const ObjectPointGraph* graph);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<GraphPath>> pending;
};

}  // namespace Engine

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Math/Vector3.h"

namespace Engine {

// One path request and, once computed, its answer: the nodes from the node nearest the
// start to the node nearest the end and their positions, or the error flag.
struct GraphPath {
    Vector3 start;
    Vector3 end;
    bool done = false;
    bool error = false;
    std::vector<int> nodes;
    std::vector<Vector3> vectorPath;
    std::function<void(GraphPath&)> onComplete;

    bool IsDone() const { return done; }
};

}  // namespace Engine

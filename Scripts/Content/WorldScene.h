#pragma once

#include <string>

namespace Kelm {

// The scene the world loads for a ride or for the route editor.
struct WorldScene {
    std::string sceneId;
    std::string name;
};

}  // namespace Kelm

#pragma once

#include <vector>

#include "engine/Math/Color.h"
#include "engine/Math/Vector2.h"

namespace Kelm::Draw {

struct DrawSettings {
    int radius = 10;  // the brush width
};

// The state of a shape being dragged: the pixels before the drag (restored every frame so only
// this frame's shape shows) and where the drag began; (0, 0) is never a pointer position.
struct LineSettings : DrawSettings {
    std::vector<Engine::Color32> pixelBackup;
    Engine::Vector2 startPosition;
};

}  // namespace Kelm::Draw

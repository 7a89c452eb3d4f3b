#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/Math/Bounds.h"
#include "engine/Render/Camera.h"
#include "engine/Render/CameraSight.h"

namespace Engine {

// Which cameras of a sight draw a renderer's layer and reach its world box: worked out once,
// then given again while every camera's view and mask, the layer and the box are the ones it
// was worked out from, to the bit. A frustum is made from its view's key alone, so equal keys
// answer alike whichever cameras hold them.
class KeptReach {
public:
    // Brings the answer up to date for this question; false when the sight has more cameras
    // than an answer keeps, and each must then be asked directly.
    bool Refresh(const CameraSight& sight, int layer, const Bounds& world);
    // Whether the sight's camera `eye` reaches the box, as of the last Refresh that kept one.
    bool Reached(std::size_t eye) const { return (reached >> eye & 1u) != 0; }

private:
    static constexpr std::size_t Cameras = 4;
    std::array<Camera::ViewKey, Cameras> keys{};
    std::size_t count = 0;
    std::uint32_t drawn = 0;  // bit i: camera i draws the layer
    std::uint32_t reached = 0;
    Bounds box{};
    bool kept = false;
};

}  // namespace Engine

#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/Render/Camera.h"

namespace Engine {

// The live cameras as one visibility question reads them, gathered once for the question:
// each one's culling mask and kept view. A renderer is visible when any camera shows it, so
// the runtime's tracked order serves and no list is sorted or made on the heap for a few.
class CameraSight {
public:
    struct Eye {
        const Camera* camera;
        int cullingMask;
        const Camera::View* view;  // the camera's own kept view, current for this question

        bool DrawsLayer(int layer) const {
            return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0;
        }
    };

    // The cameras of the current runtime.
    CameraSight();
    CameraSight(const CameraSight&) = delete;
    CameraSight& operator=(const CameraSight&) = delete;

    std::span<const Eye> Eyes() const { return eyes; }

private:
    static constexpr std::size_t Few = 8;
    std::array<Eye, Few> few{};
    std::vector<Eye> many;
    std::span<const Eye> eyes;
};

}  // namespace Engine

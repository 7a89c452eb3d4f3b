#pragma once

#include "engine/Math/Vector2.h"

namespace Engine {

// Where content sits inside a rectangle: text alignment and a layout group's child alignment.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// The anchor as a fraction of the rectangle: x 0 left .. 1 right, y 0 bottom .. 1 top.
inline Vector2 TextAnchorFraction(TextAnchor anchor) {
    int index = static_cast<int>(anchor);
    if (index < 0 || index > 8)
        index = 0;
    return {static_cast<float>(index % 3) * 0.5f, 1.0f - static_cast<float>(index / 3) * 0.5f};
}

}  // namespace Engine

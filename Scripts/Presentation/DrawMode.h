#pragma once

namespace Kelm::Draw {

// The tool of a paint surface; stored as its number in layouts. Select does nothing.
enum class DrawMode {
    Select = 0,
    Draw = 1,
    Erase = 2,
    Fill = 3,
    Line = 4,
    Circle = 5,
    Square = 6,
    Eyedrop = 7
};

}  // namespace Kelm::Draw

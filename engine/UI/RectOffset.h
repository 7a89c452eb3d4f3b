#pragma once

namespace Engine {

// Insets of a rectangle's four edges (a layout group's padding). In data: [left, right, top,
// bottom].
struct RectOffset {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

}  // namespace Engine

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class InputSystem;

// Controls placed by code every frame instead of by an interface tree: a component asks for
// a button in its OnGUI step and learns at once whether it was clicked. Rectangles are in
// screen pixels with the origin at the top left; the pointer (origin bottom left) is turned
// around with the screen height. The controls of a frame are kept until it has been drawn.
class ImmediateGui {
public:
    struct Control {
        Rect rect;  // top-left origin, pixels
        std::string label;
    };

    // Clears the last frame's controls and takes this frame's pointer state.
    void BeginFrame(const InputSystem& input);

    // Places a button; true in the frame the primary button is released over it after being
    // pressed over it.
    bool Button(const Rect& rect, std::string_view label);

    const std::vector<Control>& Controls() const { return controls; }

    // The screen size in pixels; the headless default stays fixed, a window writes its own.
    Vector2 screenSize{1920.0f, 1080.0f};

private:
    Vector2 ToGui(const Vector2& screen) const { return {screen.x, screenSize.y - screen.y}; }

    std::vector<Control> controls;
    Vector2 pointer;
    Vector2 pressedAt;
    bool pressed = false;
    bool released = false;
};

}  // namespace Engine

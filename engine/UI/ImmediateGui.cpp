/*
 * Tests each button for a click against the press and release points taken by BeginFrame, which
 * therefore runs before the frame's Button calls.
 */
#include "engine/UI/ImmediateGui.h"

#include "engine/Input/InputSystem.h"

namespace Engine {

void ImmediateGui::BeginFrame(const InputSystem& input) {
    controls.clear();
    pointer = ToGui(input.MousePosition());
    if (input.GetMouseButtonDown(0)) {
        pressed = true;
        pressedAt = pointer;
    }
    // Worked out before pressed is cleared, so a press and release within one frame still count.
    released = pressed && input.GetMouseButtonUp(0);
    if (released || !input.GetMouseButton(0))
        pressed = false;
}

bool ImmediateGui::Button(const Rect& rect, std::string_view label) {
    controls.push_back({rect, std::string(label)});
    return released && rect.Contains(pressedAt) && rect.Contains(pointer);
}

}  // namespace Engine

#pragma once

#include <array>
#include <map>
#include <vector>

#include "engine/Input/InputEvent.h"

namespace Engine {

// The input state of one runtime. Events are queued (by the window or a test) and applied
// at the input phase of the next frame: the key and button states are brought up to date and
// pointer, wheel, text and key events go on to the interface's event system. Reads during the
// frame see the state after those events.
class InputSystem {
public:
    struct Touch {
        int id = 0;
        Vector2 position;
        Vector2 deltaPosition;
    };

    void Queue(InputEvent event);
    // The input phase: clears this frame's edges, then applies the queued events.
    void ProcessFrame();

    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    // The first key that went down this frame, in the order of the events; None when none.
    KeyCode FirstKeyDown() const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 MousePosition() const { return mousePosition; }
    // How far the mouse moved this frame.
    Vector2 MouseDelta() const { return mouseDelta; }
    Vector2 MouseScrollDelta() const { return scrollDelta; }
    // Fingers on the screen, in the order they touched.
    std::vector<Touch> Touches() const;
    std::size_t PendingEvents() const { return queue.size(); }
    // A locked cursor is hidden and held by the window, which then reports only the mouse's
    // motion (for a camera turned by the mouse).
    void SetCursorLocked(bool locked) { cursorLocked = locked; }
    bool CursorLocked() const { return cursorLocked; }

    // Queues at most this many events a frame; the rest wait for the next frame.
    static constexpr std::size_t MaximumEventsPerFrame = 1024;

private:
    void Apply(const InputEvent& event);

    static constexpr std::size_t KeyCount = static_cast<std::size_t>(KeyCode::Count);
    std::vector<InputEvent> queue;
    std::array<bool, KeyCount> held{};
    std::array<bool, KeyCount> down{};
    std::array<bool, KeyCount> up{};
    std::vector<KeyCode> downOrder;
    std::array<bool, 3> buttons{};
    std::array<bool, 3> buttonsDown{};
    std::array<bool, 3> buttonsUp{};
    Vector2 mousePosition;
    Vector2 mouseDelta;
    Vector2 scrollDelta;
    std::map<int, Touch> touches;
    std::vector<int> touchOrder;
    bool cursorLocked = false;
};

}  // namespace Engine

/*
 * Queued events become readable state in ProcessFrame, which wipes the last frame's edges and
 * motion, takes a batch from the queue and applies it in order. Apply updates the key, button,
 * mouse or touch state before it calls the current event system, if there is one, so code reached
 * from there reads the new state. Held keys, held buttons and positions carry over between frames,
 * while down, up and delta values last until the next ProcessFrame.
 */
#include "engine/Input/InputSystem.h"

#include <algorithm>

#include "engine/UI/EventSystem.h"

namespace Engine {

namespace {

std::size_t Index(KeyCode key) {
    return static_cast<std::size_t>(key);
}

// Shuts out None, Count and values beyond them, so a key that passes can index the state arrays.
bool ValidKey(KeyCode key) {
    return key > KeyCode::None && key < KeyCode::Count;
}

bool ValidButton(int button) {
    return button >= 0 && button < 3;
}

}  // namespace

void InputSystem::Queue(InputEvent event) {
    queue.push_back(std::move(event));
}

void InputSystem::ProcessFrame() {
    down.fill(false);
    up.fill(false);
    downOrder.clear();
    buttonsDown.fill(false);
    buttonsUp.fill(false);
    mouseDelta = Vector2::zero;
    scrollDelta = Vector2::zero;
    // Only the motion restarts; a resting finger keeps its entry and position.
    for (auto& [id, touch] : touches)
        touch.deltaPosition = Vector2::zero;
    // With 1500 events queued, 1024 are applied now and 476 stay for the next call.
    const std::size_t count = std::min(queue.size(), MaximumEventsPerFrame);
    // The batch is moved out and erased from the queue before it is applied, so an event queued
    // while Apply runs waits for a later call and cannot disturb the loop.
    std::vector<InputEvent> batch(
        std::make_move_iterator(queue.begin()),
        std::make_move_iterator(queue.begin() + static_cast<long>(count)));
    queue.erase(queue.begin(), queue.begin() + static_cast<long>(count));
    for (const InputEvent& event : batch)
        Apply(event);
}

void InputSystem::Apply(const InputEvent& e) {
    EventSystem* events = EventSystem::Current();
    const bool mouse = e.pointerId == 0;
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            if (mouse) {
                // Motion adds up over the batch: from x 10, events at 14 and 11 add 4 and -3,
                // leaving 1. The old position is needed here, so it is overwritten afterwards.
                mouseDelta += e.position - mousePosition;
                mousePosition = e.position;
                if (ValidButton(e.button)) {
                    buttons[static_cast<std::size_t>(e.button)] = true;
                    buttonsDown[static_cast<std::size_t>(e.button)] = true;
                }
            } else if (!touches.contains(e.pointerId)) {
                touches[e.pointerId] = Touch{e.pointerId, e.position, Vector2::zero};
                // touchOrder and touches must hold the same ids, because Touches() looks each one
                // up with at(), which throws on a missing key. A repeated down for a known finger
                // therefore adds nothing.
                touchOrder.push_back(e.pointerId);
            }
            // A button outside 0..2 changes no button state above but is passed on as button 0.
            if (events != nullptr)
                events->PointerDown(
                    e.position, e.pointerId,
                    static_cast<PointerButton>(ValidButton(e.button) ? e.button : 0));
            break;
        case InputEvent::Kind::PointerUp:
            if (mouse) {
                mouseDelta += e.position - mousePosition;
                mousePosition = e.position;
                if (ValidButton(e.button)) {
                    buttons[static_cast<std::size_t>(e.button)] = false;
                    // buttonsDown is left alone, so a press and release in one batch report both
                    // edges while the button reads as not held.
                    buttonsUp[static_cast<std::size_t>(e.button)] = true;
                }
            } else {
                touches.erase(e.pointerId);
                std::erase(touchOrder, e.pointerId);
            }
            if (events != nullptr)
                events->PointerUp(e.position, e.pointerId);
            break;
        case InputEvent::Kind::PointerMove:
            if (mouse) {
                mouseDelta += e.position - mousePosition;
                mousePosition = e.position;
            } else if (auto it = touches.find(e.pointerId); it != touches.end()) {
                it->second.deltaPosition += e.position - it->second.position;
                it->second.position = e.position;
            }
            if (events != nullptr)
                events->PointerMove(e.position, e.pointerId);
            break;
        case InputEvent::Kind::Wheel:
            scrollDelta += e.wheel;
            // The scroll goes to the last known mouse position; the event's own position is not
            // used.
            if (events != nullptr)
                events->Scroll(mousePosition, e.wheel, 0);
            break;
        case InputEvent::Kind::KeyDown:
            if (ValidKey(e.key)) {
                // A repeated KeyDown for a held key makes no new edge, yet it still reaches the
                // event system below, so a held Backspace can go on acting there.
                if (!held[Index(e.key)]) {
                    down[Index(e.key)] = true;
                    downOrder.push_back(e.key);
                }
                held[Index(e.key)] = true;
            }
            // Other keys are not passed on. Tab reads Shift from the held state, so a Shift press
            // earlier in the same batch already counts.
            if (events != nullptr) {
                if (e.key == KeyCode::Backspace)
                    events->KeyDown(UIKey::Backspace);
                else if (e.key == KeyCode::Return)
                    events->KeyDown(UIKey::Return);
                else if (e.key == KeyCode::Escape)
                    events->KeyDown(UIKey::Escape);
                else if (e.key == KeyCode::Tab)
                    events->KeyDown(GetKey(KeyCode::LeftShift) || GetKey(KeyCode::RightShift)
                                        ? UIKey::TabBackwards
                                        : UIKey::Tab);
            }
            break;
        case InputEvent::Kind::KeyUp:
            if (ValidKey(e.key)) {
                held[Index(e.key)] = false;
                up[Index(e.key)] = true;
            }
            break;
        case InputEvent::Kind::Text:
            if (events != nullptr && !e.text.empty())
                events->TextInput(e.text);
            break;
    }
}

bool InputSystem::GetKey(KeyCode key) const {
    return ValidKey(key) && held[Index(key)];
}

bool InputSystem::GetKeyDown(KeyCode key) const {
    return ValidKey(key) && down[Index(key)];
}

bool InputSystem::GetKeyUp(KeyCode key) const {
    return ValidKey(key) && up[Index(key)];
}

KeyCode InputSystem::FirstKeyDown() const {
    return downOrder.empty() ? KeyCode::None : downOrder.front();
}

bool InputSystem::GetMouseButton(int button) const {
    return ValidButton(button) && buttons[static_cast<std::size_t>(button)];
}

bool InputSystem::GetMouseButtonDown(int button) const {
    return ValidButton(button) && buttonsDown[static_cast<std::size_t>(button)];
}

bool InputSystem::GetMouseButtonUp(int button) const {
    return ValidButton(button) && buttonsUp[static_cast<std::size_t>(button)];
}

std::vector<InputSystem::Touch> InputSystem::Touches() const {
    // The map is sorted by id, so the order comes from touchOrder: finger 2 followed by finger 1
    // is returned as 2, 1.
    std::vector<Touch> out;
    for (int id : touchOrder)
        out.push_back(touches.at(id));
    return out;
}

}  // namespace Engine

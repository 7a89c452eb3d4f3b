#pragma once

#include <string>

#include "engine/Math/Vector2.h"

namespace Engine {

// Keys the game reads. Letters and digits are contiguous.
enum class KeyCode {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Equals,
    Minus,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// One thing the player did, as the window (or a test) reports it. Positions are screen
// pixels, origin bottom left. Pointer 0 is the mouse; touches have ids from 1.
struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, Wheel, KeyDown, KeyUp, Text };

    Kind kind = Kind::PointerMove;
    Vector2 position;
    Vector2 wheel;
    int pointerId = 0;
    int button = 0;  // 0 left, 1 right, 2 middle
    KeyCode key = KeyCode::None;
    std::string text;  // UTF-8, for Text
};

}  // namespace Engine

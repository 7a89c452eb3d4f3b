#pragma once

#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class Graphic;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// One hit of the pointer on a graphic. Results come topmost first.
struct RaycastResult {
    Handle<GameObject> gameObject;
    Handle<Graphic> graphic;
    int sortingOrder = 0;
    int canvasIndex = 0;  // stacking of canvases of equal order: higher is on top
    int depth = 0;        // draw position inside its canvas: higher is on top
    Vector2 screenPosition;
    Vector2 canvasPosition;  // in the hit canvas's space
    bool IsValid() const { return gameObject.Alive(); }
};

// The state of one pointer (the mouse or a touch) as the event system follows it, handed to
// every pointer handler. Positions are in screen pixels, origin bottom left.
struct PointerEventData {
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    int clickCount = 0;
    double clickTime = -1.0;
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    Handle<GameObject> pointerEnter;     // topmost object under the pointer
    Handle<GameObject> pointerPress;     // object that took the press
    Handle<GameObject> rawPointerPress;  // object hit at the press, handler or not
    Handle<GameObject> lastPress;
    Handle<GameObject> pointerDrag;  // object that takes the drag
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
};

}  // namespace Engine

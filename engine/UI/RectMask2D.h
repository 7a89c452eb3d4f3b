#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class GameObject;

// Clips its object and everything below to its rectangle: the renderer draws nothing
// outside it and the pointer cannot hit what lies outside it (a scroll view's viewport).
class RectMask2D : public Component {
    TAVRIN_COMPONENT(RectMask2D, Component)
public:
    // The clipping rectangle in canvas space.
    Rect ClipRect() const;

    // Whether an enabled mask on the object or an ancestor leaves the point outside.
    static bool IsClipped(const GameObject& object, const Vector2& canvasPoint);
};

}  // namespace Engine

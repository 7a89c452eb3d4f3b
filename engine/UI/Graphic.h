#pragma once

#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Color.h"
#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class Canvas;
class RectTransform;

// A corner of a triangle a graphic generates, in the graphic's local space (origin at the
// pivot), with its colour before the graphic's alpha.
struct UIVertex {
    Vector2 position;
    Color color = Color::white;
};

// Base of everything drawn in an interface: a colour over the object's rectangle, and whether
// the pointer can hit it. The renderer draws graphics of a canvas in tree order (parents
// first, later siblings on top); hit testing uses the same order.
class Graphic : public Component {
    TAVRIN_COMPONENT(Graphic, Component)
public:
    static void Reflect(TypeBuilder<Graphic>& t);

    Color color = Color::white;
    bool raycastTarget = true;

    RectTransform* GetRectTransform() const;
    // The rectangle in canvas space (the parent's when the object has no RectTransform).
    Rect CanvasRect() const;
    Canvas* RootCanvas() const;
    // color.a times the combined canvas-group alpha.
    float EffectiveAlpha() const;
    // Whether a canvas point hits the graphic: inside its rectangle and every clipping mask
    // above it. Pointer settings (raycastTarget, groups) are the event system's concern.
    virtual bool Raycast(const Vector2& canvasPoint) const;
    // Triangles (three vertices each) of a graphic that makes its own shape; the toolkit's
    // own graphics are drawn from their fields and add nothing here.
    virtual void PopulateMesh(std::vector<UIVertex>& triangles) const { (void)triangles; }
};

}  // namespace Engine

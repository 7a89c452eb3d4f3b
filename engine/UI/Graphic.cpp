/*
 * Answers where a graphic lies, how opaque it is and whether a point hits it, asking the
 * transform, canvas, group and mask classes on each call and keeping no result.
 */
#include "engine/UI/Graphic.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/RectMask2D.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::GetRectTransform() const {
    return RectTransform::Of(*gameObject);
}

Rect Graphic::CanvasRect() const {
    return RectTransform::CanvasRectOf(*gameObject);
}

Canvas* Graphic::RootCanvas() const {
    return Canvas::RootOf(*gameObject);
}

float Graphic::EffectiveAlpha() const {
    return color.a * CanvasGroup::EffectiveAlphaOf(*gameObject);
}

bool Graphic::Raycast(const Vector2& canvasPoint) const {
    Rect r = CanvasRect();
    // The edges count as inside, so a point on the border shared by two graphics hits both. The
    // mask test runs only for points within the rectangle.
    bool inside = canvasPoint.x >= r.xMin() && canvasPoint.x <= r.xMax() &&
                  canvasPoint.y >= r.yMin() && canvasPoint.y <= r.yMax();
    return inside && !RectMask2D::IsClipped(*gameObject, canvasPoint);
}

}  // namespace Engine

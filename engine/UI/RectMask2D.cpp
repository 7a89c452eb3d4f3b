#include "engine/UI/RectMask2D.h"

#include "engine/Core/GameObject.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

TAVRIN_REGISTER_COMPONENT(RectMask2D);

Rect RectMask2D::ClipRect() const {
    return RectTransform::CanvasRectOf(*gameObject);
}

bool RectMask2D::IsClipped(const GameObject& object, const Vector2& canvasPoint) {
    for (const Transform* t = &object.transform; t != nullptr; t = t->Parent()) {
        for (const Handle<RectMask2D>& mask : t->gameObject->GetComponents<RectMask2D>()) {
            if (!mask->IsActiveAndEnabled())
                continue;
            Rect r = mask->ClipRect();
            if (canvasPoint.x < r.xMin() || canvasPoint.x > r.xMax() || canvasPoint.y < r.yMin() ||
                canvasPoint.y > r.yMax())
                return true;
        }
    }
    return false;
}

}  // namespace Engine

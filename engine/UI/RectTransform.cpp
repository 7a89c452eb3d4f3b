#include "engine/UI/RectTransform.h"

#include <cmath>
#include <limits>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/UI/Canvas.h"

namespace Engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}
TAVRIN_REGISTER_COMPONENT(RectTransform);

namespace {
Vector2 Scale2(const GameObject& object) {
    Vector3 s = object.transform.LocalScale();
    return {s.x, s.y};
}
}  // namespace

const Canvas* RectTransform::OwnRootCanvas() const {
    Canvas* canvas = gameObject->GetComponent<Canvas>().Get();
    return canvas != nullptr && canvas->IsRootCanvas() ? canvas : nullptr;
}

RectTransform* RectTransform::ParentRect() const {
    for (Transform* t = transform->Parent(); t != nullptr; t = t->Parent()) {
        if (RectTransform* r = Of(*t->gameObject))
            return r;
    }
    return nullptr;
}

Rect RectTransform::ParentLocalRect() const {
    RectTransform* parent = ParentRect();
    return parent != nullptr ? parent->LocalRect() : Rect::zero;
}

Vector2 RectTransform::Size() const {
    if (const Canvas* canvas = OwnRootCanvas())
        return canvas->CanvasSize();
    Rect p = ParentLocalRect();
    return Vector2((anchorMax.x - anchorMin.x) * p.width, (anchorMax.y - anchorMin.y) * p.height) +
           sizeDelta;
}

Rect RectTransform::LocalRect() const {
    Vector2 size = Size();
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

Vector2 RectTransform::LocalPivotPosition() const {
    if (const Canvas* canvas = OwnRootCanvas())
        return canvas->CanvasSize() * pivot;
    Rect p = ParentLocalRect();
    Vector2 lower = p.position() + anchorMin * p.size();
    Vector2 upper = p.position() + anchorMax * p.size();
    return lower + (upper - lower) * pivot + anchoredPosition;
}

Rect RectTransform::RectInParent() const {
    Vector2 position = LocalPivotPosition();
    Vector2 scale = OwnRootCanvas() != nullptr ? Vector2::one : Scale2(*gameObject);
    Rect r = LocalRect();
    Vector2 a = position + scale * r.min();
    Vector2 b = position + scale * r.max();
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                            std::max(a.y, b.y));
}

Vector2 RectTransform::LocalToCanvas(const Vector2& local) const {
    if (OwnRootCanvas() != nullptr)
        return LocalPivotPosition() + local;
    Vector2 inParent = LocalPivotPosition() + Scale2(*gameObject) * local;
    RectTransform* parent = ParentRect();
    return parent != nullptr ? parent->LocalToCanvas(inParent) : inParent;
}

Vector2 RectTransform::CanvasToLocal(const Vector2& canvasPoint) const {
    if (OwnRootCanvas() != nullptr)
        return canvasPoint - LocalPivotPosition();
    RectTransform* parent = ParentRect();
    Vector2 inParent = parent != nullptr ? parent->CanvasToLocal(canvasPoint) : canvasPoint;
    Vector2 scale = Scale2(*gameObject);
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    Vector2 d = inParent - LocalPivotPosition();
    return {scale.x != 0.0f ? d.x / scale.x : nan, scale.y != 0.0f ? d.y / scale.y : nan};
}

Rect RectTransform::CanvasRect() const {
    Rect r = LocalRect();
    Vector2 a = LocalToCanvas(r.min());
    Vector2 b = LocalToCanvas(r.max());
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                            std::max(a.y, b.y));
}

bool RectTransform::ContainsCanvasPoint(const Vector2& canvasPoint) const {
    // Both edges inclusive, so a zero-width line or the last pixel column still counts.
    Rect r = CanvasRect();
    return canvasPoint.x >= r.xMin() && canvasPoint.x <= r.xMax() && canvasPoint.y >= r.yMin() &&
           canvasPoint.y <= r.yMax();
}

Vector2 RectTransform::OffsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}

Vector2 RectTransform::OffsetMax() const {
    return anchoredPosition + sizeDelta * (Vector2::one - pivot);
}

void RectTransform::SetOffsetMin(const Vector2& value) {
    Vector2 offset = value - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (Vector2::one - pivot);
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    Vector2 offset = value - OffsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Rect p = ParentLocalRect();
    float parentSize = i == 0 ? p.width : p.height;
    sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    anchorMin[i] = anchor;
    anchorMax[i] = anchor;
    sizeDelta[i] = size;
    anchoredPosition[i] = end ? -inset - size * (1.0f - pivot[i]) : inset + size * pivot[i];
}

void RectTransform::StretchToParent() {
    anchorMin = Vector2::zero;
    anchorMax = Vector2::one;
    anchoredPosition = Vector2::zero;
    sizeDelta = Vector2::zero;
}

RectTransform* RectTransform::Of(const GameObject& object) {
    return object.GetComponent<RectTransform>().Get();
}

RectTransform& RectTransform::Ensure(GameObject& object) {
    if (RectTransform* r = Of(object))
        return *r;
    return *object.AddComponent<RectTransform>();
}

Rect RectTransform::CanvasRectOf(const GameObject& object) {
    for (const Transform* t = &object.transform; t != nullptr; t = t->Parent()) {
        if (RectTransform* r = Of(*t->gameObject))
            return r->CanvasRect();
    }
    return Rect::zero;
}

}  // namespace Engine

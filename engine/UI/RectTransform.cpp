#include "engine/UI/RectTransform.h"

#include <cmath>
#include <limits>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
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

const RectTransform::Links& RectTransform::Linked() const {
    const std::uint64_t shape = gameObject->Owner().TreeChanges();
    if (links.known && links.treeAt == shape)
        return links;
    links.parent = nullptr;
    for (Transform* t = transform->Parent(); t != nullptr && links.parent == nullptr;
         t = t->Parent())
        links.parent = Of(*t->gameObject);
    const Canvas* canvas = gameObject->GetComponent<Canvas>().Get();
    links.rootCanvas = canvas != nullptr && canvas->IsRootCanvas() ? canvas : nullptr;
    links.treeAt = shape;
    links.known = true;
    return links;
}

const Canvas* RectTransform::OwnRootCanvas() const {
    return Linked().rootCanvas;
}

RectTransform* RectTransform::ParentRect() const {
    return Linked().parent;
}

Rect RectTransform::ParentLocalRect() const {
    RectTransform* parent = ParentRect();
    return parent != nullptr ? parent->LocalRect() : Rect::zero;
}

Vector2 RectTransform::SizeIn(const Rect& p) const {
    return Vector2((anchorMax.x - anchorMin.x) * p.width, (anchorMax.y - anchorMin.y) * p.height) +
           sizeDelta;
}

Vector2 RectTransform::PivotIn(const Rect& p) const {
    Vector2 lower = p.position() + anchorMin * p.size();
    Vector2 upper = p.position() + anchorMax * p.size();
    return lower + (upper - lower) * pivot + anchoredPosition;
}

Rect RectTransform::RectOfSize(const Vector2& size) const {
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

Vector2 RectTransform::Size() const {
    if (const Canvas* canvas = OwnRootCanvas())
        return canvas->CanvasSize();
    return SizeIn(ParentLocalRect());
}

Rect RectTransform::LocalRect() const {
    return RectOfSize(Size());
}

Vector2 RectTransform::LocalPivotPosition() const {
    if (const Canvas* canvas = OwnRootCanvas())
        return canvas->CanvasSize() * pivot;
    return PivotIn(ParentLocalRect());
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

// The chain up to the top is gathered first; sizes and pivots are then worked out from the
// top down, each from its parent's rectangle, by the same formulas Size() and
// LocalPivotPosition() use, so every value is the one they give.
RectTransform::CanvasMapping RectTransform::MappingToCanvas() const {
    CanvasMapping mapping;
    std::vector<const RectTransform*> chain;
    for (const RectTransform* r = this; r != nullptr;) {
        chain.push_back(r);
        if (r->OwnRootCanvas() != nullptr)
            break;
        r = r->ParentRect();
    }
    mapping.steps.resize(chain.size());
    Rect parentRect = Rect::zero;
    for (std::size_t i = chain.size(); i-- > 0;) {
        const RectTransform& r = *chain[i];
        CanvasMapping::Step& step = mapping.steps[i];
        Vector2 size;
        if (const Canvas* canvas = r.OwnRootCanvas()) {
            size = canvas->CanvasSize();
            step = {size * r.pivot, Vector2::one, true};
        } else {
            size = r.SizeIn(parentRect);
            step = {r.PivotIn(parentRect), Scale2(*r.gameObject), false};
        }
        parentRect = r.RectOfSize(size);
    }
    mapping.localRect = parentRect;
    return mapping;
}

Vector2 RectTransform::CanvasMapping::ToCanvas(Vector2 local) const {
    for (const Step& step : steps)
        local = step.root ? step.pivot + local : step.pivot + step.scale * local;
    return local;
}

Vector2 RectTransform::CanvasMapping::ToLocal(Vector2 point) const {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->root) {
            point = point - it->pivot;
            continue;
        }
        Vector2 d = point - it->pivot;
        point = {it->scale.x != 0.0f ? d.x / it->scale.x : nan,
                 it->scale.y != 0.0f ? d.y / it->scale.y : nan};
    }
    return point;
}

Vector2 RectTransform::LocalToCanvas(const Vector2& local) const {
    return MappingToCanvas().ToCanvas(local);
}

Vector2 RectTransform::CanvasToLocal(const Vector2& canvasPoint) const {
    return MappingToCanvas().ToLocal(canvasPoint);
}

Rect RectTransform::CanvasRect() const {
    const CanvasMapping mapping = MappingToCanvas();
    const Rect& r = mapping.LocalRect();
    Vector2 a = mapping.ToCanvas(r.min());
    Vector2 b = mapping.ToCanvas(r.max());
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

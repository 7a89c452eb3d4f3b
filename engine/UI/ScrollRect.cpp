#include "engine/UI/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/Core/GameObject.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Core/Runtime.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/PointerEventData.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Field("verticalBar", &ScrollRect::verticalBar);
}
TAVRIN_REGISTER_COMPONENT(ScrollRect);

namespace {
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f)
        return 0.0f;
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}
}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get())
        return v;
    return RectTransform::Of(*gameObject);
}

Rect ScrollRect::ViewBounds() const {
    RectTransform* view = ViewRect();
    return view != nullptr ? view->LocalRect() : Rect::zero;
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* view = ViewRect();
    RectTransform* c = content.Get();
    if (view == nullptr || c == nullptr)
        return Rect::zero;
    Rect canvasRect = c->CanvasRect();
    Vector2 a = view->CanvasToLocal(canvasRect.min());
    Vector2 b = view->CanvasToLocal(canvasRect.max());
    Vector2 min = Vector2::Min(a, b);
    Vector2 size = Vector2::Max(a, b) - min;
    // Content smaller than the view is treated as view-sized, grown around its pivot.
    Rect viewRect = view->LocalRect();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = viewRect.size()[axis] - size[axis];
        if (excess > 0.0f) {
            min[axis] -= excess * c->pivot[axis];
            size[axis] = viewRect.size()[axis];
        }
    }
    return Rect(min, size);
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    if (movementType == MovementType::Unrestricted)
        return Vector2();
    return OffsetWithin(ContentBounds(), ViewBounds(), delta);
}

Vector2 ScrollRect::OffsetWithin(const Rect& content, const Rect& view,
                                 const Vector2& delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted)
        return offset;
    Vector2 min = content.min();
    Vector2 max = content.max();
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > view.xMin())
            offset.x = view.xMin() - min.x;
        else if (max.x < view.xMax())
            offset.x = view.xMax() - max.x;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < view.yMax())
            offset.y = view.yMax() - max.y;
        else if (min.y > view.yMin())
            offset.y = view.yMin() - min.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (c == nullptr)
        return;
    if (!horizontal)
        position.x = c->anchoredPosition.x;
    if (!vertical)
        position.y = c->anchoredPosition.y;
    c->anchoredPosition = position;
}

Vector2 ScrollRect::NormalizedPosition() const {
    return NormalizedWithin(ContentBounds(), ViewBounds());
}

Vector2 ScrollRect::NormalizedWithin(const Rect& content, const Rect& view) {
    Vector2 result;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = content.size()[axis] - view.size()[axis];
        float viewMin = view.min()[axis];
        float contentMin = content.min()[axis];
        if (hidden <= 0.0f)
            result[axis] = viewMin > contentMin + 0.001f ? 1.0f : 0.0f;
        else
            result[axis] = (viewMin - contentMin) / hidden;
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(const Vector2& value) {
    SetNormalizedPositionAlong(0, value.x);
    SetNormalizedPositionAlong(1, value.y);
}

void ScrollRect::SetNormalizedPositionAlong(int axis, float value) {
    RectTransform* c = content.Get();
    if (c == nullptr || !std::isfinite(value))
        return;
    Rect content = ContentBounds();
    Rect view = ViewBounds();
    float hidden = content.size()[axis] - view.size()[axis];
    float wantedMin = view.min()[axis] - value * hidden;
    float shift = wantedMin - content.min()[axis];
    if (std::abs(shift) <= 0.001f)
        return;
    Vector2 before = NormalizedPosition();
    c->anchoredPosition[axis] += shift;
    velocity[axis] = 0.0f;
    NotifyIfMoved(before);
}

bool ScrollRect::PointerInViewport(const PointerEventData& data, Vector2& local) const {
    RectTransform* view = ViewRect();
    Canvas* canvas = Canvas::RootOf(*gameObject);
    if (view == nullptr || canvas == nullptr)
        return false;
    local = view->CanvasToLocal(data.position / canvas->ScaleFactor());
    return std::isfinite(local.x) && std::isfinite(local.y);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left)
        velocity = Vector2::zero;
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndEnabled() || content.Get() == nullptr)
        return;
    // From where the press began, so the content follows the pointer exactly.
    PointerEventData start = data;
    start.position = data.pressPosition;
    Vector2 local;
    if (!PointerInViewport(start, local))
        return;
    pointerStartLocal = local;
    contentStartPosition = content->anchoredPosition;
    previousPosition = contentStartPosition;
    dragging = true;
    onBeginDrag.Invoke(data);
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging || data.button != PointerButton::Left || content.Get() == nullptr)
        return;
    Vector2 local;
    if (!PointerInViewport(data, local))
        return;
    Vector2 before = NormalizedPosition();
    Vector2 position = contentStartPosition + (local - pointerStartLocal);
    Vector2 offset = CalculateOffset(position - content->anchoredPosition);
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect view = ViewBounds();
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(position);
    NotifyIfMoved(before);
    onDrag.Invoke(data);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !dragging)
        return;
    dragging = false;
    onEndDrag.Invoke(data);
}

void ScrollRect::OnScroll(PointerEventData& data) {
    RectTransform* c = content.Get();
    if (c == nullptr || !IsActiveAndEnabled())
        return;
    // Wheel up shows what is above: the content moves down.
    Vector2 delta = data.scrollDelta;
    delta.y *= -1.0f;
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 before = NormalizedPosition();
    Vector2 position = c->anchoredPosition + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - c->anchoredPosition);
    SetContentAnchoredPosition(position);
    NotifyIfMoved(before);
}

void ScrollRect::OnDisable() {
    dragging = false;
    velocity = Vector2::zero;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (c == nullptr)
        return;
    float dt = gameObject->Owner().Clock().unscaledDeltaTime;
    // Bounds are measured once and reused unless this frame moves the content: a resting view
    // costs one walk of the content's and viewport's chains, not one per question.
    const Rect view = ViewBounds();
    Rect bounds = ContentBounds();
    Vector2 offset = OffsetWithin(bounds, view, Vector2::zero);
    if (!dragging && dt > 0.0f && (offset != Vector2::zero || velocity != Vector2::zero)) {
        Vector2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity[axis];
                float smoothTime = std::max(elasticity, 0.001f);
                position[axis] = Mathf::SmoothDamp(
                    c->anchoredPosition[axis], c->anchoredPosition[axis] + offset[axis], speed,
                    smoothTime, std::numeric_limits<float>::infinity(), dt);
                if (std::abs(speed) < 1.0f)
                    speed = 0.0f;
                velocity[axis] = speed;
            } else if (inertia) {
                velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[axis]) < 1.0f)
                    velocity[axis] = 0.0f;
                position[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition);
        SetContentAnchoredPosition(position);
        bounds = ContentBounds();
    }
    if (dragging && inertia && dt > 0.0f) {
        Vector2 newVelocity = (c->anchoredPosition - previousPosition) / dt;
        velocity = Vector2::Lerp(velocity, newVelocity, dt * 10.0f);
    }
    previousPosition = c->anchoredPosition;
    // Layout and movement since the last look count as moves too.
    const Vector2 now = NormalizedWithin(bounds, view);
    const bool moved = hasBaseline && now != lastSeen;
    hasBaseline = true;
    lastSeen = now;
    if (moved) {
        onValueChanged.Invoke(now);
        // A listener may have moved the content again.
        lastSeen = NormalizedPosition();
    }
    UpdateBar(bounds, view);
}

void ScrollRect::UpdateBar(const Rect& bounds, const Rect& view) {
    RectTransform* bar = verticalBar.Get();
    if (bar == nullptr)
        return;
    const float shown = bounds.height > 0.0f ? Mathf::Clamp01(view.height / bounds.height) : 1.0f;
    const bool needed = shown < 0.999f;
    if (Graphic* graphic = bar->gameObject->GetComponent<Graphic>().Get())
        graphic->SetEnabled(needed);
    if (!needed)
        return;
    // 1 shows the top: the bar then sits at the top of its track.
    const float bottom = (1.0f - shown) * Mathf::Clamp01(lastSeen.y);
    bar->anchorMin.y = bottom;
    bar->anchorMax.y = bottom + shown;
}

void ScrollRect::NotifyIfMoved(const Vector2& before) {
    Vector2 now = NormalizedPosition();
    lastSeen = now;
    if (now != before)
        onValueChanged.Invoke(now);
}

}  // namespace Engine

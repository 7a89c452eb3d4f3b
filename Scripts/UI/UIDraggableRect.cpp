/*
 * Moves a panel between two bounds by drag, tap and snap. The press and release messages set the
 * drag state and its times; Update applies the pointer's movement, measures the distance to both
 * bounds and glides a released panel, and LateUpdate clamps the result. A release relies on the
 * distances from the last Update to choose a direction, which autoScroll holds: 0 for none, 1
 * towards boundsMax, 2 towards boundsMin.
 */
#include "Scripts/UI/UIDraggableRect.h"

#include <algorithm>

#include "Scripts/UI/GameUI.h"

using Engine::Vector2;

void UIDraggableRect::Reflect(Engine::TypeBuilder<UIDraggableRect>& t) {
    t.Field("boundsMin", &UIDraggableRect::boundsMin)
        .Field("boundsMax", &UIDraggableRect::boundsMax)
        .Field("multiplier", &UIDraggableRect::multiplier)
        .Field("initialOffset", &UIDraggableRect::initialOffset)
        .Field("autoPosition", &UIDraggableRect::autoPosition)
        .Field("distSnap", &UIDraggableRect::distSnap);
    t.Message("OnPressed", &UIDraggableRect::OnPressed)
        .Message("OnReleased", &UIDraggableRect::OnReleased)
        .Message("ScrollUp", &UIDraggableRect::ScrollUp)
        .Message("GoToMin", &UIDraggableRect::GoToMin)
        .Message("GoToMax", &UIDraggableRect::GoToMax);
}

float UIDraggableRect::Now() {
    return static_cast<float>(Engine::Time::UnscaledTime());
}

bool UIDraggableRect::BoundsInUse() const {
    // Two zero bounds mean no bounds: automatic motion and clamping are then both off.
    return boundsMin != Vector2::zero || boundsMax != Vector2::zero;
}

void UIDraggableRect::Start() {
    rectTransform = GetComponent<Engine::RectTransform>();
    if (Engine::Transform* arrow = transform->Find("SlidingTab/Image")) {
        arrowRect = arrow->gameObject->GetComponent<Engine::RectTransform>();
        arrowScale = arrow->LocalScale();
    }
}

void UIDraggableRect::OnPressed() {
    isDragging = true;
    // Zero marks "no earlier position", so the first frame of a drag only records the pointer and
    // the panel does not jump.
    lastMousePos = Vector2::zero;
    lastPressed = Now();
}

void UIDraggableRect::OnReleased() {
    isDragging = false;
    draggingEnded = Now();
    // A press shorter than a quarter of a second is a tap and sends the panel to the opposite
    // bound.
    if (draggingEnded - lastPressed < 0.25f) {
        if (distMin < distSnap)
            autoScroll = 1;
        else if (distMax < distSnap)
            autoScroll = 2;
    }
}

void UIDraggableRect::ScrollUp() {
    isDragging = false;
    // Renewing lastPressed opens the half second in which Update glides; an old time would cancel
    // the scroll at once.
    draggingEnded = lastPressed = Now();
    autoScroll = 1;
}

void UIDraggableRect::GoToMin() {
    if (rectTransform)
        rectTransform->anchoredPosition = boundsMin;
}

void UIDraggableRect::GoToMax() {
    if (rectTransform)
        rectTransform->anchoredPosition = boundsMax;
}

float UIDraggableRect::xDelta() const {
    const float span = boundsMax.x - boundsMin.x;
    // A zero span would divide by zero. With bounds at 100 and 500, x = 200 gives 0.25.
    if (!rectTransform || span == 0.0f)
        return 0.0f;
    return Engine::Mathf::Clamp01((rectTransform->anchoredPosition.x - boundsMin.x) / span);
}

float UIDraggableRect::yDelta() const {
    const float span = boundsMax.y - boundsMin.y;
    if (!rectTransform || span == 0.0f)
        return 0.0f;
    return Engine::Mathf::Clamp01((rectTransform->anchoredPosition.y - boundsMin.y) / span);
}

void UIDraggableRect::Glide(const Vector2& target) {
    Vector2& position = rectTransform->anchoredPosition;
    // A frame of 0.02 s covers 30 % of the remaining way, so the motion slows near its target; the
    // clamp prevents overshoot in long frames.
    const float fraction = Engine::Mathf::Clamp01(Engine::Time::UnscaledDeltaTime() * 15.0f);
    position = position + (target - position) * fraction;
}

void UIDraggableRect::Update() {
    Engine::RectTransform* rt = rectTransform.Get();
    if (rt == nullptr)
        return;
    if (isDragging) {
        const Vector2 p = GameUI::PointerPosition();
        if (lastMousePos != Vector2::zero)
            rt->anchoredPosition =
                rt->anchoredPosition + Vector2::Scale(p - lastMousePos, multiplier) + initialOffset;
        lastMousePos = p;
    }
    distMin = Vector2::Distance(rt->anchoredPosition, boundsMin);
    distMax = Vector2::Distance(rt->anchoredPosition, boundsMax);
    if (!isDragging && BoundsInUse() && autoPosition) {
        const float now = Now();
        if (autoScroll > 0) {
            // Counted from the press, so a tap held for 0.2 s leaves about 0.3 s of glide.
            if (now - lastPressed > 0.5f)
                autoScroll = 0;
            else
                Glide(autoScroll == 1 ? boundsMax : boundsMin);
        } else if (now - draggingEnded > 0.3f) {
            if (distMin < distSnap)
                Glide(boundsMin);
            else if (distMax < distSnap)
                Glide(boundsMax);
        }
    }
    if (Engine::RectTransform* arrow = arrowRect.Get()) {
        Engine::Vector3 scale = arrow->transform->LocalScale();
        // Between the two snap zones neither branch applies and the arrow keeps its last
        // direction.
        if (distMin < distSnap)
            scale.x = -arrowScale.x;
        else if (distMax < distSnap)
            scale.x = arrowScale.x;
        arrow->transform->SetLocalScale(scale);
    }
}

void UIDraggableRect::LateUpdate() {
    Engine::RectTransform* rt = rectTransform.Get();
    if (rt == nullptr || !BoundsInUse())
        return;
    Vector2& p = rt->anchoredPosition;
    // std::clamp needs its low limit no greater than its high one, so the bounds are sorted on
    // each axis and boundsMin may hold the larger value.
    p.x = std::clamp(p.x, std::min(boundsMin.x, boundsMax.x), std::max(boundsMin.x, boundsMax.x));
    p.y = std::clamp(p.y, std::min(boundsMin.y, boundsMax.y), std::max(boundsMin.y, boundsMax.y));
}

TAVRIN_REGISTER_COMPONENT(UIDraggableRect);

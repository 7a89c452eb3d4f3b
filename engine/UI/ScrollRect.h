#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"
#include "engine/UI/EventHandlers.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

class RectTransform;

// A scroll view: content (a child of viewport, unscaled) moves inside viewport (the scroll
// view's own rectangle when not set) by dragging and by the wheel.
//
// Normalised positions run 0..1 per axis: horizontal 0 shows the content's left edge, 1 its
// right edge; vertical 0 shows the bottom, 1 the top. Content smaller than the viewport counts
// as viewport-sized. Clamped keeps the content covering the viewport; Elastic lets it be pulled
// past and springs back (elasticity seconds); with inertia it keeps moving after a drag at
// `velocity` (canvas units per second), slowing by decelerationRate per second. Movement runs
// on the unscaled clock in LateUpdate.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    TAVRIN_COMPONENT(ScrollRect, Component)
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    static void Reflect(TypeBuilder<ScrollRect>& t);

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    // A bar along the view's side that shows how much of the content is in view and where:
    // its vertical anchors are set to the shown part each frame, and its graphic shows only
    // while the content is taller than the view.
    Handle<RectTransform> verticalBar;

    Vector2 velocity;

    // Raised with the normalised position whenever the content moved.
    UIEvent<Vector2> onValueChanged;
    UIEvent<const PointerEventData&> onBeginDrag;
    UIEvent<const PointerEventData&> onDrag;
    UIEvent<const PointerEventData&> onEndDrag;

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(const Vector2& value);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPositionAlong(0, value); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPositionAlong(1, value); }
    void StopMovement() { velocity = Vector2::zero; }
    bool IsDragging() const { return dragging; }

    RectTransform* ViewRect() const;
    // The content's rectangle in the viewport's local space, at least viewport-sized.
    Rect ContentBounds() const;
    Rect ViewBounds() const;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void SetNormalizedPositionAlong(int axis, float value);
    void UpdateBar(const Rect& bounds, const Rect& view);
    // How far content moved by `delta` would have to move back to cover the viewport.
    Vector2 CalculateOffset(const Vector2& delta) const;
    Vector2 OffsetWithin(const Rect& content, const Rect& view, const Vector2& delta) const;
    static Vector2 NormalizedWithin(const Rect& content, const Rect& view);
    void SetContentAnchoredPosition(Vector2 position);
    bool PointerInViewport(const PointerEventData& data, Vector2& local) const;
    void NotifyIfMoved(const Vector2& before);

    bool dragging = false;
    Vector2 pointerStartLocal;
    Vector2 contentStartPosition;
    Vector2 previousPosition;
    Vector2 lastSeen;
    bool hasBaseline = false;
};

}  // namespace Engine

#pragma once

#include <cstdint>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class Canvas;
class GameObject;

// The rectangle of an interface object, placed relative to its parent's rectangle.
//
// anchorMin and anchorMax are fractions of the parent's rectangle (0,0 bottom left, 1,1 top
// right); equal anchors pin the object to one point, different anchors stretch it with the
// parent. sizeDelta is the size beyond the distance between the anchors; anchoredPosition
// moves the pivot away from the point the pivot selects between the anchors. Local
// coordinates have their origin at the pivot; y points up. The root canvas's rectangle is the
// canvas itself, whatever these fields say.
//
// Canvas space has its origin at the bottom-left corner of the root canvas, in canvas units
// (screen pixels divided by the canvas's scale factor). The object's local scale (x, y) is
// honoured; rotation is not part of interface layout.
//
// An object without a RectTransform inside an interface tree passes its parent's rectangle
// through unchanged.
class RectTransform : public Component {
    TAVRIN_COMPONENT(RectTransform, Component)
public:
    // The steps from one rectangle's local space up to canvas space, worked out once for the
    // many points of a drawing or a hit test. It answers exactly as LocalToCanvas and
    // CanvasToLocal (they use it), for the rectangles as they were when it was made.
    class CanvasMapping {
    public:
        Vector2 ToCanvas(Vector2 local) const;
        Vector2 ToLocal(Vector2 canvasPoint) const;
        // The rectangle's own LocalRect().
        const Rect& LocalRect() const { return localRect; }

    private:
        friend class RectTransform;
        struct Step {
            Vector2 pivot;  // in the parent's local space (the canvas for a root canvas)
            Vector2 scale;
            bool root;  // a root canvas: no scale, and the last step
        };
        std::vector<Step> steps;  // this rectangle first
        Rect localRect;
    };

    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    static void Reflect(TypeBuilder<RectTransform>& t);

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    // The rectangle in local space (origin at the pivot).
    Rect LocalRect() const;
    Vector2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    // The pivot in the parent's local space.
    Vector2 LocalPivotPosition() const;
    // The rectangle in the parent's local space (scale applied).
    Rect RectInParent() const;
    // The rectangle in canvas space.
    Rect CanvasRect() const;
    Vector2 LocalToCanvas(const Vector2& local) const;
    CanvasMapping MappingToCanvas() const;
    Vector2 CanvasToLocal(const Vector2& canvasPoint) const;
    bool ContainsCanvasPoint(const Vector2& canvasPoint) const;

    // The nearest ancestor with a RectTransform, or nullptr.
    RectTransform* ParentRect() const;
    // The rectangle the anchors refer to, in the parent's local space.
    Rect ParentLocalRect() const;

    // The lower-left corner relative to the lower-left anchor, and the upper-right corner
    // relative to the upper-right anchor. Setting one keeps the other corner in place.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    void SetOffsetMin(const Vector2& value);
    void SetOffsetMax(const Vector2& value);

    // Makes the rectangle `size` long along the axis, keeping its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rectangle to one parent edge, `inset` from it and `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Stretches the rectangle over the whole parent rectangle.
    void StretchToParent();

    // This object's canvas when it is a root canvas, else nullptr.
    const Canvas* OwnRootCanvas() const;

    // The RectTransform of an object, or nullptr.
    static RectTransform* Of(const GameObject& object);
    // The RectTransform of an object, added when it has none.
    static RectTransform& Ensure(GameObject& object);
    // The canvas-space rectangle of any interface object, passing through objects without a
    // RectTransform.
    static Rect CanvasRectOf(const GameObject& object);

private:
    // The parent rectangle and own root canvas, found by walking the tree and kept until the
    // tree's shape changes (objects, components or parents): every size and position asks.
    struct Links {
        bool known = false;
        std::uint64_t treeAt = 0;
        RectTransform* parent = nullptr;
        const Canvas* rootCanvas = nullptr;
    };
    const Links& Linked() const;
    Vector2 SizeIn(const Rect& parentLocal) const;
    Vector2 PivotIn(const Rect& parentLocal) const;
    Rect RectOfSize(const Vector2& size) const;

    mutable Links links;
};

}  // namespace Engine

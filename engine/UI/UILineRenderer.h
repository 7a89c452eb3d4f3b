#pragma once

#include <array>
#include <vector>

#include "engine/UI/Graphic.h"

namespace Engine {

// A polyline drawn in the object's rectangle (an elevation profile, a power graph). Points
// are in local space measured from the rectangle's lower-left corner, or with relativeSize
// as fractions of the rectangle (0..1). Each segment is a quad lineThickness wide.
class UILineRenderer : public Graphic {
    TAVRIN_COMPONENT(UILineRenderer, Graphic)
public:
    static void Reflect(TypeBuilder<UILineRenderer>& t);

    std::vector<Vector2> points;
    float lineThickness = 2.0f;
    bool relativeSize = false;

    // The points in local space (origin at the pivot).
    std::vector<Vector2> LocalPoints() const;
    // Per segment the four corners of its quad in local space, counter-clockwise.
    std::vector<std::array<Vector2, 4>> SegmentQuads() const;
    // The length of the polyline in local units.
    float Length() const;
    void PopulateMesh(std::vector<UIVertex>& triangles) const override;
};

}  // namespace Engine

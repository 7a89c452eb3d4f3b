/*
 * Turns a list of points into a thick polyline. LocalPoints places the points in the rectangle,
 * SegmentQuads widens each pair of neighbours into a quad, and PopulateMesh splits the quads into
 * triangles; Length measures the same placed points.
 */
#include "engine/UI/UILineRenderer.h"

#include "engine/Core/MathCodecs.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void UILineRenderer::Reflect(TypeBuilder<UILineRenderer>& t) {
    t.Field("points", &UILineRenderer::points)
        .Field("lineThickness", &UILineRenderer::lineThickness)
        .Field("relativeSize", &UILineRenderer::relativeSize);
}
void UILineRenderer::PopulateMesh(std::vector<UIVertex>& triangles) const {
    for (const auto& q : SegmentQuads()) {
        // Two triangles share the diagonal from corner 0 to corner 2 and keep the quad's winding.
        for (int corner : {0, 1, 2, 0, 2, 3})
            triangles.push_back({q[static_cast<std::size_t>(corner)], color});
    }
}

TAVRIN_REGISTER_COMPONENT(UILineRenderer);

std::vector<Vector2> UILineRenderer::LocalPoints() const {
    RectTransform* own = GetRectTransform();
    Rect r = own != nullptr ? own->LocalRect() : Rect::zero;
    std::vector<Vector2> out;
    out.reserve(points.size());
    // With a rectangle from (-50, -20) sized (100, 40), the relative point (0.5, 0.5) lands on (0,
    // 0).
    for (const Vector2& p : points)
        out.push_back(r.min() + (relativeSize ? p * r.size() : p));
    return out;
}

std::vector<std::array<Vector2, 4>> UILineRenderer::SegmentQuads() const {
    std::vector<Vector2> local = LocalPoints();
    std::vector<std::array<Vector2, 4>> quads;
    float half = lineThickness * 0.5f;
    // Starting at 1 means that fewer than two points give no quads.
    for (std::size_t i = 1; i < local.size(); ++i) {
        Vector2 a = local[i - 1];
        Vector2 b = local[i];
        // Half the thickness goes to each side. From (0, 0) to (10, 0) at thickness 2, the corners
        // are (0, -1), (10, -1), (10, 1) and (0, 1).
        Vector2 normal = Vector2::Perpendicular((b - a).Normalized()) * half;
        quads.push_back({a - normal, b - normal, b + normal, a + normal});
    }
    return quads;
}

float UILineRenderer::Length() const {
    std::vector<Vector2> local = LocalPoints();
    float total = 0.0f;
    for (std::size_t i = 1; i < local.size(); ++i)
        total += Vector2::Distance(local[i - 1], local[i]);
    return total;
}

}  // namespace Engine

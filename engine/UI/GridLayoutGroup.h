#pragma once

#include "engine/Math/Vector2.h"
#include "engine/UI/LayoutGroup.h"

namespace Engine {

// Children in cells of one size, filling lines along startAxis from startCorner and wrapping
// onto the next line when the line is full: by the group's width (Flexible) or at a fixed
// number of columns or rows.
class GridLayoutGroup : public LayoutGroup {
    TAVRIN_COMPONENT(GridLayoutGroup, LayoutGroup)
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    static void Reflect(TypeBuilder<GridLayoutGroup>& t);

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    // Cells per line across the group's current width (Flexible).
    int FlexibleCount(int axis) const;
};

}  // namespace Engine

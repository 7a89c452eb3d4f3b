/*
 * Measures and places children in a grid of equal cells. The horizontal passes must come before
 * the vertical ones: in Flexible mode the row count depends on the group's current width.
 * SetLayoutVertical places the children on both axes, because a child's column and row both follow
 * from the same line length.
 */
#include "engine/UI/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Core/MathCodecs.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}
TAVRIN_REGISTER_COMPONENT(GridLayoutGroup);

namespace {
int CeilDiv(int a, int b) {
    return b <= 0 ? a : (a + b - 1) / b;
}
}  // namespace

int GridLayoutGroup::FlexibleCount(int axis) const {
    float step = cellSize[axis] + spacing[axis];
    if (step <= 0.0f)
        return INT_MAX;
    // The last cell has no spacing after it, so one spacing is added to the room: 320 wide with
    // cells of 100 and spacing 10 gives 330 / 110 = 3. The small extra keeps rounding from losing
    // a cell that just fits.
    float room = OwnSize(axis) - PaddingAlong(axis) + spacing[axis] + 0.001f;
    return std::max(1, static_cast<int>(std::floor(room / step)));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int n = static_cast<int>(rectChildren.size());
    int count = std::max(1, constraintCount);
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = count;
    } else if (constraint == Constraint::FixedRowCount) {
        // Rounded up so that a part-filled column counts: 7 children in 3 rows need 3 columns.
        minColumns = preferredColumns = CeilDiv(n, count);
    } else {
        minColumns = 1;
        // Aims at a roughly square grid: 10 children prefer 4 columns, yet the group can shrink to
        // 1.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    auto span = [&](int columns) {
        // Each column brings one spacing and the surplus one is taken off: 3 columns of 100 with
        // spacing 10 and no padding span 330 - 10 = 320.
        return PaddingAlong(0) + (cellSize.x + spacing.x) * static_cast<float>(columns) - spacing.x;
    };
    // An empty Flexible grid has a preferred count of 0, which is raised here to the minimum of 1.
    SetLayoutInputForAxis(span(minColumns), span(std::max(minColumns, preferredColumns)), 0.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int n = static_cast<int>(rectChildren.size());
    int count = std::max(1, constraintCount);
    int rows;
    if (constraint == Constraint::FixedColumnCount)
        rows = CeilDiv(n, count);
    else if (constraint == Constraint::FixedRowCount)
        rows = count;
    else
        rows = CeilDiv(n, FlexibleCount(0));
    float space = PaddingAlong(1) + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
    // Minimum and preferred are the same, so the grid does not offer to give up height that its
    // rows need.
    SetLayoutInputForAxis(space, space, 0.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    for (RectTransform* child : rectChildren) {
        child->anchorMin = Vector2(0.0f, 1.0f);
        child->anchorMax = Vector2(0.0f, 1.0f);
        child->sizeDelta = cellSize;
    }
}

void GridLayoutGroup::SetLayoutVertical() {
    int n = static_cast<int>(rectChildren.size());
    // Without children the clamps below would have an upper bound of 0 under a lower bound of 1,
    // which std::clamp does not allow.
    if (n == 0)
        return;
    int count = std::max(1, constraintCount);
    int cellsX, cellsY;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        cellsY = n > cellsX ? CeilDiv(n, cellsX) : 1;
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        cellsX = n > cellsY ? CeilDiv(n, cellsY) : 1;
    } else {
        cellsX = FlexibleCount(0);
        cellsY = FlexibleCount(1);
    }
    // The enum values encode the corner: the remainder by 2 is the right side, the quotient the
    // lower side. LowerLeft = 2 gives 0 and 1.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perLine, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perLine = cellsX;
        // Counts only the cells in use, so that alignment works on the real block: 2 children in a
        // grid 5 columns wide are aligned as 2 columns.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, CeilDiv(n, perLine));
    } else {
        perLine = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, CeilDiv(n, perLine));
    }
    Vector2 required(
        static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
    Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < n; ++i) {
        // With 3 per line along the horizontal axis, child 3 lands at x 0, y 1; from a right-hand
        // corner and 3 columns in use, x becomes 3 - 1 - 0 = 2.
        int x = startAxis == Axis::Horizontal ? i % perLine : i / perLine;
        int y = startAxis == Axis::Horizontal ? i / perLine : i % perLine;
        if (cornerX == 1)
            x = actualX - 1 - x;
        if (cornerY == 1)
            y = actualY - 1 - y;
        SetChildAlongAxis(*rectChildren[static_cast<std::size_t>(i)], 0,
                          start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
        SetChildAlongAxis(*rectChildren[static_cast<std::size_t>(i)], 1,
                          start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
    }
}

}  // namespace Engine

#pragma once

#include "engine/UI/LayoutGroup.h"

namespace Engine {

// Children in one row or column, `spacing` apart. With childControlWidth/Height the group
// sizes its children from their layout sizes (min, preferred, then flexible share of what
// is left); without, their sizes stay. childForceExpand makes each child take a share of
// spare room (at least flexible 1).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    TAVRIN_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)
public:
    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

    float spacing = 0.0f;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform& child, int axis, bool controlSize, bool forceExpand,
                       float& min, float& preferred, float& flexible) const;
};

}  // namespace Engine

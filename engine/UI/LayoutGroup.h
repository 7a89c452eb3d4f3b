#pragma once

#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/UI/LayoutInterfaces.h"
#include "engine/UI/RectOffset.h"
#include "engine/UI/TextAnchor.h"

namespace Engine {

class RectTransform;

// Base of the groups that place their children's rectangles: the active children with a
// RectTransform, in sibling order, except those whose LayoutElement says ignoreLayout. Placed
// children are anchored to the group's top-left corner. The group's own sizes (for a group
// or fitter above) are its children's sizes plus padding.
class LayoutGroup : public Component,
                    public ILayoutElement,
                    public ILayoutInput,
                    public ILayoutController {
    TAVRIN_COMPONENT(LayoutGroup, Component)
public:
    static void Reflect(TypeBuilder<LayoutGroup>& t);

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void CalculateLayoutInputHorizontal() override;
    float MinWidth() const override { return totalMin[0]; }
    float PreferredWidth() const override { return totalPreferred[0]; }
    float FlexibleWidth() const override { return totalFlexible[0]; }
    float MinHeight() const override { return totalMin[1]; }
    float PreferredHeight() const override { return totalPreferred[1]; }
    float FlexibleHeight() const override { return totalFlexible[1]; }
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

    const std::vector<RectTransform*>& RectChildren() const { return rectChildren; }

protected:
    void CollectChildren();
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    // Where content of that size starts on the axis, from the left or the top edge.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0 at the left / top, 1 at the right / bottom.
    float GetAlignmentOnAxis(int axis) const;
    float PaddingAlong(int axis) const;
    // Puts a child `pos` from the left or top edge along the axis (and sizes it when size >= 0).
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size = -1.0f);
    float OwnSize(int axis) const;

    std::vector<RectTransform*> rectChildren;

private:
    float totalMin[2] = {0, 0};
    float totalPreferred[2] = {0, 0};
    float totalFlexible[2] = {0, 0};
};

}  // namespace Engine

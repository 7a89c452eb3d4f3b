/*
 * Measures and places children in a line, for rows and columns alike. Axis 0 is width and axis 1
 * height; comparing the axis with isVertical tells whether sizes add up along the line or overlap
 * across it. CalcAlongAxis records the group's totals, and SetChildrenAlongAxis reads them back to
 * share out the actual size, so measuring must come first on each axis. Both take child sizes from
 * GetChildSizes, which keeps the totals and the placing in agreement.
 */
#include "engine/UI/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/Core/GameObject.h"
#include "engine/UI/LayoutUtility.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform& child, int axis,
                                                    bool controlSize, bool forceExpand, float& min,
                                                    float& preferred, float& flexible) const {
    // A child the group does not control counts with its present size as both minimum and
    // preferred, so its slot is not squeezed below that.
    if (!controlSize) {
        min = child.sizeDelta[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(*child.gameObject, axis);
        preferred = LayoutUtility::GetPreferredSize(*child.gameObject, axis);
        flexible = LayoutUtility::GetFlexibleSize(*child.gameObject, axis);
    }
    // Applies to uncontrolled children too: their slot grows while the child keeps its size.
    if (forceExpand)
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = PaddingAlong(axis);
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True when the axis runs across the line: a row measured on axis 1 gives false != true. A
    // column on axis 1 gives true != true, so its heights add up.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            // Across the line the largest child decides, and padding is counted once for each
            // candidate.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            // Spacing is added after each child and the last one removed after the loop: minimums
            // of 50 and 70 with spacing 10 give 60 + 80 - 10 = 130. An empty group keeps its bare
            // padding.
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !rectChildren.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    // A child may report a preferred size below its minimum; the total is kept in order for the
    // interpolation during placing.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = OwnSize(axis);
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    if (alongOtherAxis) {
        float innerSize = size - PaddingAlong(axis);
        for (RectTransform* child : rectChildren) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            // A flexible child fills the inner size, others stop at preferred: with 80 inside,
            // minimum 20 and preferred 50 the result is 80 or 50. The inner std::max keeps the
            // clamp's upper bound from falling below its lower one.
            float required =
                std::clamp(innerSize, min, std::max(min, flexible > 0.0f ? size : preferred));
            float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // Aligns the child within its slot: 40 wide in a slot of 100 at alignment 0.5
                // starts 30 in.
                float offsetInCell = (required - child->sizeDelta[axis]) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float totalMin = axis == 0 ? MinWidth() : MinHeight();
    float totalPreferred = axis == 0 ? PreferredWidth() : PreferredHeight();
    float totalFlexible = axis == 0 ? FlexibleWidth() : FlexibleHeight();
    float flexibleMultiplier = 0.0f;
    float surplus = size - totalPreferred;
    if (surplus > 0.0f) {
        // With no child to take the surplus, the whole block is aligned instead. Padding is taken
        // off because the offset is asked for the content alone. Otherwise a surplus of 60 over a
        // flexible total of 3 gives 20 per unit.
        if (totalFlexible == 0.0f)
            pos = GetStartOffset(axis, totalPreferred - PaddingAlong(axis));
        else
            flexibleMultiplier = surplus / totalFlexible;
    }
    float minMaxLerp = 0.0f;
    // Equal totals would divide by zero. Between them children shrink together: minimum 100,
    // preferred 200 and size 150 put each halfway. Below the minimum the clamp gives 0, so
    // children keep their minimum and overflow.
    if (totalMin != totalPreferred)
        minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
    for (RectTransform* child : rectChildren) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        float childSize =
            Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->sizeDelta[axis]) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Advances by the slot, not the child's own size, so the offset above does not shift later
        // children.
        pos += childSize + spacing;
    }
}

}  // namespace Engine

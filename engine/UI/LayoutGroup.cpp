/*
 * Gives layout groups their shared steps: gathering the children, storing the group's sizes per
 * axis, and turning an offset from the top-left corner into anchored positions. The children are
 * gathered in the horizontal input step, so a group that overrides it has to call CollectChildren
 * itself before it uses rectChildren.
 */
#include "engine/UI/LayoutGroup.h"

#include "engine/Core/GameObject.h"
#include "engine/UI/LayoutUtility.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UICodecs.h"

namespace Engine {

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    t.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

void LayoutGroup::CollectChildren() {
    rectChildren.clear();
    for (Transform* child : transform->Children()) {
        GameObject& object = *child->gameObject;
        if (!object.ActiveInHierarchy() || LayoutUtility::IgnoresLayout(object))
            continue;
        if (RectTransform* rect = RectTransform::Of(object))
            rectChildren.push_back(rect);
    }
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin[axis] = min;
    totalPreferred[axis] = preferred;
    totalFlexible[axis] = flexible;
}

float LayoutGroup::PaddingAlong(int axis) const {
    return axis == 0 ? padding.Horizontal() : padding.Vertical();
}

float LayoutGroup::OwnSize(int axis) const {
    RectTransform* own = RectTransform::Of(*gameObject);
    return own == nullptr ? 0.0f : (axis == 0 ? own->Width() : own->Height());
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    Vector2 f = TextAnchorFraction(childAlignment);
    // The anchor fraction counts up from the bottom but layout runs down from the top, hence the
    // flip on y.
    return axis == 0 ? f.x : 1.0f - f.y;
}

// Shares out the space left over by the alignment. In a group 200 wide with 10 of padding on each
// side, content of 100 leaves 80, so centred content starts at 10 + 40 = 50. Content that is too
// large makes the surplus negative and moves the start back.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + PaddingAlong(axis);
    float surplus = OwnSize(axis) - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Anchored to the top-left corner: x grows right, positions along y grow downwards.
    child.anchorMin[axis] = axis == 0 ? 0.0f : 1.0f;
    child.anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    if (size >= 0.0f)
        child.sizeDelta[axis] = size;
    // Read after the optional resize, since the pivot offset depends on the final length. With pos
    // 10, length 40 and pivot.y 0.5, y becomes -10 - 20 = -30.
    float length = child.sizeDelta[axis];
    if (axis == 0)
        child.anchoredPosition.x = pos + length * child.pivot.x;
    else
        child.anchoredPosition.y = -pos - length * (1.0f - child.pivot.y);
}

}  // namespace Engine

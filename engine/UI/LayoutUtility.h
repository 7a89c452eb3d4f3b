#pragma once

namespace Engine {

class GameObject;
class ILayoutElement;

// The layout sizes of an object, combined from its live layout sources: the highest priority
// with a value of 0 or more wins (the largest value among equals). Axis 0 is the width,
// 1 the height.
struct LayoutUtility {
    static float GetMinSize(const GameObject& object, int axis);
    // Never below the minimum size.
    static float GetPreferredSize(const GameObject& object, int axis);
    static float GetFlexibleSize(const GameObject& object, int axis);
    // Whether a LayoutElement tells the parent's group to leave the object out.
    static bool IgnoresLayout(const GameObject& object);

    static float GetLayoutProperty(const GameObject& object,
                                   float (*property)(const ILayoutElement&), float fallback);
};

}  // namespace Engine

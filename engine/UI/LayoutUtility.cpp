/*
 * Combines the layout sources on one object into a single size per question. The size getters pick
 * the width or height question and hand it to GetLayoutProperty, which asks each live component;
 * an object without an opinion gets 0 from them.
 */
#include "engine/UI/LayoutUtility.h"

#include <algorithm>

#include "engine/Core/GameObject.h"
#include "engine/UI/LayoutElement.h"
#include "engine/UI/LayoutInterfaces.h"

namespace Engine {

float LayoutUtility::GetLayoutProperty(const GameObject& object,
                                       float (*property)(const ILayoutElement&), float fallback) {
    float value = fallback;
    int bestPriority = -2147483647;
    bool found = false;
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled())
            continue;
        const auto* source = dynamic_cast<const ILayoutElement*>(c.get());
        if (source == nullptr)
            continue;
        float v = property(*source);
        // A negative answer is skipped before its priority counts, so an unset field of a
        // high-priority source does not hide a value from a lower one.
        if (v < 0.0f)
            continue;
        int priority = source->LayoutPriority();
        // The found flag lets the first value win whatever its priority. Answers of 80 at priority
        // 0, -1 at priority 1 and 120 at priority 0 give 120: the second is skipped and the third
        // ties with the first.
        if (!found || priority > bestPriority) {
            value = v;
            bestPriority = priority;
            found = true;
        } else if (priority == bestPriority) {
            value = std::max(value, v);
        }
    }
    return value;
}

float LayoutUtility::GetMinSize(const GameObject& object, int axis) {
    return axis == 0 ? GetLayoutProperty(
                           object, [](const ILayoutElement& e) { return e.MinWidth(); }, 0)
                     : GetLayoutProperty(
                           object, [](const ILayoutElement& e) { return e.MinHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const GameObject& object, int axis) {
    float preferred =
        axis == 0 ? GetLayoutProperty(
                        object, [](const ILayoutElement& e) { return e.PreferredWidth(); }, 0)
                  : GetLayoutProperty(
                        object, [](const ILayoutElement& e) { return e.PreferredHeight(); }, 0);
    // The two sizes may come from different components, so they can disagree: a minimum of 100
    // with a preferred 60 gives 100.
    return std::max(GetMinSize(object, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const GameObject& object, int axis) {
    return axis == 0 ? GetLayoutProperty(
                           object, [](const ILayoutElement& e) { return e.FlexibleWidth(); }, 0)
                     : GetLayoutProperty(
                           object, [](const ILayoutElement& e) { return e.FlexibleHeight(); }, 0);
}

// One enabled element with the flag is enough, whatever its layoutPriority; a disabled element has
// no say.
bool LayoutUtility::IgnoresLayout(const GameObject& object) {
    for (const Handle<LayoutElement>& e : object.GetComponents<LayoutElement>()) {
        if (e->IsActiveAndEnabled() && e->ignoreLayout)
            return true;
    }
    return false;
}

}  // namespace Engine

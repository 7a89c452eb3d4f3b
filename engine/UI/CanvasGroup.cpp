/*
 * Combines the groups on an object and its ancestors into one alpha or flag. The three queries
 * share WalkGroups and differ only in how they fold each group in, starting from 1 or true, so an
 * object without groups is fully opaque and responsive.
 */
#include "engine/UI/CanvasGroup.h"

#include "engine/Core/GameObject.h"
#include "engine/Math/Mathf.h"

namespace Engine {

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}
TAVRIN_REGISTER_COMPONENT(CanvasGroup);

namespace {
// Calls visit(group) for each enabled group from the object upwards until one ignores its
// parents.
template <typename F>
void WalkGroups(const GameObject& object, F&& visit) {
    for (const Transform* t = &object.transform; t != nullptr; t = t->Parent()) {
        bool stop = false;
        for (const Handle<CanvasGroup>& group : t->gameObject->GetComponents<CanvasGroup>()) {
            // A disabled group is skipped entirely, so its ignoreParentGroups does not stop the
            // walk either.
            if (!group->Enabled())
                continue;
            visit(*group);
            stop = stop || group->ignoreParentGroups;
        }
        // Tested after the inner loop, so the other enabled groups on the same object still count.
        if (stop)
            return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlphaOf(const GameObject& object) {
    float result = 1.0f;
    // Each alpha is clamped before multiplying: 0.5 under a parent of 2 gives 0.5, not 1.
    WalkGroups(object, [&](const CanvasGroup& g) { result *= Mathf::Clamp01(g.alpha); });
    return result;
}

bool CanvasGroup::EffectiveInteractableOf(const GameObject& object) {
    bool result = true;
    WalkGroups(object, [&](const CanvasGroup& g) { result = result && g.interactable; });
    return result;
}

bool CanvasGroup::EffectiveBlocksRaycastsOf(const GameObject& object) {
    bool result = true;
    WalkGroups(object, [&](const CanvasGroup& g) { result = result && g.blocksRaycasts; });
    return result;
}

}  // namespace Engine

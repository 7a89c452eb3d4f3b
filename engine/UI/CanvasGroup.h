#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

class GameObject;

// Opacity and pointer behaviour of an object and everything below it. Enabled groups
// combine up the tree: alphas multiply, interactable and blocksRaycasts hold only when every
// group allows them. A group with ignoreParentGroups ends the walk at itself.
//
// interactable off: widgets below ignore the pointer but still stop it.
// blocksRaycasts off: the pointer passes through to whatever lies beneath.
class CanvasGroup : public Component {
    TAVRIN_COMPONENT(CanvasGroup, Component)
public:
    static void Reflect(TypeBuilder<CanvasGroup>& t);

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined values for the object that owns this group.
    float EffectiveAlpha() const { return EffectiveAlphaOf(*gameObject); }
    bool EffectiveInteractable() const { return EffectiveInteractableOf(*gameObject); }
    bool EffectiveBlocksRaycasts() const { return EffectiveBlocksRaycastsOf(*gameObject); }

    // The combined values of the groups on an object and its ancestors (1 / true without any).
    static float EffectiveAlphaOf(const GameObject& object);
    static bool EffectiveInteractableOf(const GameObject& object);
    static bool EffectiveBlocksRaycastsOf(const GameObject& object);
};

}  // namespace Engine

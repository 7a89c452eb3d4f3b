/*
 * Checks how canvas groups on an object and its ancestors combine into one effective alpha,
 * interactable flag and blocking flag. The walk goes from the object upwards: alphas multiply,
 * while a single false turns a flag off for what lies below.
 */
#include "UIFixture.h"

using namespace Engine;

namespace {

struct CanvasGroups : UIFixture {};

TEST_F(CanvasGroups, ValuesCombineUpTheTree) {
    GameObject& menu = Make("Menu");
    GameObject& panel = Make("Panel", &menu);
    GameObject& label = Make("Label", &panel);
    Handle<CanvasGroup> outer = menu.AddComponent<CanvasGroup>();
    Handle<CanvasGroup> inner = panel.AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    inner->alpha = 0.4f;
    // The label has no group of its own; it gets 0.5 * 0.4 = 0.2 from the two above it.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlphaOf(label), 0.2f);
    EXPECT_FLOAT_EQ(outer->EffectiveAlpha(), 0.5f);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractableOf(label));

    outer->interactable = false;
    EXPECT_FALSE(CanvasGroup::EffectiveInteractableOf(label));
    // The two flags are separate: a group that is not interactable still stops the pointer.
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksRaycastsOf(label));
    outer->blocksRaycasts = false;
    EXPECT_FALSE(inner->EffectiveBlocksRaycasts());

    // A group that ignores its parents ends the walk.
    inner->ignoreParentGroups = true;
    // The outer 0.5 and both of its false flags drop out, leaving the inner group's own values.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlphaOf(label), 0.4f);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractableOf(label));
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksRaycastsOf(label));
}

TEST_F(CanvasGroups, DisabledGroupsDoNotCountAndNoGroupMeansOpaque) {
    GameObject& menu = Make("Menu");
    GameObject& label = Make("Label", &menu);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlphaOf(label), 1.0f);
    Handle<CanvasGroup> group = menu.AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->interactable = false;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlphaOf(label), 0.0f);
    group->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlphaOf(label), 1.0f);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractableOf(label));
}

TEST_F(CanvasGroups, AlphaOutsideZeroToOneIsClampedWhenCombined) {
    GameObject& menu = Make("Menu");
    menu.AddComponent<CanvasGroup>()->alpha = 3.0f;
    GameObject& panel = Make("Panel", &menu);
    panel.AddComponent<CanvasGroup>()->alpha = 0.5f;
    // The outer 3 counts as 1 before the product, giving 1 * 0.5. Clamping only the product, 1.5,
    // would give 1.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlphaOf(panel), 0.5f);
}

}  // namespace

/*
 * Sets its own height from another rectangle in late update, after the frame's ordinary updates,
 * and does nothing until both rectangles are found.
 */
#include "Scripts/UI/UIMatchHeight.h"

#include "Scripts/UI/UIMatchRects.h"

void UIMatchHeight::Reflect(Engine::TypeBuilder<UIMatchHeight>& t) {
    t.Field("matchHeightOf", &UIMatchHeight::matchHeightOf)
        .Field("addYOffset", &UIMatchHeight::addYOffset);
}

void UIMatchHeight::LateUpdate() {
    if (!LookUpMatchRects(*this, matchHeightOf, rectTransformMe, rectTransformMatch))
        return;
    Engine::RectTransform* me = rectTransformMe.Get();
    const Engine::RectTransform* match = rectTransformMatch.Get();
    // A match 200 high at y -30 gives 230 with addYOffset.
    me->sizeDelta.y = match->Height() + (addYOffset ? -match->anchoredPosition.y : 0.0f);
}

TAVRIN_REGISTER_COMPONENT(UIMatchHeight);

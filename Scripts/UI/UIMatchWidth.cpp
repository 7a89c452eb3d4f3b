/*
 * Sets its own width from another rectangle in late update, once both rectangles are found;
 * rectMode picks which measure of the other is read.
 */
#include "Scripts/UI/UIMatchWidth.h"

#include "Scripts/UI/UIMatchRects.h"

void UIMatchWidth::Reflect(Engine::TypeBuilder<UIMatchWidth>& t) {
    t.Field("matchWidthOf", &UIMatchWidth::matchWidthOf)
        .Field("addXOffset", &UIMatchWidth::addXOffset)
        .Field("rectMode", &UIMatchWidth::rectMode);
}

void UIMatchWidth::LateUpdate() {
    if (!LookUpMatchRects(*this, matchWidthOf, rectTransformMe, rectTransformMatch))
        return;
    Engine::RectTransform* me = rectTransformMe.Get();
    const Engine::RectTransform* match = rectTransformMatch.Get();
    const float width = rectMode ? match->Width() : match->sizeDelta.x;
    // A measure of 300 at x -20 gives 320 with addXOffset, else 300.
    me->sizeDelta.x = width + (addXOffset ? -match->anchoredPosition.x : 0.0f);
}

TAVRIN_REGISTER_COMPONENT(UIMatchWidth);

#include "Scripts/UI/UIMatchWidth.h"

void UIMatchWidth::Reflect(Engine::TypeBuilder<UIMatchWidth>& t) {
    t.Field("matchWidthOf", &UIMatchWidth::matchWidthOf)
        .Field("addXOffset", &UIMatchWidth::addXOffset)
        .Field("rectMode", &UIMatchWidth::rectMode);
}

void UIMatchWidth::LateUpdate() {
    if (!rectTransformMe || !rectTransformMatch) {
        rectTransformMe = GetComponent<Engine::RectTransform>();
        Engine::GameObject* target = matchWidthOf.Get();
        rectTransformMatch = target != nullptr ? target->GetComponent<Engine::RectTransform>()
                                               : Engine::Handle<Engine::RectTransform>();
    }
    Engine::RectTransform* me = rectTransformMe.Get();
    const Engine::RectTransform* match = rectTransformMatch.Get();
    if (me == nullptr || match == nullptr)
        return;
    const float width = rectMode ? match->Width() : match->sizeDelta.x;
    me->sizeDelta.x = width + (addXOffset ? -match->anchoredPosition.x : 0.0f);
}

TAVRIN_REGISTER_COMPONENT(UIMatchWidth);

#include "Scripts/UI/UIMatchHeight.h"

void UIMatchHeight::Reflect(Engine::TypeBuilder<UIMatchHeight>& t) {
    t.Field("matchHeightOf", &UIMatchHeight::matchHeightOf)
        .Field("addYOffset", &UIMatchHeight::addYOffset);
}

void UIMatchHeight::LateUpdate() {
    if (!rectTransformMe || !rectTransformMatch) {
        rectTransformMe = GetComponent<Engine::RectTransform>();
        Engine::GameObject* target = matchHeightOf.Get();
        rectTransformMatch = target != nullptr ? target->GetComponent<Engine::RectTransform>()
                                               : Engine::Handle<Engine::RectTransform>();
    }
    Engine::RectTransform* me = rectTransformMe.Get();
    const Engine::RectTransform* match = rectTransformMatch.Get();
    if (me == nullptr || match == nullptr)
        return;
    me->sizeDelta.y = match->Height() + (addYOffset ? -match->anchoredPosition.y : 0.0f);
}

TAVRIN_REGISTER_COMPONENT(UIMatchHeight);

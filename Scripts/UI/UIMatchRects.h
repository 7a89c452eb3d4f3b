#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// The two rectangles of a size fitter (UIMatchHeight, UIMatchWidth): its own and its target's,
// looked up again while either is missing. True when both are there.
inline bool LookUpMatchRects(const Engine::Component& fitter,
                             const Engine::Handle<Engine::GameObject>& target,
                             Engine::Handle<Engine::RectTransform>& me,
                             Engine::Handle<Engine::RectTransform>& match) {
    if (!me || !match) {
        me = fitter.gameObject->GetComponent<Engine::RectTransform>();
        const Engine::GameObject* other = target.Get();
        match = other != nullptr ? other->GetComponent<Engine::RectTransform>()
                                 : Engine::Handle<Engine::RectTransform>();
    }
    return me && match;
}

#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Copies another rectangle's width onto its own in each late update: its actual width with
// rectMode, else its size-delta width (plus the other's leftward offset with addXOffset).
class UIMatchWidth : public Engine::Component {
    TAVRIN_COMPONENT(UIMatchWidth, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMatchWidth>& t);

    Engine::Handle<Engine::GameObject> matchWidthOf;
    bool addXOffset = false;
    bool rectMode = false;
    Engine::Handle<Engine::RectTransform> rectTransformMe;
    Engine::Handle<Engine::RectTransform> rectTransformMatch;

protected:
    void LateUpdate() override;
};

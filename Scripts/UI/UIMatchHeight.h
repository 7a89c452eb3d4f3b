#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Copies another rectangle's height onto its own in each late update (plus the other's
// downward offset with addYOffset).
class UIMatchHeight : public Engine::Component {
    TAVRIN_COMPONENT(UIMatchHeight, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMatchHeight>& t);

    Engine::Handle<Engine::GameObject> matchHeightOf;
    bool addYOffset = false;
    Engine::Handle<Engine::RectTransform> rectTransformMe;
    Engine::Handle<Engine::RectTransform> rectTransformMatch;

protected:
    void LateUpdate() override;
};

#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

class UIRouteEditor;

// A row of the route editor's list: tinted blue while it names the working route.
class UIRouteButton : public Engine::Component {
    TAVRIN_COMPONENT(UIRouteButton, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRouteButton>&) {}

    Engine::Handle<UIRouteEditor> uiRouteEditor;
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::Image> image;
    Engine::Color normalBtnColor;
    bool selected = false;

protected:
    void Start() override;
    void Update() override;
};

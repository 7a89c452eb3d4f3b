#pragma once

#include "engine/Engine.h"
#include "engine/Math/Color.h"

// The colour picker screen on the menu "ColorPicker". So far it only takes the colour square
// to edit and its current colour; the picking itself comes with the small widgets.
class UIColorPicker : public Engine::Component {
    TAVRIN_COMPONENT(UIColorPicker, Engine::Component)
public:
    Engine::Handle<Engine::GameObject> square;
    Engine::Color color;

    void SetTarget(Engine::GameObject* target, const Engine::Color& current);
};

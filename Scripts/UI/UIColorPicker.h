#pragma once

#include "engine/Engine.h"
#include "engine/UI/ColorPicker.h"

class GameUI;

// The colour picker screen "ColorPicker": it edits the colour of one swatch with the picker
// control under "Panel/ColorPicker" and writes it back on confirm.
class UIColorPicker : public Engine::Component {
    TAVRIN_COMPONENT(UIColorPicker, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIColorPicker>& t);

    Engine::Handle<Engine::ColorPicker> colorPicker;
    // The swatch being edited (a UIColorSquare's object).
    Engine::Handle<Engine::GameObject> colorSquare;
    Engine::Color color;

    void SetTarget(Engine::GameObject* target, const Engine::Color& current);
    void OnShowMenuColorPicker();
    // The confirm button.
    void SaveColorSquare();

protected:
    void Start() override;
};

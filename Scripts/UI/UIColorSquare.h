#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// A colour swatch with its hexadecimal label; a tap opens the colour picker screen.
class UIColorSquare : public Engine::Component {
    TAVRIN_COMPONENT(UIColorSquare, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIColorSquare>& t);

    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::Image> cs;
    Engine::Handle<Engine::Text> hexLabel;
    bool started = false;
    Engine::Color color = Engine::Color::white;
    std::function<void(const Engine::Color&)> onColorChanged;

    const Engine::Color& Color() const { return color; }
    void SetColor(const Engine::Color& value);
    // The six upper-case digits RRGGBB, without "#".
    std::string hex() const;
    // Reads "#" + colorHex as an HTML colour; text that is not one leaves the colour as it is.
    void UpdateColor(const std::string& colorHex);
    void OpenColorPicker();
    void UpdateColors();

protected:
    void Start() override;
};

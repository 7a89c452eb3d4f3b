#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

class UITailorKitMenu;

// A tool button of the kit designer: tinted while its tool is the active surface's tool.
class UITailorKitDrawButton : public Engine::Component {
    TAVRIN_COMPONENT(UITailorKitDrawButton, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITailorKitDrawButton>& t);

    Engine::Handle<UITailorKitMenu> tailorKitMenu;
    int drawMode = 0;
    Engine::Color selectedColor{0, 1, 1, 1};

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Handle<Engine::CanvasGroup> mainCg;
    Engine::Handle<Engine::Image> buttonImage;
    Engine::Color normalColor = Engine::Color::white;
};

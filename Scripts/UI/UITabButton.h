#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

class GameUI;

// A tab's button that lights up (colour multiplier 2) while its menu is the current primary
// menu of `tabs`: the tab matches by its label without spaces, or by an object name of
// "TAB" or "TAB_" followed by the menu's name, ignoring case.
class UITabButton : public Engine::Component {
    TAVRIN_COMPONENT(UITabButton, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITabButton>& t);

    Engine::Handle<GameUI> tabs;
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::Button> button;

    bool IsCurrent() const;

protected:
    void Start() override;
    void Update() override;
};

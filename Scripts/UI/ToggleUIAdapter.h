#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Lets a button switch the toggle on its own object.
class ToggleUIAdapter : public Engine::Component {
    TAVRIN_COMPONENT(ToggleUIAdapter, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<ToggleUIAdapter>& t);
    void Toggle();
};

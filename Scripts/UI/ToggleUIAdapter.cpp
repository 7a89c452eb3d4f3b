/*
 * Answers the "Toggle" message by inverting the toggle beside it, and does nothing without one.
 */
#include "Scripts/UI/ToggleUIAdapter.h"

void ToggleUIAdapter::Reflect(Engine::TypeBuilder<ToggleUIAdapter>& t) {
    t.Message("Toggle", &ToggleUIAdapter::Toggle);
}

void ToggleUIAdapter::Toggle() {
    if (auto toggle = GetComponent<Engine::Toggle>())
        toggle->SetIsOn(!toggle->isOn);
}

TAVRIN_REGISTER_COMPONENT(ToggleUIAdapter);

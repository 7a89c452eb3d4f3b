/*
 * Holds the toggles that have joined and enforces that one being switched on turns the others off.
 * It changes them through their own setters, so each one runs its Set, which calls back into
 * AnyTogglesOn and reads allowSwitchOff.
 */
#include "engine/UI/ToggleGroup.h"

#include "engine/UI/Toggle.h"

namespace Engine {

void ToggleGroup::Reflect(TypeBuilder<ToggleGroup>& t) {
    t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}
TAVRIN_REGISTER_COMPONENT(ToggleGroup);

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    // Registering twice is harmless; a duplicate entry would make a toggle appear twice in
    // ActiveToggles.
    for (const Handle<Toggle>& t : toggles) {
        if (t.Get() == &toggle)
            return;
    }
    toggles.push_back(toggle.SelfAs<Toggle>());
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Empty handles are swept out along with the toggle that leaves.
    std::erase_if(toggles, [&](const Handle<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    // Walks a copy, because a listener raised by SetIsOn may add or remove toggles and invalidate
    // the iteration.
    for (const Handle<Toggle>& t : std::vector(toggles)) {
        if (t && t.Get() != &toggle && t->isOn) {
            if (sendCallback)
                t->SetIsOn(false);
            else
                t->SetIsOnWithoutNotify(false);
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const Handle<Toggle>& t : toggles) {
        if (t && t->isOn)
            return true;
    }
    return false;
}

std::vector<Handle<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Handle<Toggle>> on;
    for (const Handle<Toggle>& t : toggles) {
        if (t && t->isOn)
            on.push_back(t);
    }
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool previous = allowSwitchOff;
    // Without this, the last toggle on would see no other on and switch itself back on. The old
    // setting returns after the loop.
    allowSwitchOff = true;
    for (const Handle<Toggle>& t : std::vector(toggles)) {
        if (!t)
            continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = previous;
}

}  // namespace Engine

#pragma once

#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"

namespace Engine {

class Toggle;

// At most one of its toggles is on; with allowSwitchOff off, the one that is on cannot be
// switched off by the player (only by switching another on).
class ToggleGroup : public Component {
    TAVRIN_COMPONENT(ToggleGroup, Component)
public:
    static void Reflect(TypeBuilder<ToggleGroup>& t);

    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Turns every other toggle off (raising their events when sendCallback).
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Handle<Toggle>> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    const std::vector<Handle<Toggle>>& Toggles() const { return toggles; }

private:
    std::vector<Handle<Toggle>> toggles;
};

}  // namespace Engine

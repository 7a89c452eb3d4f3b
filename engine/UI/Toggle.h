#pragma once

#include "engine/UI/Selectable.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

class Graphic;
class ToggleGroup;

// An on/off switch. A click while interactable flips it (in a group: switches it on and the
// others off; the one that is on stays on unless the group allows switching off). The
// checkmark graphic is enabled while the toggle is on.
class Toggle : public Selectable, public IPointerClickHandler {
    TAVRIN_COMPONENT(Toggle, Selectable)
public:
    static void Reflect(TypeBuilder<Toggle>& t);

    bool isOn = false;
    Handle<Graphic> graphic;
    Handle<ToggleGroup> group;

    UIEvent<bool> onValueChanged;

    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    // Puts the toggle into another group (or none).
    void SetGroup(ToggleGroup* newGroup);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool value, bool sendCallback);
    void UpdateGraphic();
    ToggleGroup* registeredGroup = nullptr;
};

}  // namespace Engine

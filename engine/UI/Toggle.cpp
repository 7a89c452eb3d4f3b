/*
 * Keeps a toggle's state, its graphic, its listeners and its group in step. Clicks and the public
 * setters go through Set, where the group can refuse a switch-off or turn the others off before
 * this toggle's graphic and listeners are updated. The group handle keeps the chosen group across
 * disabling, while registeredGroup holds the group the toggle has joined and is cleared in
 * OnDisable.
 */
#include "engine/UI/Toggle.h"

#include "engine/Core/HandleCodec.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/PointerEventData.h"
#include "engine/UI/ToggleGroup.h"

namespace Engine {

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group);
}
TAVRIN_REGISTER_COMPONENT(Toggle);

void Toggle::OnEnable() {
    SetGroup(group.Get());
    // A value read straight into isOn has not passed through Set, so the others are turned off
    // here, silently. If two toggles start on, the one enabled later wins.
    if (isOn && registeredGroup != nullptr)
        registeredGroup->NotifyToggleOn(*this, false);
    UpdateGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (registeredGroup != nullptr)
        registeredGroup->UnregisterToggle(*this);
    registeredGroup = nullptr;
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
    if (registeredGroup != nullptr && registeredGroup != newGroup)
        registeredGroup->UnregisterToggle(*this);
    group = newGroup != nullptr ? newGroup->SelfAs<ToggleGroup>() : Handle<ToggleGroup>();
    // An inactive toggle just remembers the handle; OnEnable passes it back here to join.
    registeredGroup = IsActiveAndEnabled() ? newGroup : nullptr;
    if (registeredGroup != nullptr)
        registeredGroup->RegisterToggle(*this);
}

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn == value)
        return;
    // Must be stored before the group is told: the others then find a toggle on and accept being
    // switched off.
    isOn = value;
    ToggleGroup* g = group.Get();
    if (g != nullptr && g->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // The last toggle on stays on unless the group allows none; one switched on turns the
        // others off.
        if (isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            // A refused switch-off is undone before the graphic or listeners see it.
            if (!isOn) {
                isOn = true;
                return;
            }
            g->NotifyToggleOn(*this, sendCallback);
        }
    }
    UpdateGraphic();
    if (sendCallback)
        onValueChanged.Invoke(isOn);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get())
        g->SetEnabled(isOn);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    SetIsOn(!isOn);
}

}  // namespace Engine

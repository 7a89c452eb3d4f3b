/*
 * Carries a colour from a swatch to the picker control and back. SetTarget stores the swatch and
 * its colour, the show message loads that colour into the control, and SaveColorSquare writes the
 * choice back. SetTarget has to come before the show message, or the control gets the colour
 * stored earlier.
 */
#include "Scripts/UI/UIColorPicker.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIColorSquare.h"

void UIColorPicker::Reflect(Engine::TypeBuilder<UIColorPicker>& t) {
    t.Message("OnShowMenuColorPicker", &UIColorPicker::OnShowMenuColorPicker)
        .Message("SaveColorSquare", &UIColorPicker::SaveColorSquare);
}

void UIColorPicker::Start() {
    if (Engine::Transform* control = transform->Find("Panel/ColorPicker"))
        colorPicker = control->gameObject->GetComponent<Engine::ColorPicker>();
}

void UIColorPicker::SetTarget(Engine::GameObject* target, const Engine::Color& current) {
    colorSquare = target != nullptr ? target->Self() : Engine::Handle<Engine::GameObject>();
    color = current;
}

void UIColorPicker::OnShowMenuColorPicker() {
    if (Engine::ColorPicker* control = colorPicker.Get())
        control->SetCurrentColor(color);
}

void UIColorPicker::SaveColorSquare() {
    Engine::GameObject* target = colorSquare.Get();
    // Without a target, as after an earlier confirm, nothing happens: no click sounds and the
    // screen is not hidden.
    if (target == nullptr)
        return;
    if (Vendor* vendor = Vendor::Instance())
        vendor->PlaySFXClick();
    if (auto square = target->GetComponent<UIColorSquare>()) {
        // Without a control the swatch keeps its colour and is only refreshed, which still calls
        // its listener.
        if (Engine::ColorPicker* control = colorPicker.Get())
            square->SetColor(control->CurrentColor());
        else
            square->UpdateColors();
    }
    // The screen belongs to the menu container at the root of its object.
    if (auto ui = transform->Root().gameObject->GetComponent<GameUI>())
        ui->HideMenu("ColorPicker");
    colorSquare = {};
}

TAVRIN_REGISTER_COMPONENT(UIColorPicker);

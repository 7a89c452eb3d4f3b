/*
 * Keeps one colour and mirrors it to an image and a label. SetColor and UpdateColor both end in
 * UpdateColors, which paints and then calls the listener. OpenColorPicker hands over this object
 * and its colour, and the picker returns its choice through SetColor.
 */
#include "Scripts/UI/UIColorSquare.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"

void UIColorSquare::Reflect(Engine::TypeBuilder<UIColorSquare>& t) {
    t.Field("color", &UIColorSquare::color);
    t.Message("OpenColorPicker", &UIColorSquare::OpenColorPicker);
}

void UIColorSquare::Start() {
    button = GetComponent<Engine::Button>();
    if (Engine::Transform* square = transform->Find("Square"))
        cs = square->gameObject->GetComponent<Engine::Image>();
    if (Engine::Transform* label = transform->Find("Hex"))
        hexLabel = label->gameObject->GetComponent<Engine::Text>();
    if (button) {
        Engine::Handle<UIColorSquare> self = SelfAs<UIColorSquare>();
        // The listener holds a handle instead of a bare pointer and tests it before the call,
        // since the click may come at any later time.
        button->onClick.AddListener([self] {
            if (self)
                self->OpenColorPicker();
        });
    }
    // Has to precede UpdateColors, which returns at once until this is set. A colour stored before
    // Start is first painted and reported here.
    started = true;
    UpdateColors();
}

void UIColorSquare::SetColor(const Engine::Color& value) {
    color = value;
    UpdateColors();
}

std::string UIColorSquare::hex() const {
    return Engine::ToHtmlStringRGB(color);
}

void UIColorSquare::UpdateColor(const std::string& colorHex) {
    Engine::Color parsed;
    if (Engine::TryParseHtmlString("#" + colorHex, parsed))
        color = parsed;
    // Runs after a failed parse too, so the listener is called even when the colour has not
    // changed.
    UpdateColors();
}

void UIColorSquare::OpenColorPicker() {
    if (Vendor* vendor = Vendor::Instance())
        vendor->PlaySFXClick();
    if (GameUI* ui = GameUI::Instance())
        ui->ShowColorPicker(gameObject, color);
}

void UIColorSquare::UpdateColors() {
    if (!started)
        return;
    if (cs)
        cs->color = color;
    if (hexLabel) {
        hexLabel->color = color;
        hexLabel->SetPlainText("#" + hex());
    }
    if (onColorChanged) {
        // A listener's failure is not the swatch's.
        try {
            onColorChanged(color);
        } catch (const std::exception& e) {
            Engine::Log::Info("Colour listener failed: {}", e.what());
        }
    }
}

TAVRIN_REGISTER_COMPONENT(UIColorSquare);

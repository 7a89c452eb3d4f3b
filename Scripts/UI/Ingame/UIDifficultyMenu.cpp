/*
 * Edits the session's difficultyPowerMult through a slider and shows the result in watts per
 * kilogram. The multiplier lives in the session alone: opening the menu copies it into the slider,
 * moving the slider writes it back, and both paths end in UpdateLabel, which reads the session
 * again. Without a world or session the slider writes nothing and the label is worked out from 0.
 */
#include "Scripts/UI/Ingame/UIDifficultyMenu.h"

#include <cstdio>

#include "Scripts/Content/Rider.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

TAVRIN_REGISTER_COMPONENT(UIDifficultyMenu);
TAVRIN_SCREEN_CONTRACT(UIDifficultyMenu);

namespace {
Kelm::Session* CurrentSession() {
    const World* w = World::Instance();
    return w ? w->session.get() : nullptr;
}

std::string OneDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}
}  // namespace

void UIDifficultyMenu::Reflect(Engine::TypeBuilder<UIDifficultyMenu>& t) {
    t.Message("OnShowMenuDifficulty", &UIDifficultyMenu::OnShowMenuDifficulty)
        .Message("OnSliderChanged", &UIDifficultyMenu::OnSliderChanged)
        .Message("CloseTap", &UIDifficultyMenu::CloseTap);
}

std::vector<ScreenPath> UIDifficultyMenu::RequiredPaths(const UIDifficultyMenu&) {
    return {Requires<Engine::Text>(LabelPath), Requires<Engine::Slider>(SliderPath)};
}

void UIDifficultyMenu::Start() {
    LookUp();
}

// The slider handle doubles as the done mark: once it is filled the listener is not added a second
// time, and while the slider is missing each call searches again.
void UIDifficultyMenu::LookUp() {
    if (difficultySlider)
        return;
    if (Engine::Transform* label = transform->Find(LabelPath))
        wpkgLabel = label->gameObject->GetComponent<Engine::Text>();
    if (Engine::Transform* s = transform->Find(SliderPath))
        difficultySlider = s->gameObject->GetComponent<Engine::Slider>();
    if (Engine::Slider* s = difficultySlider.Get()) {
        // The listener holds a handle instead of this, so a change that arrives after the menu is
        // gone does nothing.
        Engine::Handle<UIDifficultyMenu> self = SelfAs<UIDifficultyMenu>();
        s->onValueChanged.AddListener([self](float) {
            if (UIDifficultyMenu* menu = self.Get())
                menu->OnSliderChanged();
        });
    }
}

float UIDifficultyMenu::wpkg() const {
    const Kelm::Session* session = CurrentSession();
    return session ? session->difficultyPowerMult * Kelm::Rider::MaxFTP : 0.0f;
}

// For w = 5.7 the second figure is 5.7 / 0.95 = 6.0, giving "5.7 w/kg (1 hour) or 6.0 w/kg (20
// mins)".
std::string UIDifficultyMenu::LabelFor(float w) {
    // Twenty minutes are ridden at about a twentieth above the hour's power.
    return OneDecimal(w) + " w/kg (1 hour) or " + OneDecimal(w / 0.95f) + " w/kg (20 mins)";
}

void UIDifficultyMenu::OnShowMenuDifficulty() {
    LookUp();
    const Kelm::Session* session = CurrentSession();
    // Set without notifying, so that showing the value does not run OnSliderChanged and write it
    // back to the session.
    if (Engine::Slider* s = difficultySlider.Get(); s && session)
        s->SetValueWithoutNotify(session->difficultyPowerMult);
    UpdateLabel();
}

void UIDifficultyMenu::OnSliderChanged() {
    Kelm::Session* session = CurrentSession();
    const Engine::Slider* s = difficultySlider.Get();
    if (session != nullptr && s != nullptr)
        session->difficultyPowerMult = s->value;
    UpdateLabel();
}

void UIDifficultyMenu::UpdateLabel() {
    if (Engine::Text* label = wpkgLabel.Get())
        label->SetText(LabelFor(wpkg()));
}

void UIDifficultyMenu::CloseTap() {
    if (GameUI* g = GameUI::Instance())
        g->HideMenuTap("Difficulty");
}

/*
 * Shows how far the career team's balance has gone towards the bankruptcy threshold and offers to
 * give up. Opening the menu leads to OnShowMenuBankruptcy, which reads the team's kredos and
 * passes them to FillGauge. WarningDue and Bankrupt are the tests for the two stages, and both
 * depend on the balance alone. GiveUpTap asks first and hands the team to UIBankruptedMenu when
 * confirmed.
 */
#include "Scripts/UI/Menus/UIBankruptcyMenu.h"

#include <algorithm>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIBankruptedMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"

namespace {

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

}  // namespace

void UIBankruptcyMenu::Reflect(Engine::TypeBuilder<UIBankruptcyMenu>& t) {
    t.Message("OnShowMenuBankruptcy", &UIBankruptcyMenu::OnShowMenuBankruptcy)
        .Message("GiveUpTap", &UIBankruptcyMenu::GiveUpTap)
        .Message("CloseTap", &UIBankruptcyMenu::CloseTap);
}

std::vector<ScreenPath> UIBankruptcyMenu::GaugePaths() {
    // These are the same five paths FillGauge writes to, so the two lists must change together.
    return {Requires<Engine::RectTransform>("Panel/Slider"),
            Requires<Engine::RectTransform>("Panel/Slider/Fill"),
            Requires<Engine::Text>("Panel/Slider/Balance"),
            Requires<Engine::Text>("Panel/Slider/LabelHalf"),
            Requires<Engine::Text>("Panel/Slider/LabelFull")};
}

std::vector<ScreenPath> UIBankruptcyMenu::RequiredPaths(const UIBankruptcyMenu&) {
    return GaugePaths();
}

void UIBankruptcyMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIBankruptcyMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, uiStart, ui);
}

bool UIBankruptcyMenu::WarningDue(int kredos) {
    // T / 4 > b without rounding the quarter: T > 4 b, in 64 bits.
    return static_cast<long long>(Vendor::BankruptcyThreshold) > 4LL * kredos;
}

bool UIBankruptcyMenu::Bankrupt(int kredos) {
    // Reaching the threshold exactly already counts.
    return kredos <= Vendor::BankruptcyThreshold;
}

float UIBankruptcyMenu::GaugeFill(int kredos) {
    // The cast avoids integer division. With a threshold of -1000, a balance of -500 gives 0.5; a
    // positive balance gives a negative share, clamped to an empty gauge, and -1500 is clamped to
    // a full one.
    const double share = static_cast<double>(kredos) / Vendor::BankruptcyThreshold;
    return static_cast<float>(std::clamp(share, 0.0, 1.0));
}

void UIBankruptcyMenu::FillGauge(const Engine::GameObject& screen, int kredos) {
    constexpr int threshold = Vendor::BankruptcyThreshold;
    ScreenChildren::SetText(screen, "Panel/Slider/Balance", N0(kredos));
    ScreenChildren::SetText(screen, "Panel/Slider/LabelHalf", N0(threshold / 2));
    ScreenChildren::SetText(screen, "Panel/Slider/LabelFull", N0(threshold));
    auto* slider = ScreenChildren::Get<Engine::RectTransform>(screen, "Panel/Slider");
    auto* fill = ScreenChildren::Get<Engine::RectTransform>(screen, "Panel/Slider/Fill");
    if (slider != nullptr && fill != nullptr)
        fill->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                        slider->Width() * GaugeFill(kredos));
}

void UIBankruptcyMenu::ShowBankruptcyMenu() {
    LookUp();
    if (GameUI* start = uiStart.Get())
        start->ShowMenu(MenuName);
}

void UIBankruptcyMenu::OnShowMenuBankruptcy() {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    // With no career team the gauge keeps its previous content.
    if (const auto team = campaign != nullptr ? campaign->team() : nullptr)
        FillGauge(*gameObject, team->kredos);
}

void UIBankruptcyMenu::GiveUpTap() {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    global->Click();
    // The callback captures nothing and looks up the campaign, team and screen when it runs, so it
    // works with the career as it is at the answer and not as it was at the tap.
    global->Confirm(GiveUpQuestion, [] {
        const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
        const auto team = campaign != nullptr ? campaign->team() : nullptr;
        UIBankruptedMenu* screen = UIBankruptedMenu::Instance();
        if (team && screen != nullptr)
            screen->ShowTeam(team);
    });
}

void UIBankruptcyMenu::CloseTap() {
    LookUp();
    if (GameUI* start = uiStart.Get())
        start->HideMenuTap(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIBankruptcyMenu);
TAVRIN_SCREEN_CONTRACT(UIBankruptcyMenu);

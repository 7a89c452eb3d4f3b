/*
 * Fills a card of texts, stars and bars from one Kelm::Rider and can pass that rider on to the
 * editor. ShowRider stores the rider and opens the menu "RiderCard"; the contents are written in
 * OnShowMenuRiderCard, which runs the three Update methods. Those dereference the stored rider
 * without a test and rely on OnShowMenuRiderCard having turned back an empty one. Widgets are
 * found by path, and RequiredPaths lists the same paths, so renaming an object in the screen means
 * changing both places.
 */
#include "Scripts/UI/Menus/UIRiderCardMenu.h"

#include <array>
#include <cmath>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/Rating.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

namespace {

// floor(x) in the default number format.
std::string Floored(double value) {
    // Rounds down and not to the nearest: 287.9 is shown as 287, so a figure on the card does not
    // exceed the real one.
    return NumberFormat::RoundTrip(std::floor(value));
}

// Each name is an object below "Panel/Abilities", and the order is that of the bar from left to
// right. UpdateAbilities pairs the names by index with sprint, climb, punchy and timeTrial, so
// both arrays must keep the same order and length.
constexpr std::array<const char*, 4> AbilityParts{"Sprint", "Climb", "Punchy", "TT"};

}  // namespace

void UIRiderCardMenu::Reflect(Engine::TypeBuilder<UIRiderCardMenu>& t) {
    t.Message("OnShowMenuRiderCard", &UIRiderCardMenu::OnShowMenuRiderCard)
        .Message("EditRiderTap", &UIRiderCardMenu::EditRiderTap);
}

std::vector<ScreenPath> UIRiderCardMenu::RequiredPaths(const UIRiderCardMenu&) {
    std::vector<ScreenPath> paths;
    for (const char* text :
         {"Panel/FullName", "Panel/TeamName", "Panel/Country", "Panel/RiderType",
          "Panel/Box/Metrics/Weight", "Panel/Box/Metrics/Height", "Panel/Box/Metrics/DOB",
          "Panel/Box/Metrics/Age", "Panel/Box/Power/Fitness", "Panel/Box/Power/FTPWatts",
          "Panel/Box/Power/FTPWpkg", "Panel/Box/Power/FTP20", "Panel/Box/Power/FTP5",
          "Panel/Box/Power/FTP20S"})
        paths.push_back(Requires<Engine::Text>(text));
    paths.push_back(Requires<Engine::Image>("Panel/Country/Flag"));
    paths.push_back(Requires<Rating>("Panel/Box/Metrics/Rating"));
    paths.push_back(Requires<Engine::CanvasGroup>("Panel/ButtonEdit"));
    paths.push_back(Requires<Engine::RectTransform>("Panel/Abilities"));
    for (const char* part : AbilityParts) {
        paths.push_back(Requires<Engine::RectTransform>(std::string("Panel/Abilities/") + part));
        paths.push_back(Requires<Engine::Text>(std::string("Panel/Abilities/") + part + "/Pcnt"));
    }
    return paths;
}

// Called first by ShowRider, OnShowMenuRiderCard and EditRiderTap, so the handles are filled
// whichever of them comes first.
void UIRiderCardMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
}

void UIRiderCardMenu::ShowRider(std::shared_ptr<Kelm::Rider> shown) {
    LookUp();
    // Stored before the menu opens, because OnShowMenuRiderCard reads it to fill the card.
    rider = std::move(shown);
    if (rider)
        Engine::Log::Info("Rider card: trade value {}, id {}", rider->TradeValue(), rider->id);
    if (GameUI* start = startUI.Get())
        start->ShowMenu("RiderCard");
}

void UIRiderCardMenu::OnShowMenuRiderCard() {
    LookUp();
    if (!rider)
        return;
    const World* w = world.Get();
    // A read-only rider becomes editable only through the world's TEST_EDIT_ALL; without a world
    // the rider's own flag decides alone.
    const bool editable = !rider->readOnly || (w != nullptr && w->TEST_EDIT_ALL);
    if (auto* edit = ScreenChildren::Get<Engine::CanvasGroup>(*gameObject, "Panel/ButtonEdit"))
        GameUI::ToggleCanvasGroup(*edit, editable, 0.0f);
    UpdateIdentity();
    UpdateMetrics();
    UpdateAbilities();
}

void UIRiderCardMenu::EditRiderTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    Engine::GameObject* menu = start->GetMenu("Rider");
    if (auto* editor = menu != nullptr ? menu->GetComponent<UIRiderMenu>().Get() : nullptr)
        editor->ShowRider(rider);
    // The card goes away last: the editor's ShowRider asks the start UI for the current primary
    // menu, to return to it later, and should get the answer from before the card is hidden.
    start->HideMenu("RiderCard");
}

void UIRiderCardMenu::UpdateIdentity() {
    const Engine::GameObject& root = *gameObject;
    const Kelm::Rider& r = *rider;
    const auto team = r.team();
    // A rider without a team name gets a dash. The contract years are added only when team()
    // yields a team, as in "Name (2021-2023)".
    std::string teamText = r.TeamName().empty() ? "-" : r.TeamName();
    if (team)
        teamText += " (" + std::to_string(r.contractStart.Year()) + "-" +
                    std::to_string(r.contractEnds.Year()) + ")";
    ScreenChildren::SetText(root, "Panel/FullName", r.FullName());
    ScreenChildren::SetText(root, "Panel/TeamName", teamText);
    const Kelm::Country country = r.country();
    ScreenChildren::SetText(root, "Panel/Country", country.name);
    if (auto* flag = ScreenChildren::Get<Engine::Image>(root, "Panel/Country/Flag"))
        GameUI::UpdateFlag(*flag, country);
    ScreenChildren::SetText(root, "Panel/RiderType",
                            Vendor::GetRiderDisciplineTypeName(r.DisciplineType()));
}

void UIRiderCardMenu::UpdateMetrics() {
    const Engine::GameObject& root = *gameObject;
    Kelm::Rider& r = *rider;
    // Updated before the two zone readings below, so that they do not rest on a curve from earlier
    // stats.
    r.UpdateZoneCurve();
    // The zone figures are watts per kilogram, so multiplying by the weight gives watts. With z4 =
    // 4.0 and 70 kg, FTPWatts shows 280w, and FTP20 is 4.0 / 0.95 * 70 = 294.7, shown as 294w.
    const double z4 = r.ZoneToWPKG(4);
    const double z5 = r.ZoneToWPKG(5);
    const double w = r.weight;
    ScreenChildren::SetText(root, "Panel/Box/Metrics/Weight",
                            NumberFormat::Format(r.weight, "0.0") + "kg");
    ScreenChildren::SetText(root, "Panel/Box/Metrics/Height",
                            NumberFormat::Format(r.height, "0.00") + "m");
    ScreenChildren::SetText(root, "Panel/Box/Metrics/DOB", r.dateOfBirth.ToString("d"));
    ScreenChildren::SetText(root, "Panel/Box/Metrics/Age",
                            std::to_string(static_cast<int>(r.Age())) + " years");
    // The rider's rating is multiplied by five for the stars: 0.5 becomes 2.5.
    if (auto* stars = ScreenChildren::Get<Rating>(root, "Panel/Box/Metrics/Rating"))
        stars->rating = r.Rating() * 5.0f;
    ScreenChildren::SetText(root, "Panel/Box/Power/Fitness",
                            Floored(r.stats.fitness * 100.0) + "%");
    ScreenChildren::SetText(root, "Panel/Box/Power/FTPWatts", Floored(z4 * w) + "w");
    ScreenChildren::SetText(root, "Panel/Box/Power/FTPWpkg",
                            NumberFormat::Format(z4, "0.0") + " wpkg");
    ScreenChildren::SetText(root, "Panel/Box/Power/FTP20", Floored(z4 / 0.95 * w) + "w");
    ScreenChildren::SetText(root, "Panel/Box/Power/FTP5", Floored(z5 * w) + "w");
    ScreenChildren::SetText(root, "Panel/Box/Power/FTP20S",
                            Floored(r.AnaerobicThreshold() * w) + "w");
}

// Splits the bar's width by each ability's share of the sum. Abilities of 0.5, 0.25, 0.125 and
// 0.125 on a bar 400 wide give segments of 200, 100, 50 and 50 that start at 0, 200, 300 and 350.
// Their texts read 50%, 25%, 12% and 12%: each is rounded down, so together they may stay below
// 100.
void UIRiderCardMenu::UpdateAbilities() {
    const Engine::GameObject& root = *gameObject;
    auto* bar = ScreenChildren::Get<Engine::RectTransform>(root, "Panel/Abilities");
    if (bar == nullptr)
        return;
    const Kelm::RiderStats& s = rider->stats;
    const std::array<double, 4> abilities{s.sprint, s.climb, s.punchy, s.timeTrial};
    const double total = abilities[0] + abilities[1] + abilities[2] + abilities[3];
    const float width = bar->Width();
    const float height = bar->Height();
    float x = 0;
    for (std::size_t i = 0; i < AbilityParts.size(); ++i) {
        // Without any ability there is no balance to show: the bar stays empty.
        const double share = total > 0 ? abilities[i] / total : 0.0;
        const std::string part = std::string("Panel/Abilities/") + AbilityParts[i];
        if (auto* segment = ScreenChildren::Get<Engine::RectTransform>(root, part)) {
            const float segmentWidth = static_cast<float>(width * share);
            // With both anchors and the pivot in the lower left corner, sizeDelta is the whole
            // size of the segment and x is its left edge, which makes the running sum enough to
            // place the next one.
            segment->anchorMin = {0, 0};
            segment->anchorMax = {0, 0};
            segment->pivot = {0, 0};
            segment->sizeDelta = {segmentWidth, height};
            segment->anchoredPosition = {x, 0};
            x += segmentWidth;
        }
        ScreenChildren::SetText(root, part + "/Pcnt", Floored(share * 100.0) + "%");
    }
}

TAVRIN_REGISTER_COMPONENT(UIRiderCardMenu);
TAVRIN_SCREEN_CONTRACT(UIRiderCardMenu);

/*
 * Lists the career team's riders whose fitness or fatigue changed, one decorated row each.
 * GetAffectedRiders filters the store and is the source for the count, for the decision to raise
 * the menu and for the rows. ShowFFMenu raises the menu only when somebody is affected; the show
 * message then fills the list. Row callbacks come back through a handle to this screen, to draw a
 * row or open a rider's card.
 */
#include "Scripts/UI/Menus/UIFitnessFatigueMenu.h"

#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"

namespace {

const Engine::Color Grey{0.5f, 0.5f, 0.5f, 1.0f};
const Engine::Color Green{0.0f, 1.0f, 0.0f, 1.0f};
const Engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

void UIFitnessFatigueMenu::Reflect(Engine::TypeBuilder<UIFitnessFatigueMenu>& t) {
    t.Message("OnShowMenuFitnessFatigue", &UIFitnessFatigueMenu::OnShowMenuFitnessFatigue)
        .Message("CloseTap", &UIFitnessFatigueMenu::CloseTap);
}

std::vector<ScreenPath> UIFitnessFatigueMenu::RequiredPaths(const UIFitnessFatigueMenu&) {
    return {Requires<UIList>(ListPath)};
}

void UIFitnessFatigueMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

// The list is looked up only while its handle is empty, and handlers call this first because they
// may run before any earlier lookup.
void UIFitnessFatigueMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, uiStart, ui);
    if (!uiList) {
        if (auto* list = ScreenChildren::Get<UIList>(*gameObject, ListPath))
            uiList = list->SelfAs<UIList>();
    }
}

// Static, so the dashboard can ask without this screen existing. A missing store, campaign or team
// gives an empty list, the same answer as no changes.
std::vector<UIFitnessFatigueMenu::RiderPtr> UIFitnessFatigueMenu::GetAffectedRiders() {
    std::vector<RiderPtr> affected;
    const Vendor* store = Vendor::Instance();
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> career = campaign != nullptr ? campaign->team() : nullptr;
    if (store == nullptr || !career)
        return affected;
    for (const auto& [id, rider] : store->riders) {
        if (rider->teamId != career->id)
            continue;
        // Compared with exact zero, so a rider whose change is too small to show still gets a row,
        // with a grey "+0.0%".
        if (rider->FitnessDelta != 0.0f || rider->FatigueDelta != 0.0f)
            affected.push_back(rider);
    }
    return affected;
}

// Filters the whole store on each call and keeps nothing.
int UIFitnessFatigueMenu::AffectedRidersCount() {
    return static_cast<int>(GetAffectedRiders().size());
}

void UIFitnessFatigueMenu::ShowFFMenu() {
    LookUp();
    riders = GetAffectedRiders();
    // An empty report is never raised, though the stored list has been emptied by then.
    if (riders.empty())
        return;
    if (GameUI* start = uiStart.Get())
        start->ShowMenu(MenuName);
}

void UIFitnessFatigueMenu::OnShowMenuFitnessFatigue() {
    LookUp();
    // Shown by name too (the career dashboard's button), so the list is read afresh here.
    riders = GetAffectedRiders();
    UIList* list = uiList.Get();
    if (list == nullptr)
        return;
    // The callbacks hold a handle rather than this, because a row can be tapped after the screen
    // is gone; the handle then gives null and the tap is dropped.
    const Engine::Handle<UIFitnessFatigueMenu> self = SelfAs<UIFitnessFatigueMenu>();
    list->Build<RiderPtr>(
        riders,
        [self](const RiderPtr& rider) {
            if (UIFitnessFatigueMenu* screen = self.Get())
                screen->OpenRider(rider);
        },
        [self](const RiderPtr& rider, Engine::GameObject& row, int position) {
            if (UIFitnessFatigueMenu* screen = self.Get())
                screen->DecorateRow(*rider, row, position);
        });
}

// Scales before formatting: 0.612 becomes "61.2%".
std::string UIFitnessFatigueMenu::PercentText(float fraction) {
    return Engine::NumberFormat::Format(static_cast<double>(fraction) * 100.0, "0.0") + "%";
}

// Only the plus is added here, since a negative number brings its own minus: -0.02 gives "-2.0%"
// and zero gives "+0.0%".
std::string UIFitnessFatigueMenu::DeltaText(float change) {
    return (change >= 0.0f ? "+" : "") + PercentText(change);
}

Engine::Color UIFitnessFatigueMenu::DeltaColor(float change, bool fatigue) {
    // The threshold is in percentage points, after scaling: a change of 0.0004 is 0.04 points and
    // stays grey.
    if (std::fabs(static_cast<double>(change) * 100.0) < 0.1)
        return Grey;
    const bool rise = change > 0.0f;
    // The flag flips the meaning of a rise. Fatigue at -0.02 has rise false and fatigue true,
    // which differ, so it is green; fatigue at +0.02 has both true and is red.
    return rise != fatigue ? Green : Red;
}

void UIFitnessFatigueMenu::DecorateRow(const Kelm::Rider& rider, Engine::GameObject& row,
                                       int position) const {
    using TableRows::ComponentAt;
    TableRows::StripeRow(row, position);
    if (auto* flag = ComponentAt<Engine::Image>(row, "Flag"))
        GameUI::UpdateFlag(*flag, rider.country());
    TableRows::SetTextAt(row, "Name", rider.FullNameNaturalCapped());
    // Each path names the value's text and also the parent of its "Delta" text, so both figures
    // share one loop.
    const struct {
        const char* path;
        float value, change;
        bool fatigue;
    } figures[] = {{"Fitness", rider.stats.fitness, rider.FitnessDelta, false},
                   {"Fatigue", rider.stats.fatigue, rider.FatigueDelta, true}};
    for (const auto& figure : figures) {
        TableRows::SetTextAt(row, figure.path, PercentText(figure.value));
        const std::string delta = std::string(figure.path) + "/Delta";
        TableRows::SetTextAt(row, delta, DeltaText(figure.change));
        // The colour needs the component itself, and a row without that label is skipped.
        if (auto* label = ComponentAt<Engine::Text>(row, delta))
            label->color = DeltaColor(figure.change, figure.fatigue);
    }
}

void UIFitnessFatigueMenu::OpenRider(const RiderPtr& rider) {
    LookUp();
    // The click goes to the global GameUI, while showing and hiding menus goes to the start
    // screen's.
    if (GameUI* global = ui.Get())
        global->Click();
    Kelm::UIService::ShowRiderCard(rider);
}

void UIFitnessFatigueMenu::CloseTap() {
    LookUp();
    if (GameUI* start = uiStart.Get())
        start->HideMenuTap(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIFitnessFatigueMenu);
TAVRIN_SCREEN_CONTRACT(UIFitnessFatigueMenu);

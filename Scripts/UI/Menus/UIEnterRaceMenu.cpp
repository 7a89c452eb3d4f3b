/*
 * Lists the career team's riders in a sortable table and enters or withdraws them directly in the
 * race object it was given, so there is no separate save step. Showing the menu sets the title and
 * asks the table to sort; the rows are filled when the build message reaches OnBuildTable. A row
 * tap runs SelectRider, which changes the race, asks for a new build and then notifies the
 * listeners. The race must be set before the menu shows: without it the rows appear as not entered
 * and taps change nothing.
 */
#include "Scripts/UI/Menus/UIEnterRaceMenu.h"

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/TableSortMode.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

using Kelm::Rider;
using RaceScreens::Sign;

namespace {

using Compare = int (*)(const Rider&, const Rider&);
// Picks the comparison by column key. The lambdas capture nothing, which lets them convert to the
// plain function pointer Compare. A key not handled here gives nullptr, which Sorted hands on to
// SortRows unchanged.
Compare ComparisonFor(const std::string& sortBy) {
    if (sortBy == "name")
        return [](const Rider& a, const Rider& b) {
            return TableRows::CompareText(a.lastName, b.lastName);
        };
    if (sortBy == "role")
        return [](const Rider& a, const Rider& b) {
            // Roles sort by their enum values, not by the names shown in the Role column.
            return Sign(static_cast<int>(a.role), static_cast<int>(b.role));
        };
    if (sortBy == "fatigue")
        return
            [](const Rider& a, const Rider& b) { return Sign(a.stats.fatigue, b.stats.fatigue); };
    return nullptr;
}

void ShowGroup(const Engine::GameObject& row, std::string_view path, bool shown) {
    if (auto* group = TableRows::ComponentAt<Engine::CanvasGroup>(row, path))
        GameUI::ToggleCanvasGroup(*group, shown, 0.0f);
}

}  // namespace

void UIEnterRaceMenu::Reflect(Engine::TypeBuilder<UIEnterRaceMenu>& t) {
    t.Field("listenerGob", &UIEnterRaceMenu::listenerGob)
        .Field("listenerGob2", &UIEnterRaceMenu::listenerGob2)
        .Message("OnShowMenuEnterRace", &UIEnterRaceMenu::OnShowMenuEnterRace)
        .Message("OnBuildTable", &UIEnterRaceMenu::OnBuildTable)
        .Message("SelectAllTap", &UIEnterRaceMenu::SelectAllTap)
        .Message("CloseTap", &UIEnterRaceMenu::CloseTap);
}

std::vector<ScreenPath> UIEnterRaceMenu::RequiredPaths(const UIEnterRaceMenu&) {
    return {Requires<Engine::Text>(TitlePath), Requires<UITable>(TablePath),
            Requires<UIList>(ListPath), Requires<Engine::Button>("Panel/ButtonSelectAll")};
}

void UIEnterRaceMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
}

// Gives nullptr when there is no campaign instance, so callers test the result before using it.
std::shared_ptr<Kelm::Team> UIEnterRaceMenu::team() const {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    return campaign != nullptr ? campaign->team() : nullptr;
}

void UIEnterRaceMenu::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
}

void UIEnterRaceMenu::OnShowMenuEnterRace() {
    LookUp();
    const std::shared_ptr<Kelm::Team> career = team();
    ScreenChildren::SetText(*gameObject, TitlePath,
                            (career ? career->name : std::string()) + " - Start list");
    BuildList();
}

void UIEnterRaceMenu::BuildList() {
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("name", TableSortMode::Unspecified);
}

std::vector<UIEnterRaceMenu::RiderPtr> UIEnterRaceMenu::Sorted(std::vector<RiderPtr> riders,
                                                               const TableBuildInfo& info) {
    RaceScreens::SortRows(riders, info, ComparisonFor(info.sortBy));
    return riders;
}

void UIEnterRaceMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    std::vector<RiderPtr> riders;
    if (const std::shared_ptr<Kelm::Team> career = team())
        riders = career->Riders();
    // DecorateRow dereferences its rider without a test, so empty pointers are dropped before
    // sorting and building.
    std::erase_if(riders, [](const RiderPtr& rider) { return !rider; });
    riders = Sorted(std::move(riders), info);
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr)
        return;
    // The row callbacks hold a handle instead of this, so a tap that arrives after the screen is
    // gone does nothing.
    const Engine::Handle<UIEnterRaceMenu> self = SelfAs<UIEnterRaceMenu>();
    list->Build<RiderPtr>(
        riders,
        [self](const RiderPtr& rider) {
            if (UIEnterRaceMenu* screen = self.Get()) {
                if (GameUI* global = screen->ui.Get())
                    global->Click();
                // With positiveOnly false the tap is a toggle: a rider already entered is
                // withdrawn.
                screen->SelectRider(rider, false);
            }
        },
        [self](const RiderPtr& rider, Engine::GameObject& row, int position) {
            if (UIEnterRaceMenu* screen = self.Get())
                screen->DecorateRow(rider, row, position);
        });
}

void UIEnterRaceMenu::DecorateRow(const RiderPtr& rider, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    if (auto* flag = TableRows::ComponentAt<Engine::Image>(row, "Flag"))
        GameUI::UpdateFlag(*flag, rider->country());
    TableRows::SetTextAt(row, "Name", rider->FullNameNaturalCapped());
    TableRows::SetTextAt(row, "Role", Vendor::GetTeamRoleName(rider->role));
    if (auto* fatigue = TableRows::ComponentAt<Engine::Text>(row, "Fatigue")) {
        // The cast drops any fraction, so 57.9 shows as "57%". The colour below is taken from the
        // raw fatigue value, not from this percentage.
        fatigue->SetPlainText(
            Engine::NumberFormat::Format(static_cast<int>(rider->GetFatiguePercentage()), "0") +
            "%");
        const Kelm::Curves* curves = Kelm::Curves::Instance();
        fatigue->color = curves != nullptr ? curves->fatigueGradient.Evaluate(rider->stats.fatigue)
                                           : Engine::Color::white;
    }
    // Exactly one of the two groups is shown; with no race set it is NotEntered.
    const bool entered = race && RaceScreens::IsEntrant(*race, *rider);
    ShowGroup(row, "Entered", entered);
    ShowGroup(row, "NotEntered", !entered);
    // Scrolls to the rider last remembered by SelectRider; clearing the pointer keeps later builds
    // from scrolling there again.
    if (autoScrollToRider && autoScrollToRider == rider) {
        if (UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath))
            list->ScrollTo(row);
        autoScrollToRider.reset();
    }
    if (const auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

bool UIEnterRaceMenu::SelectRider(const RiderPtr& rider, bool positiveOnly) {
    LookUp();
    if (!race || !rider)
        return false;
    autoScrollToRider = rider;
    if (RaceScreens::IsEntrant(*race, *rider)) {
        if (positiveOnly)
            return true;
        race->RemoveEntrant(*rider);
    } else {
        const std::shared_ptr<Kelm::Team> career = team();
        // Tested before adding, so the squad can reach its size but not pass it: with a size of 8,
        // a team with 7 entrants gets one more, and at 8 the next rider is refused.
        if (career &&
            static_cast<int>(race->GetTeamEntrants(*career).size()) >= race->SquadSize()) {
            Notice("You can only enter up to " + std::to_string(race->SquadSize()) +
                   " riders in this race");
            return false;
        }
        // A race marked Challenge skips this clash test, so a rider may enter it while racing
        // elsewhere.
        if (!race->Challenge && !rider->GetRacesAt(race->StartDate(), race.get()).empty()) {
            Notice(rider->FullNameNatural() + " is already racing during this period");
            Engine::Log::Info("Race entry refused at {}", race->StartDate().ToIsoString());
            return false;
        }
        race->AddEntrant(*rider);
    }
    // Reached only after the race has changed; refusals and riders kept by positiveOnly have
    // returned above, so they cause no rebuild and no message.
    BuildList();
    if (Engine::GameObject* listener = listenerGob.Get())
        listener->SendMessage("OnEntrantsChanged");
    if (Engine::GameObject* listener = listenerGob2.Get())
        listener->SendMessage("OnEntrantsChanged");
    return true;
}

void UIEnterRaceMenu::SelectAllTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (const std::shared_ptr<Kelm::Team> career = team()) {
        // Passing true keeps riders who are already entered and counts them as a success. The
        // first refusal ends the loop, so at most one notice appears.
        for (const RiderPtr& rider : career->Riders()) {
            if (rider && !SelectRider(rider, true))
                break;
        }
    }
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
}

// There is nothing to commit or undo here, because each tap has already changed the race.
void UIEnterRaceMenu::CloseTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get())
        start->HideMenu(MenuName);
}

TAVRIN_REGISTER_COMPONENT(UIEnterRaceMenu);
TAVRIN_SCREEN_CONTRACT(UIEnterRaceMenu);

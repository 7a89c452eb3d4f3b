/*
 * Shows the entrants of the race open in the editor and keeps that list in step with it. This
 * screen stores no riders: OnBuildTable reads them from the editor's race, sorts them and gives
 * the list one callback for taps and one for filling rows. Changes go to the editor first and the
 * list is asked to rebuild afterwards, so the rows come from the changed race. The entry points
 * that need the editor begin with LookUp, because its handle may still be empty.
 */
#include "Scripts/UI/Menus/UIRaceEntrantsMenu.h"

#include "Scripts/Content/Race.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRaceMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/TableSortMode.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/UI/UITable.h"
#include "engine/UI/UI.h"

using Kelm::Rider;
using TableRows::CompareText;

namespace {

using Compare = int (*)(const Rider&, const Rider&);
// Picks the comparison for a column name. The lambdas capture nothing, which lets them convert to
// the plain function pointer. A column other than the three here gives nullptr, which Sorted
// passes on to SortRows.
Compare ComparisonFor(const std::string& sortBy) {
    if (sortBy == "name")
        return [](const Rider& a, const Rider& b) { return CompareText(a.lastName, b.lastName); };
    if (sortBy == "role")
        return [](const Rider& a, const Rider& b) {
            return RaceScreens::Sign(static_cast<int>(a.role), static_cast<int>(b.role));
        };
    if (sortBy == "team")
        return
            [](const Rider& a, const Rider& b) { return CompareText(a.TeamName(), b.TeamName()); };
    return nullptr;
}

}  // namespace

void UIRaceEntrantsMenu::Reflect(Engine::TypeBuilder<UIRaceEntrantsMenu>& t) {
    t.Message("OnShowMenuEntrants", &UIRaceEntrantsMenu::OnShowMenuEntrants)
        .Message("OnBuildTable", &UIRaceEntrantsMenu::OnBuildTable)
        .Message("OnEntrantsChanged", &UIRaceEntrantsMenu::OnEntrantsChanged);
}

std::vector<ScreenPath> UIRaceEntrantsMenu::RequiredPaths(const UIRaceEntrantsMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath),
            Requires<Engine::Button>("ButtonEnter")};
}

// Can be called repeatedly: the editor handle is looked up only while it is empty, so a call made
// before the editor exists is made good by a later one.
void UIRaceEntrantsMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiRaceMenu) {
        if (UIRaceMenu* editor = UIRaceMenu::Instance())
            uiRaceMenu = editor->SelfAs<UIRaceMenu>();
    }
}

void UIRaceEntrantsMenu::OnShowMenuEntrants() {
    LookUp();
    const UIRaceMenu* editor = uiRaceMenu.Get();
    if (auto* enter = TableRows::ComponentAt<Engine::Button>(*gameObject, "ButtonEnter"))
        enter->interactable = editor != nullptr && editor->race && !editor->race->HasEnded();
    BuildEntrantsList();
}

// Adds no rows itself. It asks the table to sort by team, while the rows are built in OnBuildTable
// from the sort column and mode given there.
void UIRaceEntrantsMenu::BuildEntrantsList() {
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("team", TableSortMode::Unspecified);
}

std::vector<UIRaceEntrantsMenu::RiderPtr> UIRaceEntrantsMenu::Sorted(std::vector<RiderPtr> riders,
                                                                     const TableBuildInfo& info) {
    RaceScreens::SortRows(riders, info, ComparisonFor(info.sortBy));
    return riders;
}

void UIRaceEntrantsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    const UIRaceMenu* editor = uiRaceMenu.Get();
    // Without an editor or a race this stays empty and is still passed to Build, so the list is
    // built from no riders.
    std::vector<RiderPtr> riders;
    if (editor != nullptr && editor->race)
        riders = Sorted(editor->race->Entrants(), info);
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr)
        return;
    // The callbacks live in the list's rows and may run later than this call, so they hold a
    // handle and test it instead of capturing this.
    const Engine::Handle<UIRaceEntrantsMenu> self = SelfAs<UIRaceEntrantsMenu>();
    list->Build<RiderPtr>(
        riders,
        [self](const RiderPtr& rider) {
            if (UIRaceEntrantsMenu* screen = self.Get()) {
                if (GameUI* global = screen->ui.Get())
                    global->Click();
            }
            Kelm::UIService::ShowRiderCard(rider);
        },
        [self](const RiderPtr& rider, Engine::GameObject& row, int position) {
            if (UIRaceEntrantsMenu* screen = self.Get())
                screen->DecorateRow(rider, row, position);
        });
}

void UIRaceEntrantsMenu::DecorateRow(const RiderPtr& rider, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    if (auto* flag = TableRows::ComponentAt<Engine::Image>(row, "Flag"))
        GameUI::UpdateFlag(*flag, rider->country());
    TableRows::SetTextAt(row, "Name", rider->FullNameNaturalCapped());
    const std::string team = rider->TeamName();
    TableRows::SetTextAt(row, "Team", team.empty() ? "-" : team);
    TableRows::SetTextAt(row, "Role", Vendor::GetTeamRoleName(rider->role));
    // Formatting comes last, when the row's texts and flag have been set.
    if (const auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

// Here the race has already been changed elsewhere, so only the views are refreshed: description,
// editor table, then this list.
void UIRaceEntrantsMenu::OnEntrantsChanged() {
    LookUp();
    if (UIRaceMenu* editor = uiRaceMenu.Get()) {
        editor->UpdateRaceDescription();
        // The editor's riders table shows the entered riders too.
        editor->OnEntrantsChanged();
    }
    BuildEntrantsList();
}

// Replaces the whole start list of the editor's working copy. The store gets it only when the
// editor saves. Without an open race the entrants are dropped and only the rebuild is requested.
void UIRaceEntrantsMenu::SetNewEntrants(const std::vector<RiderPtr>& entrants) {
    LookUp();
    if (UIRaceMenu* editor = uiRaceMenu.Get(); editor != nullptr && editor->race) {
        editor->race->SetEntrants(entrants);
        editor->UpdateRaceDescription();
    }
    BuildEntrantsList();
}

TAVRIN_REGISTER_COMPONENT(UIRaceEntrantsMenu);
TAVRIN_SCREEN_CONTRACT(UIRaceEntrantsMenu);

/*
 * Lists the player's confirmed race results in a sortable table and opens one when its row is
 * tapped. Showing the menu asks the table to sort by date; OnBuildTable then takes the rows from
 * the store, filtered and sorted by Rows, and DecorateRow fills them. TapRow remembers the tapped
 * result's name before handing the result to the detail screen, and a later build uses that name
 * to scroll back to the row.
 */
#include "Scripts/UI/Menus/UIRaceResultsMenu.h"

#include <algorithm>

#include "Scripts/Core/EnumNames.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"

void UIRaceResultsMenu::Reflect(Engine::TypeBuilder<UIRaceResultsMenu>& t) {
    t.Message("OnShowMenuRaceResults", &UIRaceResultsMenu::OnShowMenuRaceResults)
        .Message("OnBuildTable", &UIRaceResultsMenu::OnBuildTable)
        .Message("BackTap", &UIRaceResultsMenu::BackTap);
}

std::vector<ScreenPath> UIRaceResultsMenu::RequiredPaths(const UIRaceResultsMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
}

// The start UI has to be filled in first, since the detail screen is looked up through it. Links
// already found are kept, and missing ones are tried again on the next call.
void UIRaceResultsMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiTable) {
        if (auto* table = ScreenChildren::Get<UITable>(*gameObject, TablePath))
            uiTable = table->SelfAs<UITable>();
    }
    if (!uiRaceResultMenu) {
        if (GameUI* start = startUI.Get()) {
            if (Engine::GameObject* menu = start->GetMenu(UIRaceResultMenu::MenuName))
                uiRaceResultMenu = menu->GetComponent<UIRaceResultMenu>();
        }
    }
}

void UIRaceResultsMenu::OnShowMenuRaceResults() {
    LookUp();
    if (UITable* table = uiTable.Get())
        table->SortBy("date", TableSortMode::Unspecified);
}

// The returned pointers share ownership with the store, so a row stays valid even if the store
// drops its result. Entries that are null are skipped, which lets the comparison dereference
// freely.
std::vector<std::shared_ptr<Kelm::RaceResult>> UIRaceResultsMenu::Rows(const Vendor& store,
                                                                       const TableBuildInfo& info) {
    std::vector<std::shared_ptr<Kelm::RaceResult>> rows;
    // Results still waiting for their confirmation are not the player's yet.
    for (const auto& [id, result] : store.raceResults) {
        if (result && result->created)
            rows.push_back(result);
    }
    const std::string& key = info.sortBy;
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const auto compare = [&](const Kelm::RaceResult& a, const Kelm::RaceResult& b) -> int {
        if (key == "name")
            return TableRows::CompareText(a.name, b.name);
        // Types are ordered by the text of the enum name, not by the label DecorateRow prints. A
        // value without a name counts as empty text.
        if (key == "type")
            return TableRows::CompareText(EnumName(a.race.ranking).value_or(""),
                                          EnumName(b.race.ranking).value_or(""));
        return sign(a.date, b.date);
    };
    // An unknown key leaves the store's own order; without this check it would be sorted by date,
    // the comparison's last branch.
    if (key != "name" && key != "type" && key != "date")
        return rows;
    const bool ascending = info.ascending;
    // Swapping the arguments for descending order keeps results with equal keys in the store's
    // order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return ascending ? compare(*a, *b) < 0 : compare(*b, *a) < 0;
    });
    return rows;
}

void UIRaceResultsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    auto* list = ScreenChildren::Get<UIList>(*gameObject, ListPath);
    const Vendor* store = vendor.Get();
    if (list == nullptr || store == nullptr)
        return;
    // The callbacks hold a handle instead of `this`, so a row tapped after the screen is gone does
    // nothing.
    const Engine::Handle<UIRaceResultsMenu> self = SelfAs<UIRaceResultsMenu>();
    list->Build<std::shared_ptr<Kelm::RaceResult>>(
        Rows(*store, info),
        [self](const std::shared_ptr<Kelm::RaceResult>& result) {
            if (UIRaceResultsMenu* screen = self.Get())
                screen->TapRow(result);
        },
        [self](const std::shared_ptr<Kelm::RaceResult>& result, Engine::GameObject& row,
               int position) {
            if (UIRaceResultsMenu* screen = self.Get())
                screen->DecorateRow(*result, row, position);
        });
}

void UIRaceResultsMenu::BackTap() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(BackMenu);
}

void UIRaceResultsMenu::TapRow(const std::shared_ptr<Kelm::RaceResult>& result) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    // The empty return menu makes the detail screen's Back button use its default, "RaceResults".
    autoScrollToResult = result->name;
    if (UIRaceResultMenu* screen = uiRaceResultMenu.Get())
        screen->ShowRaceResult(result, static_cast<int>(Kelm::ResultsMode::Result), "");
}

void UIRaceResultsMenu::DecorateRow(const Kelm::RaceResult& result, Engine::GameObject& row,
                                    int position) {
    using TableRows::SetTextAt;
    TableRows::StripeRow(row, position);
    SetTextAt(row, "Name", result.name);
    SetTextAt(row, "Ranking", Vendor::GetRankingName(result.race.ranking));
    SetTextAt(row, "Date", result.date.ToString("d") + " " + result.date.ToString("t"));
    // The name is cleared after one match, so the list scrolls once and later builds leave it
    // where the player put it. If two results share a name, the first one decorated gets the
    // scroll.
    if (!autoScrollToResult.empty() && result.name == autoScrollToResult) {
        if (auto* list = ScreenChildren::Get<UIList>(*gameObject, ListPath))
            list->ScrollTo(row);
        autoScrollToResult.clear();
    }
    if (const UITable* table = uiTable.Get())
        table->FormatRow(row);
}

TAVRIN_REGISTER_COMPONENT(UIRaceResultsMenu);
TAVRIN_SCREEN_CONTRACT(UIRaceResultsMenu);

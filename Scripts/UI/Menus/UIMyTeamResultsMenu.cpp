/*
 * Lists the career team's stored race results as table rows and opens one when tapped. Showing the
 * tab sorts the table by date, newest first; each build message then runs collect, sort and list
 * build in that order, taking the sort key and direction from the message. Collect and Sort are
 * static and work only on what they are given, while the row callbacks reach the screen through a
 * handle. Both message handlers look up the child components first, so neither depends on Awake
 * having found them.
 */
#include "Scripts/UI/Menus/UIMyTeamResultsMenu.h"

#include <algorithm>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/ResultRowLook.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/Services/NumberFormat.h"

namespace {

// The result screen's tab that shows the finishing list.
constexpr int ResultTab = 0;

std::string N0(int value) {
    return Engine::NumberFormat::Format(static_cast<double>(value), "N0");
}

}  // namespace

void UIMyTeamResultsMenu::Reflect(Engine::TypeBuilder<UIMyTeamResultsMenu>& t) {
    t.Message("OnShowMenuResults", &UIMyTeamResultsMenu::OnShowMenuResults)
        .Message("OnBuildTable", &UIMyTeamResultsMenu::OnBuildTable);
}

std::vector<ScreenPath> UIMyTeamResultsMenu::RequiredPaths(const UIMyTeamResultsMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
}

void UIMyTeamResultsMenu::Awake() {
    LookUp();
}

// Fills only the handles that are still empty, so repeated calls are cheap and a component missing
// on one call can be found on a later one. The global container and the one on this transform's
// root are kept apart; row taps use the latter.
void UIMyTeamResultsMenu::LookUp() {
    if (!uiList) {
        if (Engine::Transform* found = transform->Find(ListPath))
            uiList = found->gameObject->GetComponent<UIList>();
    }
    if (!uiTable) {
        if (Engine::Transform* found = transform->Find(TablePath))
            uiTable = found->gameObject->GetComponent<UITable>();
    }
    if (!ui) {
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    }
    if (!startUI)
        startUI = transform->Root().gameObject->GetComponent<GameUI>();
}

void UIMyTeamResultsMenu::OnShowMenuResults() {
    LookUp();
    if (UITable* table = uiTable.Get())
        table->SortBy("date", TableSortMode::Descending);
}

// Skips null entries, results not marked created and other seasons. The search stops at the team's
// first row, which is its best place because the list is in finishing order: with team rows at
// indexes 3 and 7, one entry is made with position 3. A result without the team adds nothing.
std::vector<UIMyTeamResultsMenu::MyRaceResult> UIMyTeamResultsMenu::Collect(
    const Vendor& store, int season, const std::string& teamId) {
    std::vector<MyRaceResult> rows;
    for (const auto& [id, raceResult] : store.raceResults) {
        if (!raceResult || !raceResult->created || raceResult->season != season)
            continue;
        const auto& results = raceResult->results;
        const auto best = std::find_if(results.begin(), results.end(),
                                       [&](const auto& row) { return row.teamId == teamId; });
        if (best != results.end())
            rows.push_back({static_cast<int>(best - results.begin()), raceResult, *best});
    }
    return rows;
}

void UIMyTeamResultsMenu::Sort(std::vector<MyRaceResult>& rows, const TableBuildInfo& info) {
    const std::string& key = info.sortBy;
    const auto compare = [&key](const MyRaceResult& a, const MyRaceResult& b) -> int {
        // Compares with less-than alone, so it serves every field type used here and cannot
        // overflow as a subtraction could.
        const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        if (key == "pos")
            return sign(a.position, b.position);
        if (key == "name")
            return TableRows::CompareText(a.raceResult->name, b.raceResult->name);
        if (key == "spoints")
            return sign(a.result.seasonPoints, b.result.seasonPoints);
        if (key == "prize")
            return sign(a.result.prizeMoney, b.result.prizeMoney);
        // Only "date" gets this far, because the check below returns before sorting on any key not
        // named here. A new sortable column needs both a branch above and an entry in that check.
        return sign(a.raceResult->date, b.raceResult->date);
    };
    // An unknown key leaves the rows in the order Collect produced.
    if (key != "pos" && key != "name" && key != "spoints" && key != "prize" && key != "date")
        return;
    const bool ascending = info.ascending;
    std::sort(rows.begin(), rows.end(), [&](const MyRaceResult& a, const MyRaceResult& b) {
        // Descending order swaps the arguments instead of negating the result. Negation would make
        // equal rows each come before the other, which std::sort does not allow. Rows that tie may
        // end up in any order.
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
}

void UIMyTeamResultsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    std::vector<MyRaceResult> rows;
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const auto team = campaign != nullptr ? campaign->team() : nullptr;
    const auto season = campaign != nullptr ? campaign->CurrentSeason() : nullptr;
    // Without a store, campaign, team or season the rows stay empty, and the list is still built
    // with none.
    if (const Vendor* store = Vendor::Instance(); store != nullptr && team && season)
        rows = Collect(*store, season->Number, team->id);
    Sort(rows, info);
    UIList* list = uiList.Get();
    if (list == nullptr) {
        Engine::Log::Error("Team results {} have no list at {}", transform->Path(), ListPath);
        return;
    }
    // The callbacks can be called after this method returns, so they hold a handle and do nothing
    // once the screen is gone.
    const Engine::Handle<UIMyTeamResultsMenu> self = SelfAs<UIMyTeamResultsMenu>();
    list->Build<MyRaceResult>(
        rows,
        [self](const MyRaceResult& r) {
            if (UIMyTeamResultsMenu* screen = self.Get())
                screen->TapRow(r);
        },
        [self](const MyRaceResult& r, Engine::GameObject& row, int position) {
            if (UIMyTeamResultsMenu* screen = self.Get())
                screen->DecorateRow(r, row, position);
        });
}

// Two positions meet here: the parameter is the row's place in the sorted list and sets the
// striping, while r.position is the 0-based finishing place, so 0 is shown as "1".
void UIMyTeamResultsMenu::DecorateRow(const MyRaceResult& r, Engine::GameObject& row,
                                      int position) const {
    using TableRows::ComponentAt;
    using TableRows::SetTextAt;
    TableRows::StripeRow(row, position);
    SetTextAt(row, "#", std::to_string(r.position + 1));
    SetTextAt(row, "Name", r.raceResult->name);
    // The "Spts" label decides whether the season points and prize money pair is written; "Points"
    // gets the same season points in either case.
    if (ComponentAt<Engine::Text>(row, "Spts") != nullptr) {
        SetTextAt(row, "Spts", N0(r.result.seasonPoints));
        SetTextAt(row, "Prize/Money", N0(r.result.prizeMoney));
    }
    SetTextAt(row, "Points", N0(r.result.seasonPoints));
    // Places 0 to 2 show a coloured trophy instead of the number. Both switches are set on each
    // call, so decorating a row again with a lower place, say 5, hides the trophy and brings the
    // number back.
    if (auto* trophy = ComponentAt<Engine::Image>(row, "Trophy")) {
        const bool podium = r.position >= 0 && r.position <= 2;
        trophy->SetEnabled(podium);
        if (podium)
            trophy->color = ResultRowLook::TrophyColor(r.position);
        if (auto* number = ComponentAt<Engine::Text>(row, "#"))
            number->SetEnabled(!podium);
    }
    SetTextAt(row, "Date", r.raceResult->date.ToString("d"));
    if (const UITable* table = uiTable.Get())
        table->FormatRow(row);
}

void UIMyTeamResultsMenu::TapRow(const MyRaceResult& r) const {
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    // The result is handed over before the menu is switched to it.
    if (Engine::Transform* found = start->transform->Find("RaceResult")) {
        if (auto* screen = found->gameObject->GetComponent<UIRaceResultMenu>().Get())
            screen->ShowRaceResult(r.raceResult, ResultTab, "MyTeam");
    }
    start->ShowMenuTap("RaceResult");
}

TAVRIN_REGISTER_COMPONENT(UIMyTeamResultsMenu);
TAVRIN_SCREEN_CONTRACT(UIMyTeamResultsMenu);

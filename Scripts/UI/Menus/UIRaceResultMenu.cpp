/*
 * Shows one stored race result at a time and remembers which result, tab and return menu are
 * current. ShowRaceResult is the way in: it stores the result and tab, opens the tab and screen,
 * and sets the tab's usual sort; tab taps and Refresh go back through it with the result already
 * held. OnBuildTable then collects the current tab's stored list as rows, sorts them for display
 * and has DecorateRow fill each one. Ranks and time gaps come from the stored order, so sorting by
 * another column changes neither. Until a result is held, the tab buttons and tables are left
 * alone.
 */
#include "Scripts/UI/Menus/UIRaceResultMenu.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/ResultRowLook.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/UI/UITable.h"
#include "Scripts/World/MenuScreens.h"
#include "engine/Services/NumberFormat.h"

using Kelm::ResultsMode;

namespace {

// TabPaths asks for one table and one list per entry, so a new mode needs an entry here as well as
// its cases in ModeName and StoredRows.
constexpr ResultsMode AllModes[] = {ResultsMode::Result, ResultsMode::GC, ResultsMode::Sprint,
                                    ResultsMode::KOM, ResultsMode::Youth};

// An entry is tied to a race's competitions in two ways. Its name decides whether the button
// shows, while its place in the table picks the colour: entry 1, the sprint tab, takes the colour
// of competitions[1]. Reordering the table would therefore mix up the jersey colours.
struct TabButton {
    const char* path;
    const char* competition;
    const char* jersey;
};
// The classification tabs' buttons, their competition and the image their jersey colours.
constexpr TabButton TabButtons[] = {
    {"Panel/TabButtons/TabGC", "General Classification", "Panel/TabButtons/TabGC/Jersey"},
    {"Panel/TabButtons/TabSprint", "Sprint Classification", "Panel/TabButtons/TabSprint/Jersey"},
    {"Panel/TabButtons/TabKOM", "Mountains Classification", "Panel/TabButtons/TabKOM/Jersey/Polka"},
    {"Panel/TabButtons/TabYouth", "Youth Classification", "Panel/TabButtons/TabYouth/Jersey"},
};

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

// Each row keeps the address of an element of `stored`, so that list must neither be resized nor
// destroyed while the rows are in use. Points stay empty, which later makes Sort ignore a "points"
// key and DecorateCells skip that cell.
template <typename Rows>
void AddTimeRows(const Rows& stored, std::vector<UIRaceResultMenu::Row>& rows) {
    for (std::size_t i = 0; i < stored.size(); ++i)
        rows.push_back({&stored[i], static_cast<int>(i), stored[i].time, std::nullopt, nullptr});
}

// The counterpart for points lists: with the time left empty, Sort ignores both "time" and "age"
// for these rows.
void AddPointsRows(const std::vector<Kelm::PointsResult>& stored,
                   std::vector<UIRaceResultMenu::Row>& rows) {
    for (std::size_t i = 0; i < stored.size(); ++i)
        rows.push_back({&stored[i], static_cast<int>(i), std::nullopt, stored[i].points, nullptr});
}

// A deleted rider has no age; such rows sort as the youngest.
double AgeOf(const Kelm::Result& row) {
    const std::shared_ptr<Kelm::Rider> rider = row.Rider();
    return rider ? rider->Age() : -1.0;
}

}  // namespace

// Handlers are bound to their messages by text, so a string changed here must also change wherever
// that message is sent.
void UIRaceResultMenu::Reflect(Engine::TypeBuilder<UIRaceResultMenu>& t) {
    t.Message("OnShowMenuRaceResult", &UIRaceResultMenu::OnShowMenuRaceResult)
        .Message("OnBuildTable", &UIRaceResultMenu::OnBuildTable)
        .Message("ShowResultsTabTap", &UIRaceResultMenu::ShowResultsTabTap)
        .Message("ShowGCTabTap", &UIRaceResultMenu::ShowGCTabTap)
        .Message("ShowSprintTabTap", &UIRaceResultMenu::ShowSprintTabTap)
        .Message("ShowKOMTabTap", &UIRaceResultMenu::ShowKOMTabTap)
        .Message("ShowYouthTabTap", &UIRaceResultMenu::ShowYouthTabTap)
        .Message("BackButtonTap", &UIRaceResultMenu::BackButtonTap)
        .Message("Refresh", &UIRaceResultMenu::Refresh);
}

std::vector<ScreenPath> UIRaceResultMenu::TabPaths() {
    std::vector<ScreenPath> paths{Requires<GameUI>(TabsPath)};
    for (ResultsMode mode : AllModes) {
        const std::string tab = std::string(TabsPath) + "/" + ModeName(mode);
        paths.push_back(Requires<UITable>(tab + "/Table"));
        paths.push_back(Requires<UIList>(tab + "/Results"));
    }
    for (const TabButton& button : TabButtons) {
        paths.push_back(Requires<Engine::CanvasGroup>(button.path));
        paths.push_back(Requires<Engine::Image>(button.jersey));
    }
    return paths;
}

std::vector<ScreenPath> UIRaceResultMenu::RequiredPaths(const UIRaceResultMenu&) {
    std::vector<ScreenPath> paths = TabPaths();
    paths.push_back(Requires<Engine::Text>("Panel/Title"));
    paths.push_back(Requires<Engine::Text>("Panel/Info"));
    return paths;
}

// The name serves both as the tab's menu name and as a part of its path, as in
// "Panel/Tabs/KOM/Table", so it has to match the screen's object names exactly. A value outside
// the enum also gives "Result".
const char* UIRaceResultMenu::ModeName(ResultsMode mode) {
    switch (mode) {
        case ResultsMode::GC:
            return "GC";
        case ResultsMode::Sprint:
            return "Sprint";
        case ResultsMode::KOM:
            return "KOM";
        case ResultsMode::Youth:
            return "Youth";
        case ResultsMode::Result:
            break;
    }
    return "Result";
}

void UIRaceResultMenu::Awake() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    LookUp();
}

// The handlers call this again before they use the links, so a message that arrives before Start
// still finds them. The tabs object is searched for only while its handle is empty.
void UIRaceResultMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!tabs) {
        if (Engine::GameObject* found = ScreenChildren::Find(*gameObject, TabsPath))
            tabs = found->GetComponent<GameUI>();
    }
}

UITable* UIRaceResultMenu::TabTable(ResultsMode mode) const {
    return TableRows::ComponentAt<UITable>(*gameObject,
                                           std::string(TabsPath) + "/" + ModeName(mode) + "/Table");
}

UIList* UIRaceResultMenu::TabList(ResultsMode mode) const {
    return TableRows::ComponentAt<UIList>(
        *gameObject, std::string(TabsPath) + "/" + ModeName(mode) + "/Results");
}

// A null result is logged and changes nothing, so whatever was shown before stays. TabTap passes
// the members themselves back in; the result is taken by value, so moving it into `raceResult` is
// sound even then.
void UIRaceResultMenu::ShowRaceResult(std::shared_ptr<Kelm::RaceResult> shown, int mode,
                                      const std::string& returnTo) {
    LookUp();
    if (!shown) {
        Engine::Log::Error("No race result to show");
        return;
    }
    // The number must be checked before the cast, as callers pass a plain int. With Youth as the
    // upper bound, -1 or a number past it falls back to 0, the finishing list.
    if (mode < 0 || mode > static_cast<int>(ResultsMode::Youth)) {
        Engine::Log::Warning("No results tab {}; the finishing list is shown", mode);
        mode = 0;
    }
    // Result and mode are stored before any menu or table is touched, because OnShowMenuRaceResult
    // and OnBuildTable read these members rather than receive them.
    raceResult = std::move(shown);
    resultsMode = static_cast<ResultsMode>(mode);
    if (GameUI* tabMenus = tabs.Get())
        tabMenus->ShowMenu(ModeName(resultsMode), true);
    ScreenChildren::SetText(*gameObject, "Panel/Title", raceResult->name);
    const Kelm::Race& race = raceResult->race;
    ScreenChildren::SetText(*gameObject, "Panel/Info",
                            raceResult->date.ToString("d") + " " + raceResult->date.ToString("t") +
                                ", " + Engine::NumberFormat::Format(race.LengthKm(), "0.0") +
                                "km, " + Engine::NumberFormat::Format(race.ElevationM(), "0") +
                                "m");
    // A tab tap arrives here with the screen already open; the check keeps it from being shown a
    // second time.
    GameUI* start = startUI.Get();
    if (start != nullptr && !start->IsMenuShowing(MenuName))
        start->ShowMenu(MenuName, true);
    if (UITable* table = TabTable(resultsMode))
        SortTab(*table, resultsMode);
    fromMenu = returnTo;
}

// Both directions put the best first: the lowest time or the highest points.
void UIRaceResultMenu::SortTab(UITable& table, ResultsMode mode) {
    const bool byPoints = mode == ResultsMode::Sprint || mode == ResultsMode::KOM;
    table.SortBy(byPoints ? "points" : "time",
                 byPoints ? TableSortMode::Descending : TableSortMode::Ascending);
}

// Visibility is settled for each button first, in a loop of its own, because the colouring loop
// below may stop early and must not leave later buttons in their old state.
void UIRaceResultMenu::SetUpTabButtons(const Engine::GameObject& screen, const Kelm::Race& counting,
                                       const std::function<bool(const std::string&)>& shown) {
    for (const TabButton& button : TabButtons) {
        if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(screen, button.path))
            MenuScreens::ToggleCanvasGroup(*group, shown(button.competition), 0.0f);
    }
    // Colouring is cosmetic: a race with fewer competitions keeps the tabs' default look.
    for (std::size_t i = 0; i < std::size(TabButtons); ++i) {
        // With two competitions, only the general and sprint jerseys are coloured here; the other
        // two keep the look they had.
        if (i >= counting.competitions.size())
            break;
        auto* jersey = ScreenChildren::Get<Engine::Image>(screen, TabButtons[i].jersey);
        if (jersey == nullptr)
            break;
        jersey->color = counting.competitions[i].Color();
    }
}

void UIRaceResultMenu::OnShowMenuRaceResult() {
    LookUp();
    if (!raceResult)
        return;
    // A stage's classifications are those of its stage race.
    const std::shared_ptr<Kelm::Race> parent = raceResult->race.ParentRace();
    // `counting` is a plain reference, so the shared pointer `parent` has to live until
    // SetUpTabButtons has returned. A race without a parent counts for itself.
    const Kelm::Race& counting = parent ? *parent : raceResult->race;
    SetUpTabButtons(*gameObject, counting, [&counting](const std::string& competition) {
        return counting.GetCompetitionEnabled(competition);
    });
}

// The rows point into `result`, which must outlive them. Only finishing-list rows get a
// `finisher`, and that pointer is what later unlocks the season points and prize columns.
std::vector<UIRaceResultMenu::Row> UIRaceResultMenu::StoredRows(const Kelm::RaceResult& result,
                                                                ResultsMode mode,
                                                                float& firstRiderTime) {
    std::vector<Row> rows;
    firstRiderTime = 0.0f;
    switch (mode) {
        case ResultsMode::Result:
            for (std::size_t i = 0; i < result.results.size(); ++i) {
                const Kelm::SessionResult& row = result.results[i];
                rows.push_back({&row, static_cast<int>(i), row.time, std::nullopt, &row});
            }
            break;
        case ResultsMode::GC:
            AddTimeRows(result.gcResults, rows);
            break;
        case ResultsMode::Youth:
            AddTimeRows(result.youthResults, rows);
            break;
        case ResultsMode::Sprint:
            AddPointsRows(result.sprintResults, rows);
            break;
        case ResultsMode::KOM:
            AddPointsRows(result.mountainsResults, rows);
            break;
    }
    // The base for gaps is the first stored row, taken before any sorting. With stored times 3600
    // and 3612, the second rider's gap is measured from 3600 even when the table is listed by
    // name. An empty list or a points tab leaves it at 0.
    if (!rows.empty() && rows.front().time)
        firstRiderTime = *rows.front().time;
    return rows;
}

// The first row stands for all of them, since the rows of one tab come from one list and have the
// same fields filled. That is why checking it alone tells whether the column exists. The
// comparison falls through to prize money, so a new key needs both a place in `applies` and a
// branch of its own.
void UIRaceResultMenu::Sort(std::vector<Row>& rows, const TableBuildInfo& info) {
    if (rows.empty())
        return;
    const std::string& key = info.sortBy;
    const Row& sample = rows.front();
    const bool applies = (key == "time" && sample.time) || (key == "points" && sample.points) ||
                         key == "name" || key == "team" || (key == "age" && sample.time) ||
                         ((key == "spoints" || key == "prize") && sample.finisher);
    if (!applies)
        return;
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const auto compare = [&](const Row& a, const Row& b) -> int {
        if (key == "time")
            return sign(a.time.value_or(0.0f), b.time.value_or(0.0f));
        if (key == "points")
            return sign(a.points.value_or(0.0f), b.points.value_or(0.0f));
        if (key == "name")
            return TableRows::CompareText(a.result->FullName(), b.result->FullName());
        if (key == "team")
            return TableRows::CompareText(a.result->teamName, b.result->teamName);
        if (key == "age")
            return sign(AgeOf(*a.result), AgeOf(*b.result));
        if (key == "spoints")
            return sign(a.finisher->seasonPoints, b.finisher->seasonPoints);
        return sign(a.finisher->prizeMoney, b.finisher->prizeMoney);
    };
    const bool ascending = info.ascending;
    // Descending order swaps the arguments instead of reversing the list, so ties keep their
    // stored order both ways: two riders level on time stay as 3rd and 4th in either direction.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
}

std::optional<Kelm::Competition> UIRaceResultMenu::TabCompetition(const Kelm::RaceResult& result,
                                                                  ResultsMode mode) {
    return TabCompetition(result.race, mode);
}

std::optional<Kelm::Competition> UIRaceResultMenu::TabCompetition(const Kelm::Race& race,
                                                                  ResultsMode mode) {
    if (mode == ResultsMode::Result)
        return std::nullopt;
    const std::shared_ptr<Kelm::Race> parent = race.ParentRace();
    // The finishing list has no classification and has already returned, so the remaining modes
    // shift down by one to index the parent's competitions, in the same order as TabButtons. A
    // parent with fewer competitions gives no jersey.
    const std::size_t index = static_cast<std::size_t>(mode) - 1;
    if (!parent || index >= parent->competitions.size())
        return std::nullopt;
    return parent->competitions[index];
}

// StoredRows also refreshes the `firstRiderTime` member, which DecorateRow reads for the gaps, so
// the rows must be collected before the list is built.
void UIRaceResultMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    UIList* list = TabList(resultsMode);
    if (!raceResult || list == nullptr)
        return;
    std::vector<Row> rows = StoredRows(*raceResult, resultsMode, firstRiderTime);
    Sort(rows, info);
    const std::optional<Kelm::Competition> competition = TabCompetition(*raceResult, resultsMode);
    // The rows point into the result; the copy held here keeps it alive while they are built.
    const std::shared_ptr<Kelm::RaceResult> shown = raceResult;
    const Engine::Handle<UIRaceResultMenu> self = SelfAs<UIRaceResultMenu>();
    // The tap callback owns a share of the result, so its row pointers stay valid as long as it
    // exists, and it ignores taps once the screen has moved to another result. The decorating
    // callback holds `competition` by reference and may therefore run only before this function
    // returns.
    list->Build<Row>(
        rows,
        [self, shown](const Row& row) {
            if (UIRaceResultMenu* screen = self.Get();
                screen != nullptr && screen->raceResult == shown)
                screen->TapRow(row);
        },
        [self, &competition](const Row& row, Engine::GameObject& item, int position) {
            if (UIRaceResultMenu* screen = self.Get())
                screen->DecorateRow(row, item, position, competition);
        });
}

// The result row can outlast its rider. In that case the player gets a notice, where there is a
// global UI to show it, and no card is opened.
void UIRaceResultMenu::TapRow(const Row& row) const {
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    std::shared_ptr<Kelm::Rider> rider = row.result->Rider();
    if (!rider) {
        if (global != nullptr)
            global->Notice(riderNotExistError);
        return;
    }
    Kelm::UIService::ShowRiderCard(std::move(rider));
}

// `position` is the place on display and only drives the striping; `rank` is the zero-based place
// in the classification, so rank 0 is printed as 1, may wear the jersey and is timed as the
// leader.
void UIRaceResultMenu::DecorateCells(const Row& row, Engine::GameObject& item, int position,
                                     int rank, float leaderTime,
                                     const std::optional<Kelm::Competition>& competition) {
    using TableRows::ComponentAt;
    using TableRows::SetTextAt;
    const Kelm::Result& result = *row.result;
    ResultRowLook::Flag(item, "Flag", result);
    TableRows::StripeRow(item, position);
    SetTextAt(item, "Position", std::to_string(rank + 1));
    SetTextAt(item, "Name", result.FullName());
    SetTextAt(item, "Team", result.teamName);
    if (row.time)
        SetTextAt(item, "Time", ResultRowLook::TimeOrGap(*row.time, rank == 0, leaderTime));
    // The fraction is cut off before formatting, so 12.9 points are passed on as 12 and never
    // rounded up to 13.
    if (row.points)
        SetTextAt(item, "Points", N0(std::trunc(*row.points)));
    ResultRowLook::Trophy(item, rank);
    // The leader's jersey takes the place of the position number, which is switched off. Rows
    // without a jersey image skip this whole block and keep their number.
    if (auto* jersey = ComponentAt<Engine::Image>(item, "Jersey")) {
        const bool leader = rank == 0 && competition.has_value();
        jersey->SetEnabled(leader);
        auto* polka = ComponentAt<Engine::Image>(item, "Jersey/Polka");
        if (leader) {
            if (auto* number = ComponentAt<Engine::Text>(item, "Position"))
                number->SetEnabled(false);
            // The mountains jersey is white with its colour on the polka image; for the others the
            // colour goes on the jersey itself and the polka image is hidden.
            const bool mountains = competition->name == "Mountains Classification";
            jersey->color = mountains ? Engine::Color{1, 1, 1, 1} : competition->Color();
            if (polka != nullptr) {
                polka->SetEnabled(mountains);
                if (mountains)
                    polka->color = competition->Color();
            }
        } else if (polka != nullptr) {
            polka->SetEnabled(false);
        }
    }
}

void UIRaceResultMenu::DecorateRow(const Row& row, Engine::GameObject& item, int position,
                                   const std::optional<Kelm::Competition>& competition) const {
    using TableRows::ComponentAt;
    using TableRows::SetTextAt;
    const Kelm::Result& result = *row.result;
    // The stored index is passed as the rank, so a winner listed fifth by name still shows
    // position 1.
    DecorateCells(row, item, position, row.storedIndex, firstRiderTime, competition);
    if (row.finisher != nullptr && ComponentAt<Engine::Text>(item, "Spts") != nullptr) {
        SetTextAt(item, "Spts", N0(row.finisher->seasonPoints));
        SetTextAt(item, "Prize/Money", N0(row.finisher->prizeMoney));
    }
    if (ComponentAt<Engine::Text>(item, "Age") != nullptr) {
        // A deleted rider's age is unknown: the cell stays empty.
        const std::shared_ptr<Kelm::Rider> rider = result.Rider();
        // Age is rounded down to whole years: 24.9 shows as 24.
        SetTextAt(item, "Age",
                  rider ? std::to_string(static_cast<int>(std::floor(rider->Age()))) : "");
    }
    if (const UITable* table = TabTable(resultsMode))
        table->FormatRow(item);
}

// Passing `fromMenu` along keeps the Back target unchanged while the player moves between tabs.
void UIRaceResultMenu::TabTap(ResultsMode mode) {
    if (GameUI* global = ui.Get())
        global->Click();
    ShowRaceResult(raceResult, static_cast<int>(mode), fromMenu);
}

void UIRaceResultMenu::BackButtonTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    const std::string target = fromMenu.empty() ? DefaultReturnMenu : fromMenu;
    // A page that hovers over others (the career's post-race pages) is shown alone, so that
    // when it closes it goes on instead of back to this result.
    start->HideMenuImmediate(MenuName, false);
    start->ShowMenu(target, true);
}

// Acts only while the screen is open with a result, and passes the current mode so that the player
// stays on the same tab.
void UIRaceResultMenu::Refresh() {
    LookUp();
    GameUI* start = startUI.Get();
    if (start != nullptr && start->IsMenuShowing(MenuName) && raceResult)
        ShowRaceResult(raceResult, static_cast<int>(resultsMode), "");
}

TAVRIN_REGISTER_COMPONENT(UIRaceResultMenu);
TAVRIN_SCREEN_CONTRACT(UIRaceResultMenu);

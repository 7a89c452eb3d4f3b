/*
 * Shows the outcome of an online event in tabs for the finish and four classifications, borrowing
 * tab set-up, sorting and cell layout from UIRaceResultMenu. A signal from the game server client
 * starts a delayed show, which copies the event's result into raceResult; ShowRemoteRaceResult
 * then prepares names, tab and heading and has the tables sorted. OnBuildTable ranks the rows of
 * the tab named by resultsMode and fills its list. Rows hold pointers into raceResult, so the
 * tables must be built again after its lists are replaced. The event itself is held weakly, and
 * tab taps and refreshes read it again while it lives.
 */
#include "Scripts/UI/Menus/UIRemoteRaceResultMenu.h"

#include <algorithm>

#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Core/TextCap.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

using Kelm::ResultsMode;

namespace {

// The order must match the received array in TabShown, because the position found here is used as
// the index there.
constexpr const char* Competitions[] = {"General Classification", "Sprint Classification",
                                        "Mountains Classification", "Youth Classification"};

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

// Changes the rows in place and takes any row type with these three name fields, so one template
// serves all five lists.
template <typename Rows>
void CapNames(Rows& rows) {
    for (auto& row : rows) {
        row.firstName = Kelm::CapText(row.firstName, UIRemoteRaceResultMenu::MaxNameChars);
        row.lastName = Kelm::CapText(row.lastName, UIRemoteRaceResultMenu::MaxNameChars);
        row.teamName = Kelm::CapText(row.teamName, UIRemoteRaceResultMenu::MaxNameChars);
    }
}

// Wraps stored rows without copying them. Each result pointer refers to an element of the given
// list, which must therefore outlive the wrapped rows and not be resized meanwhile.
template <typename Rows>
void AddRows(const Rows& stored, std::vector<UIRaceResultMenu::Row>& rows) {
    for (std::size_t i = 0; i < stored.size(); ++i) {
        UIRaceResultMenu::Row row;
        row.result = &stored[i];
        row.storedIndex = static_cast<int>(i);
        // Decided at compile time by the row type: a type with a points field fills points, any
        // other must have a time. The value not filled keeps its default.
        if constexpr (requires { stored[i].points; }) {
            row.points = stored[i].points;
        } else {
            row.time = stored[i].time;
        }
        rows.push_back(row);
    }
}

}  // namespace

void UIRemoteRaceResultMenu::Reflect(Engine::TypeBuilder<UIRemoteRaceResultMenu>& t) {
    using Screen = UIRemoteRaceResultMenu;
    t.Message("OnShowMenuRemoteRaceResult", &Screen::OnShowMenuRemoteRaceResult)
        .Message("OnBuildTable", &Screen::OnBuildTable)
        .Message("ShowResultsTabTap", &Screen::ShowResultsTabTap)
        .Message("ShowGCTabTap", &Screen::ShowGCTabTap)
        .Message("ShowSprintTabTap", &Screen::ShowSprintTabTap)
        .Message("ShowKOMTabTap", &Screen::ShowKOMTabTap)
        .Message("ShowYouthTabTap", &Screen::ShowYouthTabTap)
        .Message("Refresh", &Screen::Refresh)
        .Message("BackButtonTap", &Screen::BackButtonTap)
        .Message("FinishButtonTap", &Screen::FinishButtonTap);
}

std::vector<ScreenPath> UIRemoteRaceResultMenu::RequiredPaths(const UIRemoteRaceResultMenu&) {
    std::vector<ScreenPath> paths = UIRaceResultMenu::TabPaths();
    paths.push_back(Requires<Engine::Text>("Panel/Title"));
    paths.push_back(Requires<Engine::Text>("Panel/Info"));
    return paths;
}

void UIRemoteRaceResultMenu::Awake() {
    // An instance that fails to claim the singleton stops here and looks nothing up.
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    LookUp();
}

// Looks up again what was not yet there during Awake, then subscribes to the two server signals.
// Without a hub no listener is set, and the screen opens through direct calls alone.
void UIRemoteRaceResultMenu::Start() {
    LookUp();
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (hub == nullptr)
        return;
    // The listeners hold a handle instead of this, so a signal arriving after the screen is gone
    // finds null and does nothing.
    const Engine::Handle<UIRemoteRaceResultMenu> self = SelfAs<UIRemoteRaceResultMenu>();
    hub->SetEventListener("RemoteSessionResult", [self] {
        UIRemoteRaceResultMenu* screen = self.Get();
        World* world = World::Instance();
        if (screen == nullptr)
            return;
        const std::shared_ptr<Kelm::Session> session = world ? world->session : nullptr;
        // The first result of a session marks it finished and schedules the show. Later ones
        // merely refresh, which has no effect while the screen is closed, so a player who has left
        // it is not pulled back. Without a session there is no mark, and every result schedules a
        // show.
        if (session && session->finishedOnline) {
            screen->Refresh();
            return;
        }
        if (session)
            session->finishedOnline = true;
        screen->ShowAfterDelay();
    });
    hub->SetEventListener("FinishedEventResultMenu", [self] {
        if (UIRemoteRaceResultMenu* screen = self.Get())
            screen->ShowAfterDelay();
    });
}

// Fills just the handles that are still empty, so it can be called at the start of any entry
// point, whatever order the objects wake in.
void UIRemoteRaceResultMenu::LookUp() {
    if (!vendor) {
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    }
    if (!ui) {
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    }
    if (!tabs) {
        if (Engine::GameObject* found = ScreenChildren::Find(*gameObject, TabsPath))
            tabs = found->GetComponent<GameUI>();
    }
}

UITable* UIRemoteRaceResultMenu::TabTable(ResultsMode mode) const {
    return TableRows::ComponentAt<UITable>(
        *gameObject, std::string(TabsPath) + "/" + UIRaceResultMenu::ModeName(mode) + "/Table");
}

UIList* UIRemoteRaceResultMenu::TabList(ResultsMode mode) const {
    return TableRows::ComponentAt<UIList>(
        *gameObject, std::string(TabsPath) + "/" + UIRaceResultMenu::ModeName(mode) + "/Results");
}

void UIRemoteRaceResultMenu::ShowAfterDelay() {
    // Rows that come close together open the screen once, 3 s after the first.
    if (!delayedShow.IsDone())
        return;
    delayedShow = StartRoutine(ShowEventResultLater());
}

Engine::Routine UIRemoteRaceResultMenu::ShowEventResultLater() {
    co_await Engine::WaitForSeconds{ShowDelaySeconds};
    // Cleared before the check below, so that a later result can schedule a new show even when
    // this one ends without opening anything.
    delayedShow = {};
    const GameServerClientUtility* hub = GameServerClientUtility::Instance();
    // The player left the event meanwhile (or follows none): there is nothing to show.
    if (hub == nullptr || !hub->MyOnlineEvent) {
        Engine::Log::Info("An online result came, but no online event is joined");
        co_return;
    }
    ShowEventResult(hub->MyOnlineEvent, static_cast<int>(ResultsMode::Result), "");
}

void UIRemoteRaceResultMenu::ShowEventResult(const std::shared_ptr<Kelm::OnlineEvent>& event,
                                             int mode, const std::string& returnTo) {
    if (!event) {
        Engine::Log::Info("No online event to show the result of");
        return;
    }
    // Remembered so that Reread can fetch rows that reach the event after this copy was taken.
    source = event;
    ShowRemoteRaceResult(event->RaceResult(), mode, returnTo);
}

// Once the event is gone the last copy stays on display. A successful read replaces every list and
// brings back uncapped names, so callers go on to ShowRemoteRaceResult, which caps them and sorts
// the tables anew.
void UIRemoteRaceResultMenu::Reread() {
    if (const std::shared_ptr<Kelm::OnlineEvent> event = source.lock())
        raceResult = event->RaceResult();
}

void UIRemoteRaceResultMenu::ShowRemoteRaceResult(const Kelm::RemoteRaceResult& shown, int mode,
                                                  const std::string& returnTo) {
    LookUp();
    // A mode outside the enum's range, such as -1, falls back to 0, which keeps the cast below
    // valid.
    if (mode < 0 || mode > static_cast<int>(ResultsMode::Youth))
        mode = 0;
    // TabTap and Refresh pass raceResult itself, and then there is nothing to copy.
    if (&shown != &raceResult)
        raceResult = shown;
    // Capping comes after the copy, so it works on this screen's rows and not on the caller's, and
    // before the tables are sorted, so the rows built from them carry the short names.
    CapNames(raceResult.results);
    CapNames(raceResult.gcResults);
    CapNames(raceResult.sprintResults);
    CapNames(raceResult.mountainsResults);
    CapNames(raceResult.youthResults);
    resultsMode = static_cast<ResultsMode>(mode);
    const char* tab = UIRaceResultMenu::ModeName(resultsMode);
    if (GameUI* tabMenus = tabs.Get();
        tabMenus != nullptr && tabMenus->GetCurrentPrimaryMenu() != tab)
        tabMenus->ShowMenu(tab, true);
    ScreenChildren::SetText(*gameObject, "Panel/Title",
                            Kelm::CapText(raceResult.name, MaxNameChars));
    const Engine::DateTime date = Vendor::UnixTimeStampToDateTime(raceResult.timestamp, false);
    const Kelm::Race& race = raceResult.race;
    ScreenChildren::SetText(*gameObject, "Panel/Info",
                            date.ToString("d") + " " + date.ToString("t") + ", " +
                                Engine::NumberFormat::Format(race.LengthKm(), "0.0") + "km, " +
                                Engine::NumberFormat::Format(race.ElevationM(), "0") + "m");
    // An open screen is not shown a second time; its tab buttons are set up directly instead. The
    // same path serves when there is no global UI.
    GameUI* global = ui.Get();
    if (global != nullptr && !global->IsMenuShowing(MenuName))
        global->ShowMenu(MenuName, true);
    else
        OnShowMenuRemoteRaceResult();  // a classification that came since may add its tab
    // All five tables are sorted, not just the visible one. OnBuildTable picks its list and rows
    // by resultsMode, so the mode is switched for the length of each sort and then put back to the
    // tab on show.
    for (ResultsMode each : {ResultsMode::Result, ResultsMode::GC, ResultsMode::Sprint,
                             ResultsMode::KOM, ResultsMode::Youth}) {
        if (UITable* table = TabTable(each)) {
            const ResultsMode kept = resultsMode;
            resultsMode = each;
            UIRaceResultMenu::SortTab(*table, each);
            resultsMode = kept;
        }
    }
    // Stored last because TabTap passes fromMenu itself as returnTo: a change made earlier would
    // alter the argument too.
    fromMenu = returnTo;
}

// A tab appears if the race counts that classification or if rows for it have arrived. With sprint
// disabled but three sprint rows received, tab 1 still shows. Index 4 stands for a name not in the
// table and leaves the race's setting to decide.
bool UIRemoteRaceResultMenu::TabShown(const Kelm::RemoteRaceResult& result,
                                      const Kelm::Race& counting, std::size_t tab,
                                      const std::string& competition) {
    const bool received[] = {!result.gcResults.empty(), !result.sprintResults.empty(),
                             !result.mountainsResults.empty(), !result.youthResults.empty()};
    return counting.GetCompetitionEnabled(competition) || (tab < 4 && received[tab]);
}

void UIRemoteRaceResultMenu::OnShowMenuRemoteRaceResult() {
    LookUp();
    // A stage takes its classifications from its parent race, a single race from itself. The local
    // pointer keeps the parent alive while counting refers to it.
    const std::shared_ptr<Kelm::Race> parent = raceResult.race.ParentRace();
    const Kelm::Race& counting = parent ? *parent : raceResult.race;
    const Kelm::RemoteRaceResult& shown = raceResult;
    UIRaceResultMenu::SetUpTabButtons(*gameObject, counting,
                                      [&shown, &counting](const std::string& competition) {
                                          std::size_t tab = 0;
                                          while (tab < 4 && competition != Competitions[tab])
                                              ++tab;
                                          return TabShown(shown, counting, tab, competition);
                                      });
}

// Points rank from high to low, times from low to high. The sort is stable, so equal values keep
// the order received: times 3605, 3600, 3605 give 3600 first, then the two 3605 rows as they came.
std::vector<UIRemoteRaceResultMenu::Row> UIRemoteRaceResultMenu::RankedRows(
    const Kelm::RemoteRaceResult& result, ResultsMode mode, float& firstRiderTime) {
    std::vector<Row> rows;
    const bool byPoints = mode == ResultsMode::Sprint || mode == ResultsMode::KOM;
    switch (mode) {
        case ResultsMode::Result:
            AddRows(result.results, rows);
            break;
        case ResultsMode::GC:
            AddRows(result.gcResults, rows);
            break;
        case ResultsMode::Youth:
            AddRows(result.youthResults, rows);
            break;
        case ResultsMode::Sprint:
            AddRows(result.sprintResults, rows);
            break;
        case ResultsMode::KOM:
            AddRows(result.mountainsResults, rows);
            break;
    }
    std::stable_sort(rows.begin(), rows.end(), [byPoints](const Row& a, const Row& b) {
        return byPoints ? a.points.value_or(0) > b.points.value_or(0)
                        : a.time.value_or(0) < b.time.value_or(0);
    });
    // From here on storedIndex means the rank, not the place in the received list. The
    // third-ranked row gets 2 and keeps it when the player sorts by another column.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].storedIndex = static_cast<int>(i);
    // The leader's time goes out to the caller for use in the cells; it is 0 for an empty list and
    // for the points tabs, whose rows carry no time.
    firstRiderTime = !rows.empty() && rows.front().time ? *rows.front().time : 0.0f;
    return rows;
}

void UIRemoteRaceResultMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    UIList* list = TabList(resultsMode);
    if (list == nullptr)
        return;
    // The ranking is kept as it is and a copy gets the sort order asked for, so the leader's time
    // and the ranks don't depend on the chosen column.
    preSortedItems = RankedRows(raceResult, resultsMode, firstRiderTime);
    std::vector<Row> rows = preSortedItems;
    UIRaceResultMenu::Sort(rows, info);
    const std::optional<Kelm::Competition> competition =
        UIRaceResultMenu::TabCompetition(raceResult.race, resultsMode);
    const Engine::Handle<UIRemoteRaceResultMenu> self = SelfAs<UIRemoteRaceResultMenu>();
    // A row tap does nothing: an online rider has no record here to open.
    list->Build<Row>(
        rows, [](const Row&) {},
        [self, &competition](const Row& row, Engine::GameObject& item, int position) {
            if (const UIRemoteRaceResultMenu* screen = self.Get())
                screen->DecorateRow(row, item, position, competition);
        });
}

void UIRemoteRaceResultMenu::DecorateRow(
    const Row& row, Engine::GameObject& item, int position,
    const std::optional<Kelm::Competition>& competition) const {
    using TableRows::ComponentAt;
    using TableRows::SetTextAt;
    UIRaceResultMenu::DecorateCells(row, item, position, row.storedIndex, firstRiderTime,
                                    competition);
    // The mode test guards the cast below, which checks nothing at run time: rows of the other
    // tabs point to other stored lists. It relies on resultsMode still being the mode the rows
    // were built for.
    if (resultsMode == ResultsMode::Result && ComponentAt<Engine::Text>(item, "XP") != nullptr) {
        // Rows of the finishing list come from the event's finishing rows.
        const auto& finisher = static_cast<const Kelm::RemoteSessionResult&>(*row.result);
        SetTextAt(item, "XP", N0(finisher.xp));
        SetTextAt(item, "Prize/Money", N0(finisher.prizeMoney));
    }
    // An online rider's age is not sent: the cell stays empty.
    SetTextAt(item, "Age", "");
    if (const UITable* table = TabTable(resultsMode))
        table->FormatRow(item);
}

// Reads the event again first, so changing tabs also brings in newly arrived rows, and hands
// fromMenu back so that the return menu survives the switch.
void UIRemoteRaceResultMenu::TabTap(ResultsMode mode) {
    if (GameUI* global = ui.Get())
        global->Click();
    Reread();
    ShowRemoteRaceResult(raceResult, static_cast<int>(mode), fromMenu);
}

// Does nothing unless the screen is showing, so it never opens it. The current tab stays selected.
void UIRemoteRaceResultMenu::Refresh() {
    LookUp();
    const GameUI* global = ui.Get();
    if (global == nullptr || !global->IsMenuShowing(MenuName))
        return;
    Reread();
    ShowRemoteRaceResult(raceResult, static_cast<int>(resultsMode), "");
}

void UIRemoteRaceResultMenu::BackButtonTap() {
    if (GameUI* global = ui.Get()) {
        global->Click();
        global->HideMenu(MenuName);
    }
}

// Leaves for the main menu through the world; without a world the tap has no effect.
void UIRemoteRaceResultMenu::FinishButtonTap() {
    if (World* world = World::Instance())
        world->QuitToMainMenuTap();
}

TAVRIN_REGISTER_COMPONENT(UIRemoteRaceResultMenu);
TAVRIN_SCREEN_CONTRACT(UIRemoteRaceResultMenu);

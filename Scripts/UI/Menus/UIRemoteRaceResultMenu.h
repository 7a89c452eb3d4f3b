#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/RemoteRaceResult.h"
#include "Scripts/Content/ResultsMode.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

namespace Kelm {
struct OnlineEvent;
}
class UIList;
class UITable;
class Vendor;

// The result of the online event the player rides in (in-race menu "RemoteRaceResult"), as
// the game server sends it: the finishing list and the general, sprint, mountains and youth
// classifications in five tabs of sortable tables, each ranked by time or points whatever
// order the rows came in. It opens by itself 3 s after the first finishing row arrives and
// after the server reports the event finished, and redraws with every row while it shows.
// Names from the server are shown as plain text, cut to a length. Back leaves the ride
// running; Finish ends it.
class UIRemoteRaceResultMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRemoteRaceResultMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRemoteRaceResultMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRemoteRaceResultMenu& screen);
    static UIRemoteRaceResultMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "RemoteRaceResult";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr float ShowDelaySeconds = 3.0f;
    static constexpr std::size_t MaxNameChars = 40;
    static constexpr const char* riderNotExistError =
        "This rider does not exist. They may have been deleted.";

    using Row = UIRaceResultMenu::Row;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> tabs;
    Kelm::RemoteRaceResult raceResult;
    Kelm::ResultsMode resultsMode = Kelm::ResultsMode::Result;
    std::string fromMenu;

    void ShowRemoteRaceResult(const Kelm::RemoteRaceResult& shown, int mode,
                              const std::string& returnTo);
    // The event's result as it stands; redraws and tab changes read the event's rows again,
    // so every row received since is listed.
    void ShowEventResult(const std::shared_ptr<Kelm::OnlineEvent>& event, int mode,
                         const std::string& returnTo);
    void OnShowMenuRemoteRaceResult();
    void OnBuildTable(const TableBuildInfo& info);
    void ShowResultsTabTap() { TabTap(Kelm::ResultsMode::Result); }
    void ShowGCTabTap() { TabTap(Kelm::ResultsMode::GC); }
    void ShowSprintTabTap() { TabTap(Kelm::ResultsMode::Sprint); }
    void ShowKOMTabTap() { TabTap(Kelm::ResultsMode::KOM); }
    void ShowYouthTabTap() { TabTap(Kelm::ResultsMode::Youth); }
    void Refresh();
    void BackButtonTap();
    void FinishButtonTap();

    // A tab's received rows in ranking order: by time for the finishing list, the general and
    // youth classifications, by points (most first) for the sprint and mountains ones; each
    // row's storedIndex is its rank.
    static std::vector<Row> RankedRows(const Kelm::RemoteRaceResult& result, Kelm::ResultsMode mode,
                                       float& firstRiderTime);
    // A classification tab shows when its competition counts or the server sent its rows.
    static bool TabShown(const Kelm::RemoteRaceResult& result, const Kelm::Race& counting,
                         std::size_t tab, const std::string& competition);

protected:
    void Awake() override;
    void Start() override;

private:
    static inline Engine::Handle<UIRemoteRaceResultMenu> instance;
    std::weak_ptr<Kelm::OnlineEvent> source;
    std::vector<Row> preSortedItems;
    float firstRiderTime = 0.0f;
    Engine::RoutineHandle delayedShow;

    void LookUp();
    void TabTap(Kelm::ResultsMode mode);
    // The event's latest rows when the shown result is an event's.
    void Reread();
    void ShowAfterDelay();
    Engine::Routine ShowEventResultLater();
    UITable* TabTable(Kelm::ResultsMode mode) const;
    UIList* TabList(Kelm::ResultsMode mode) const;
    void DecorateRow(const Row& row, Engine::GameObject& item, int position,
                     const std::optional<Kelm::Competition>& competition) const;
};

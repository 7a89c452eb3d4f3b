#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Competition.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/ResultsMode.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class UIList;
class UITable;
class Vendor;

// The stored result of one race or stage in five tabs (the finishing list, general, sprint,
// mountains and youth classifications), each a sortable table. It never changes the result.
class UIRaceResultMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRaceResultMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRaceResultMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRaceResultMenu& screen);
    static UIRaceResultMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "RaceResult";
    static constexpr const char* DefaultReturnMenu = "RaceResults";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* riderNotExistError =
        "This rider does not exist. They may have been deleted.";

    // One row as listed: the stored row and its index in the stored list, which gives its
    // position whatever the display order.
    struct Row {
        const Kelm::Result* result = nullptr;
        int storedIndex = 0;
        std::optional<float> time;
        std::optional<float> points;
        const Kelm::SessionResult* finisher = nullptr;  // rows of the finishing list
    };

    // Shared with the online event's result, which shows its rows in the same tabs.
    // The paths of the tab menus, their tables and lists, the tab buttons and their jerseys.
    static std::vector<ScreenPath> TabPaths();
    // Each classification tab's button shows when `shown(competition name)`; the jerseys
    // take the colours of the race's competitions.
    static void SetUpTabButtons(const Engine::GameObject& screen, const Kelm::Race& counting,
                                const std::function<bool(const std::string&)>& shown);
    // The cells every result row has: flag, stripe, position (from `rank`), name, team, time
    // or gap, points, trophy and the leader's jersey.
    static void DecorateCells(const Row& row, Engine::GameObject& item, int position, int rank,
                              float leaderTime,
                              const std::optional<Kelm::Competition>& competition);
    // The sort of a tab's rows, by time for the finishing list, the general and youth
    // classifications and by points for the others.
    static void SortTab(UITable& table, Kelm::ResultsMode mode);
    static std::optional<Kelm::Competition> TabCompetition(const Kelm::Race& race,
                                                           Kelm::ResultsMode mode);

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> tabs;
    std::shared_ptr<Kelm::RaceResult> raceResult;
    Kelm::ResultsMode resultsMode = Kelm::ResultsMode::Result;
    std::string fromMenu;

    void ShowRaceResult(std::shared_ptr<Kelm::RaceResult> shown, int mode,
                        const std::string& returnTo);
    void OnShowMenuRaceResult();
    void OnBuildTable(const TableBuildInfo& info);
    void ShowResultsTabTap() { TabTap(Kelm::ResultsMode::Result); }
    void ShowGCTabTap() { TabTap(Kelm::ResultsMode::GC); }
    void ShowSprintTabTap() { TabTap(Kelm::ResultsMode::Sprint); }
    void ShowKOMTabTap() { TabTap(Kelm::ResultsMode::KOM); }
    void ShowYouthTabTap() { TabTap(Kelm::ResultsMode::Youth); }
    void BackButtonTap();
    void Refresh();

    // The rows of a tab in stored order, and the time gaps are measured from.
    static std::vector<Row> StoredRows(const Kelm::RaceResult& result, Kelm::ResultsMode mode,
                                       float& firstRiderTime);
    // Sorts for display; a column the rows do not have leaves the stored order.
    static void Sort(std::vector<Row>& rows, const TableBuildInfo& info);
    // The classification a tab's jersey is coloured by: only for a stage of a stage race.
    static std::optional<Kelm::Competition> TabCompetition(const Kelm::RaceResult& result,
                                                           Kelm::ResultsMode mode);
    static const char* ModeName(Kelm::ResultsMode mode);

protected:
    void Awake() override;
    void Start() override { LookUp(); }

private:
    static inline Engine::Handle<UIRaceResultMenu> instance;
    float firstRiderTime = 0.0f;

    void LookUp();
    void TabTap(Kelm::ResultsMode mode);
    UITable* TabTable(Kelm::ResultsMode mode) const;
    UIList* TabList(Kelm::ResultsMode mode) const;
    void TapRow(const Row& row) const;
    void DecorateRow(const Row& row, Engine::GameObject& item, int position,
                     const std::optional<Kelm::Competition>& competition) const;
};

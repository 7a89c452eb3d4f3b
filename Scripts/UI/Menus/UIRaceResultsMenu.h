#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/RaceResult.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class UIRaceResultMenu;
class UITable;
class Vendor;

// Every stored race result of the player, sortable by name, type and date; a row opens the
// result, whose Back comes here again and scrolls to that row.
class UIRaceResultsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRaceResultsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRaceResultsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRaceResultsMenu& screen);

    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/RaceResults";
    static constexpr const char* BackMenu = "DashboardCampaign";

    Engine::Handle<UITable> uiTable;
    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIRaceResultMenu> uiRaceResultMenu;
    std::string autoScrollToResult;

    void OnShowMenuRaceResults();
    void OnBuildTable(const TableBuildInfo& info);
    // Back to the career dashboard, where the list is opened.
    void BackTap();

    // The confirmed results in the store's order, sorted by a column of this table.
    static std::vector<std::shared_ptr<Kelm::RaceResult>> Rows(const Vendor& store,
                                                               const TableBuildInfo& info);

protected:
    void Start() override { LookUp(); }

private:
    void LookUp();
    void TapRow(const std::shared_ptr<Kelm::RaceResult>& result);
    void DecorateRow(const Kelm::RaceResult& result, Engine::GameObject& row, int position);
};

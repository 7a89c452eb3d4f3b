#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/SessionResult.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class UIList;
class UITable;
class Vendor;

// The results tab of the my-team page: one row per race or stage of the current season in
// which the career team had a finisher, with that team's best place. A row opens the stored
// result.
class UIMyTeamResultsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIMyTeamResultsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMyTeamResultsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIMyTeamResultsMenu& screen);

    static constexpr const char* TablePath = "Table";
    static constexpr const char* ListPath = "Results";

    struct MyRaceResult {
        int position = 0;  // 0-based index in the result's finishing list
        std::shared_ptr<Kelm::RaceResult> raceResult;
        Kelm::SessionResult result;
    };

    Engine::Handle<UIList> uiList;
    Engine::Handle<UITable> uiTable;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;

    void OnShowMenuResults();
    void OnBuildTable(const TableBuildInfo& info);

    // The team's best finisher of every stored result of the season, in the store's order.
    static std::vector<MyRaceResult> Collect(const Vendor& store, int season,
                                             const std::string& teamId);
    static void Sort(std::vector<MyRaceResult>& rows, const TableBuildInfo& info);

protected:
    void Awake() override;

private:
    void LookUp();
    void DecorateRow(const MyRaceResult& r, Engine::GameObject& row, int position) const;
    void TapRow(const MyRaceResult& r) const;
};

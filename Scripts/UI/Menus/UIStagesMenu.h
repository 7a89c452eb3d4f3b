#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class GameUI;
class UIRaceMenu;
class UIStageEditMenu;
class Vendor;

// The stages table of the race editor's Stages tab: the stages of the editor's copy, sortable
// by number, route, format, length and elevation. A row opens its stage in the stage editor (an
// ended stage offers its result instead); a button opens a new stage there.
class UIStagesMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIStagesMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStagesMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStagesMenu& screen);

    static constexpr const char* TitlePath = "StagesTitle";
    static constexpr const char* TablePath = "Table";
    static constexpr const char* ListPath = "StagesList";
    static constexpr int ResultsModeResult = 0;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIRaceMenu> uiRaceMenu;
    Engine::Handle<UIStageEditMenu> uiStageEditMenu;
    std::shared_ptr<Kelm::Race> race;

    void OnShowMenuStages();
    void OnBuildTable(const TableBuildInfo& info);
    void CreateNewStageTap();
    // Positions in race->stages, in the table's order.
    static std::vector<std::size_t> Order(const Kelm::Race& race, const TableBuildInfo& info);

private:
    void LookUp();
    void Tap(std::size_t index);
    void DecorateRow(std::size_t index, Engine::GameObject& row, int position);
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;
class UIStagesMenu;
class Vendor;
namespace Kelm {
class Map;
class Route;
}  // namespace Kelm

// The stage editor "Stage", over the race editor: the format, date, map, route and laps of one
// stage of the race editor's copy, or of a new stage that joins the copy at its first save.
// Nothing here is stored: the race editor's save stores the stages with the race.
class UIStageEditMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIStageEditMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStageEditMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStageEditMenu& screen);

    static constexpr const char* MenuName = "Stage";
    static constexpr int MaxLaps = 999;
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* FormatPath = "Panel/Format/DropdownFormat";
    static constexpr const char* DayPath = "Panel/Date/InputFieldDay";
    static constexpr const char* MonthPath = "Panel/Date/InputFieldMonth";
    static constexpr const char* HourPath = "Panel/Date/InputFieldHour";
    static constexpr const char* MinutePath = "Panel/Date/InputFieldMinute";
    static constexpr const char* MapNamePath = "Panel/Map/Name";
    static constexpr const char* MapDescriptionPath = "Panel/Map/Description";
    static constexpr const char* MapImagePath = "Panel/Map/Image";
    static constexpr const char* MapRoutePath = "Panel/Map/Route";
    static constexpr const char* LapsPath = "Panel/Map/Laps";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIStagesMenu> uiStagesMenu;
    std::shared_ptr<Kelm::Race> race;

    // A stage of the race (its position in race->stages), or a new one not in it yet.
    void ShowStage(int index, std::shared_ptr<Kelm::Race> race);
    void ShowNewStage(const Kelm::RaceStage& stage, std::shared_ptr<Kelm::Race> race);
    bool IsNewStage() const { return index < 0; }
    // The stage being edited: the race's own, or the new one.
    Kelm::RaceStage& Stage();
    int StageNumber() const;
    std::string RaceName() const;

    void OnShowMenuStage();
    void SaveStageTap();
    void DeleteStageTap();
    void AddLapTap();
    void RemoveLapTap();
    void ShowMapPicker();
    void ShowRoutePicker();
    void OnMapPicked(const std::shared_ptr<Kelm::Map>& map);
    void OnRoutePicked(const std::shared_ptr<Kelm::Route>& route);
    void OnRouteSelected(const std::shared_ptr<Kelm::Route>& route);
    // The route picker's edit button: the route editor on the stage's map.
    void OnShowRouteEditor();

protected:
    void Awake() override;

private:
    void LookUp();
    void Refresh();
    void UpdateMapAndRoute();
    void Close();
    void Notice(const std::string& message) const;
    void Click() const;
    int index = -1;
    Kelm::RaceStage newStage;
};

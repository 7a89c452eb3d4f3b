#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;
class UIRidersMenu;
class Vendor;
namespace Kelm {
class Map;
class Route;
}  // namespace Kelm

// The calendar race editor "Race": one race of the player's store, new or stored, edited on a
// copy (name, type, format, date, annual flag, map, route and laps, the four classifications,
// manual entry and entrants; the stages of a stage race on its Stages tab). Only its save
// stores the copy, after checks in a fixed order; a race that has ended can only be looked at.
class UIRaceMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRaceMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRaceMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRaceMenu& screen);

    static constexpr const char* MenuName = "Race";
    static constexpr int ResultsModeResult = 0;
    static constexpr int MaxLaps = 999;
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* DescriptionPath = "Panel/Description";
    static constexpr const char* NamePath = "Panel/Tabs/Description/InputFieldName";
    static constexpr const char* TypePath = "Panel/Tabs/Description/Type/DropdownType";
    static constexpr const char* FormatBoxPath = "Panel/Tabs/Description/Format";
    static constexpr const char* FormatPath = "Panel/Tabs/Description/Format/DropdownFormat";
    static constexpr const char* AnnualPath = "Panel/Tabs/Description/ToggleAnnual";
    static constexpr const char* RaceDatePath = "Panel/Tabs/Description/RaceDate";
    static constexpr const char* DateBoxPath = "Panel/Date";
    static constexpr const char* DayPath = "Panel/Date/InputFieldDay";
    static constexpr const char* MonthPath = "Panel/Date/InputFieldMonth";
    static constexpr const char* HourPath = "Panel/Date/InputFieldHour";
    static constexpr const char* MinutePath = "Panel/Date/InputFieldMinute";
    static constexpr const char* EntryPath = "Panel/Tabs/Entrants/ToggleEntry";
    static constexpr const char* RidersPath = "Panel/Tabs/Entrants/Riders";
    static constexpr const char* SearchPath = "Panel/Tabs/Entrants/InputFieldRider";
    static constexpr const char* SearchClearPath =
        "Panel/Tabs/Entrants/InputFieldRider/ClearButton";
    static constexpr const char* MapNamePath = "Panel/Tabs/Map/Name";
    static constexpr const char* MapDescriptionPath = "Panel/Tabs/Map/Description";
    static constexpr const char* MapImagePath = "Panel/Tabs/Map/Image";
    static constexpr const char* MapRoutePath = "Panel/Tabs/Map/Route";
    static constexpr const char* ElevationPath = "Panel/Tabs/Map/ElevationGraph";
    static constexpr const char* LapsPath = "Panel/Tabs/Map/Laps";

    // The one editor of the scene; a second screen object destroys itself.
    static UIRaceMenu* Instance() { return instance.Get(); }

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<UIRidersMenu> entrantsMenu;
    std::string fromMenu;
    std::shared_ptr<Kelm::Race> race;

    // The name as typed so far (the stage editor names a race that has no name yet by it).
    std::string NameInputText() const;

    void ShowRace(const Kelm::Race& source, const std::string& fromMenu,
                  const std::string& showTab);
    void ShowRaceTap(const Kelm::Race& source, const std::string& fromMenu);
    void ShowTab(const std::string& menu);
    void OnRefreshEntrantsTable();

    void OnShowMenuRace();
    void OnToggleEntrant(const std::shared_ptr<Kelm::Rider>& rider);
    void OnSelectEntrantPositive(const std::shared_ptr<Kelm::Rider>& rider);
    void OnSelectEntrantNegative(const std::shared_ptr<Kelm::Rider>& rider);
    void OnEntrantsChanged();
    void OnMapPicked(const std::shared_ptr<Kelm::Map>& map);
    void OnRoutePicked(const std::shared_ptr<Kelm::Route>& route);
    void OnRouteSelected(const std::shared_ptr<Kelm::Route>& route);
    // The route picker's edit button: the route editor on the race's map.
    void OnShowRouteEditor();

    void SaveRace();
    void BackMenu();
    void DeleteRaceTap();
    void UpdateRaceType();
    void UpdateRaceFormat();
    void UpdateTitle();
    void UpdateRaceDescription();
    void UpdateDateAndTimeValuesFromUI();
    // False when the caller must stop (a refused date, or a question asked).
    bool UpdateDateAndTimeValues();
    void AddLapTap();
    void RemoveLapTap();
    void ShowMapPicker();
    void ShowRoutePicker();
    void ShowRaceResultsTap();
    void ShowEnterRaceMenu();
    void OnClickClearSearchInput();

    // "Friday 3rd May 2024 10:30<br>(Annual)".
    static std::string DateLabel(const Kelm::Race& race);
    static std::string DescriptionLine(const Kelm::Race& race);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void LookUp();
    void WireControls();
    void FillDateFields();
    void UpdateMapTab();
    void UpdateTabConditions();
    void UpdateLaps();
    void UpdateSearchClear();
    void RebuildTable();
    void Notice(const std::string& message) const;
    void Click() const;
    void DeleteRace();
    bool wired = false;
    static inline Engine::Handle<UIRaceMenu> instance;
};

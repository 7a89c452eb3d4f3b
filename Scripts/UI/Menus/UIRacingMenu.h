#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/World/Weather.h"
#include "engine/Engine.h"

class GameUI;
class UIRidersMenu;
class Vendor;
class World;
namespace Kelm {
class Map;
class Route;
}  // namespace Kelm

// The race set-up screen "Racing": every offline race starts here, a calendar or challenge
// race opened with ShowRaceTap or a quick race. It works on a private copy of the race and
// never saves: format, run-in, map, route and laps, time of day, weather and wind, the power
// buff, the two assists, the entrants and the rider ridden as (none: the team car). The start
// runs its checks in a fixed order and hands everything to World::StartRacing.
class UIRacingMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRacingMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRacingMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRacingMenu& screen);

    static constexpr const char* MenuName = "Racing";
    static constexpr float DEFAULT_SLIDER_POWERBUFF = 0.0f;
    static constexpr float MinRunin = 120.0f;
    static constexpr float MaxRunin = 10000.0f;
    static constexpr float MaxWindSpeed = 48.0f;
    static constexpr float RandomWindSpeedLimit = 20.0f;
    static constexpr int MaxLaps = 999;
    // The fewest career riders a challenge race starts with.
    static constexpr std::size_t ChallengeTeamEntrants = 1;

    static constexpr const char* RuninNotice =
        "Please enter a run-in length from 120 to 10000 metres";
    static constexpr const char* WindSpeedNotice = "Please enter a wind speed from 0 to 48";

    // Child paths below the screen's object.
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* RiderSelectedPath = "Panel/RiderSelected";
    static constexpr const char* EntrantsSelectedPath = "Panel/EntrantsSelected";
    static constexpr const char* TeamCarPath = "Panel/TeamCar";
    static constexpr const char* TabEquipmentPath = "Panel/TabButtons/TabEquipment";
    static constexpr const char* RuninBoxPath = "Panel/Tabs/Format/RoadRaceRuninBox";
    static constexpr const char* RuninInputPath = "Panel/Tabs/Format/RoadRaceRuninBox/Input";
    static constexpr const char* RidersPath = "Panel/Tabs/Entrants/Riders";
    static constexpr const char* SearchPath = "Panel/Tabs/Entrants/InputFieldRider";
    static constexpr const char* SearchClearPath =
        "Panel/Tabs/Entrants/InputFieldRider/ClearButton";
    static constexpr const char* MapNamePath = "Panel/Tabs/Map/Name";
    static constexpr const char* MapImagePath = "Panel/Tabs/Map/Image";
    static constexpr const char* MapRoutePath = "Panel/Tabs/Map/Route";
    static constexpr const char* ElevationPath = "Panel/Tabs/Map/ElevationGraph";
    static constexpr const char* LapsPath = "Panel/Tabs/Map/Laps";
    static constexpr const char* SliderTimePath = "Panel/Tabs/Conds/SliderTime";
    static constexpr const char* ClockPath = "Panel/Tabs/Conds/HHMM";
    static constexpr const char* WeatherPath = "Panel/Tabs/Conds/WeatherDropdown";
    static constexpr const char* WindSpeedPath = "Panel/Tabs/Conds/InputFieldWindSpeed";
    static constexpr const char* WindDirPath = "Panel/Tabs/Conds/WindDirDropdown";
    static constexpr const char* PowerBuffPath = "Panel/Tabs/Options/PowerBuffs/SliderPowerBuff";
    static constexpr const char* PowerBuffLabelPath =
        "Panel/Tabs/Options/PowerBuffs/LabelPowerBuff";
    static constexpr const char* DraftAssistPath = "Panel/Tabs/Options/Gameplay/ToggleDraftAssist";
    static constexpr const char* PacingAssistPath =
        "Panel/Tabs/Options/Gameplay/TogglePacingAssist";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<UIRidersMenu> entrantsMenu;
    bool weatherOptionsSetup = false;
    std::string fromMenu;
    int timeOfDay = 32400;
    Kelm::Weather weather = Kelm::Weather::Clear;
    float windSpeed = 0.0f;
    float windAngle = 0.0f;
    // The run-in in metres, as last accepted from its field.
    float runinLength = MinRunin;
    std::shared_ptr<Kelm::Rider> selectedRider;
    float selfPowerMult = 0.0f;
    float difficultyPowerMult = 0.0f;
    bool draftAssistEnabled = true;
    bool pacingAssistEnabled = true;
    std::shared_ptr<Kelm::Race> race;
    bool presetRace = true;

    std::shared_ptr<Kelm::Map> selectedMap() const;
    std::shared_ptr<Kelm::Route> selectedRoute() const;
    // Every race of the store, stage or challenge is preset (format, map and route fixed);
    // only the quick race is not.
    bool IsPresetRace() const { return race && presetRace; }
    float RuininLengthInput() const { return runinLength; }
    bool MotivationSourceConnected() const;
    bool CanAlterStartList() const;
    std::shared_ptr<Kelm::Rider> GetSelectedRider() const { return selectedRider; }

    // Entry points.
    void ShowRaceTap(const Kelm::Race& source, const std::string& fromMenu,
                     const std::string& toTab);
    void ShowQuickRaceTap();
    // A quick race whose back button returns to `menu`.
    void ShowQuickRaceFromTap(const std::string& menu);
    void StartRacing();
    void StartRacing(bool allowNoPowerSource, bool allowNoRivals);
    // Fills the entrants from the computer teams (role changes on the stored riders).
    void AutoAddRivalsRace();

    // Replies.
    void OnShowMenuRacing();
    void OnToggleEntrant(const std::shared_ptr<Kelm::Rider>& rider);
    void OnSelectEntrant(const std::shared_ptr<Kelm::Rider>& rider);
    void OnSelectEntrantPositive(const std::shared_ptr<Kelm::Rider>& rider);
    void OnSelectEntrantNegative(const std::shared_ptr<Kelm::Rider>& rider);
    void OnRefreshEntrantsTable();
    void OnRiderClicked(const std::shared_ptr<Kelm::Rider>& rider);
    void OnEntrantsChanged();
    void OnMapPicked(const std::shared_ptr<Kelm::Map>& map);
    void OnRoutePicked(const std::shared_ptr<Kelm::Route>& route);
    void OnRouteSelected(const std::shared_ptr<Kelm::Route>& route);
    // The route picker's edit button: the route editor on the race's map.
    void OnShowRouteEditor();

    // Controls.
    void BackButton();
    void SelectFormatTap(const std::string& format);
    void AddLapTap();
    void RemoveLapTap();
    void ShowMapPicker();
    void ShowRoutePicker();
    void UpdateTimeOfDay();
    void UpdateWeatherSelect();
    void UpdateWindSettings();
    void UpdateRunin();
    void OnPowerMultSliderChanged();
    void OnClickClearSearchInput();
    void ShowEquipmentTap();
    void OnSelectEntrantRow(const std::shared_ptr<Kelm::Rider>& rider);

    // The wind direction a dropdown text stands for; nothing for "Random" and unknown text.
    static std::optional<float> WindAngleOf(const std::string& text);
    static int TimeOfDayOf(const Engine::DateTime& date);

protected:
    void Awake() override;
    void Start() override;

private:
    void LookUp();
    void WireControls();
    bool MakeQuickRace();
    void Refresh();
    void ResetForFreshShowing();
    void UpdateFormat();
    void UpdateTitle();
    void UpdateMap();
    void UpdateLaps();
    void UpdateConditions();
    void UpdateClock();
    void UpdateSelectedRider();
    void UpdateEntrantsCounter();
    void UpdateSearchClear();
    void UpdatePowerBuffLabel();
    void RebuildTable();
    void ClearSearch();
    void Enter(const Kelm::Rider& rider);
    void Withdraw(const Kelm::Rider& rider);
    void DecorateEntrantRow(const std::shared_ptr<Kelm::Rider>& rider, Engine::GameObject& row);
    bool TimeTrialOnCircuit(Kelm::RaceFormat format, const Kelm::Route* route) const;
    void InitRacing();
    Engine::Routine ShowMapTabLater();
    void Notice(const std::string& message) const;
    void Click() const;
    bool wired = false;
    std::string lastRuninText;
    std::string lastWindText;
};

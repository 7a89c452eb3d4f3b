/*
 * Declares the training set-up component, whose public fields hold the whole state of the screen:
 * handles to the objects it works with, and the choices that InitTraining passes on. The On...
 * handlers and the Update... methods change the choices, and the Setup... steps draw them. The
 * path constants serve both RequiredPaths and the look-ups in the methods, so a moved child is
 * changed in one place.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/World/Weather.h"
#include "engine/Engine.h"

class GameUI;
class UIRidersMenu;
class UIRouteEditor;
class Vendor;
class World;
namespace Kelm {
class Map;
class Route;
}  // namespace Kelm

// The training set-up screen "Training": the map and route, the rider ridden as, up to ten
// companions added by hand, the workout to follow, the discipline, the time of day, the
// weather and the wind. The start checks its choices in a fixed order and hands them to
// World::StartTraining; the ride comes back to this screen with the same set-up.
class UITrainingMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITrainingMenu, Engine::Component)
public:
    using RiderPtr = std::shared_ptr<Kelm::Rider>;
    using WorkoutPtr = std::shared_ptr<Kelm::Workout>;

    static void Reflect(Engine::TypeBuilder<UITrainingMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITrainingMenu& screen);

    static constexpr const char* MenuName = "Training";
    static constexpr const char* DefaultMapId = "RidersParadise";
    // Checked only when a companion is added by hand; the default set-up and a restored one may
    // hold more.
    static constexpr std::size_t MaxCompanions = 10;
    // Applied in InitTraining, so windSpeed can hold a larger typed value until the start.
    static constexpr float MaxWindSpeed = 48.0f;
    // Upper end of the random draw; it lies below MaxWindSpeed, so a drawn speed is not changed by
    // the cap.
    static constexpr float RandomWindSpeedLimit = 20.0f;

    // All paths are relative to the game object that carries this component.
    static constexpr const char* PanelPath = "Panel";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* RiderSelectedPath = "Panel/RiderSelected";
    static constexpr const char* CompanionsSelectedPath = "Panel/CompanionsSelected";
    static constexpr const char* CondsPath = "Panel/Tabs/Conds";
    static constexpr const char* RidersPath = "Panel/Tabs/Rider/Riders";
    static constexpr const char* CompanionsPath = "Panel/Tabs/Companions/Riders";
    static constexpr const char* RiderSearchPath = "Panel/Tabs/Rider/InputFieldRider";
    static constexpr const char* CompanionsSearchPath = "Panel/Tabs/Companions/InputFieldRider";
    static constexpr const char* WorkoutPath = "Panel/Tabs/Workout";
    static constexpr const char* MapNamePath = "Panel/Tabs/Map/Name";
    static constexpr const char* ElevationPath = "Panel/Tabs/Map/ElevationGraph";
    static constexpr const char* MapImagePath = "Panel/Tabs/Map/Image";
    static constexpr const char* MapRoutePath = "Panel/Tabs/Map/Route";
    static constexpr const char* SliderTimePath = "Panel/Tabs/Conds/SliderTime";
    static constexpr const char* ClockPath = "Panel/Tabs/Conds/HHMM";
    static constexpr const char* WeatherPath = "Panel/Tabs/Conds/WeatherDropdown";
    static constexpr const char* WindDirPath = "Panel/Tabs/Conds/WindDirDropdown";
    static constexpr const char* DisciplinePath = "Panel/Tabs/Conds/DisciplineDropdown";
    static constexpr const char* WindSpeedPath = "Panel/Tabs/Conds/InputFieldWindSpeed";
    static constexpr const char* FullNamePath = "Panel/RiderSelected/FullName";
    static constexpr const char* FlagPath = "Panel/RiderSelected/Flag";
    static constexpr const char* AmountPath = "Panel/CompanionsSelected/Amount";

    static constexpr const char* EmptyWorkoutNotice =
        "This workout has no blocks. Please give it some blocks or choose another workout";

    // Filled by LookUp and possibly empty at any time, so each use resolves the handle and tests
    // the result.
    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<UIRidersMenu> ridersMenu;
    Engine::Handle<UIRidersMenu> companionsRidersMenu;
    Engine::Handle<UIRouteEditor> uiRouteEditor;
    // False until the first showing has begun, then true for the life of the component; it guards
    // the defaults against being applied twice.
    bool firstRun = false;
    bool weatherOptionsSetup = false;
    // Kept as a whole number on the time slider's scale and turned into a float only when it is
    // handed to the World.
    int timeOfDay = 32400;
    Kelm::Weather weather = Kelm::Weather::Random;
    float windSpeed = 0.0f;
    float windAngle = 0.0f;
    // Set in Awake to the "no workout" entry, which stands for riding freely.
    WorkoutPtr selectedWorkout;
    // Null when nobody is chosen, which hides the rider panel and stops the start.
    RiderPtr selectedRider;
    std::shared_ptr<Kelm::Map> selectedMap;
    // Goes with selectedMap: picking another map replaces it with that map's default route.
    std::shared_ptr<Kelm::Route> selectedRoute;
    Kelm::Discipline selectedDiscipline = Kelm::Discipline::Road;
    // In the order of adding. Call RebuildCompanionRoster after changing it, because the table
    // works on its own copy.
    std::vector<RiderPtr> selectedCompanions;

    // Replies and the menu.
    void OnShowMenuTraining();
    void OnRiderClicked(const RiderPtr& rider);
    void OnCompanionClicked(const RiderPtr& rider);
    void OnMapPicked(const std::shared_ptr<Kelm::Map>& map);
    void OnRoutePicked(const std::shared_ptr<Kelm::Route>& route);
    void OnShowRouteEditor();
    void OnRouteSelected(const std::shared_ptr<Kelm::Route>& route);

    // Controls.
    void ShowMapPicker();
    void ShowRoutePicker();
    void UpdateTimeOfDay();
    void UpdateWeatherSelect();
    void UpdateWindSettings();
    void UpdateDisciplineSelect();
    void ClearSearchRiderInput();
    void ClearSearchCompanionsInput();
    void StartTraining();
    void BackButton();

    // Steps.
    void SetDefaults();
    void SetupMap();
    void SetupConds();
    void SetupWeatherOptions();
    void SetupSelectedRider();
    void SetupSelectedCompanions();
    void BuildWorkouts();
    void RebuildCompanionRoster();
    // Starts the ride without checking the choices; the start button reaches it through
    // StartChecked.
    void InitTraining();

    // The discipline a dropdown text names; nothing for any other text.
    static std::optional<Kelm::Discipline> DisciplineOf(const std::string& text);

protected:
    void Awake() override;
    void Start() override;

private:
    void LookUp();
    void WireControls();
    void Click() const;
    void Notice(const std::string& message) const;
    bool IsCompanion(const RiderPtr& rider) const;
    void StartChecked(bool allowNoPowerSource);
    Engine::Routine ShowMapTabLater();
    // Set once the control listeners are added, so that they are added a single time.
    bool wired = false;
};

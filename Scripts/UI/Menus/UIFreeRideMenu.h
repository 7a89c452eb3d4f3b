#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
struct FreeRideMeta;
struct Population;
class Route;
}  // namespace Kelm
class GameUI;
class UIList;
class UIRouteEditor;
class Vendor;
class World;

// The free-ride set-up "FreeRide": a route on the map the login server announced, a
// discipline and a workout, the riders on the free ride, and the start, alone or with one
// of them. Starting checks the choices, hands them to the hub (its FreeRide) and asks it to
// join the free-ride server, whose room join then starts the ride.
class UIFreeRideMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIFreeRideMenu, Engine::Component)
public:
    using WorkoutPtr = std::shared_ptr<Kelm::Workout>;

    static void Reflect(Engine::TypeBuilder<UIFreeRideMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIFreeRideMenu& screen);
    static UIFreeRideMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "FreeRide";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* RidersListPath = "Panel/Riders/List";
    static constexpr const char* NoMapNotice = "No free ride map available";
    static constexpr const char* NoRouteNotice = "Please select a route first";
    static constexpr const char* NoContentNotice =
        "Essential content must be downloaded before playing";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<UIRouteEditor> uiRouteEditor;
    bool firstRun = false;
    WorkoutPtr selectedWorkout;
    std::shared_ptr<Kelm::Route> selectedRoute;
    Kelm::Discipline selectedDiscipline = Kelm::Discipline::Road;
    Engine::Handle<UIList> onlineRidersList;

    // The hub's free ride: the announcement and, once started, the choices.
    Kelm::FreeRideMeta* FreeRide() const;

    void ShowFreeRideMenu();
    void OnShowMenuFreeRide();
    void ShowMapPicker();
    void ShowRoutePicker();
    void OnRoutePicked(const std::shared_ptr<Kelm::Route>& route);
    void OnShowRouteEditor();
    void OnRouteSelected(const std::shared_ptr<Kelm::Route>& route);
    void SelectDisciplineTap(const std::string& name);
    void SelectEditWorkoutsTap();
    void StartFreeRideTap();
    void BackTap();
    // The confirmation of a tapped rider online; YES starts the ride with them.
    void RideWithTap(const Kelm::Population& rider);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LookUp();
    void Click() const;
    void Refresh();
    void SetDefaults();
    void SetupMap();
    void BuildRidersOnline();
    void BuildWorkouts();
    void SetupDiscipline();
    // The checks in order, then the choices to the hub; `rideWith` is the rider's id or 0.
    void StartRide(int rideWith);
    void JoinRide(int rideWith);

    static inline Engine::Handle<UIFreeRideMenu> instance;
};

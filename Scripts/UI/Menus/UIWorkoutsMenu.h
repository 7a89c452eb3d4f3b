#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Workout.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class GameUI;
class UIList;
class UITable;
class UIWorkoutMenu;
class Vendor;

// The sortable table of workouts, by name or duration. As the screen "Workouts" (natural
// mode) it lists every saved workout, a tap opens it in the editor and a button makes a new
// one. Embedded in a set-up screen it shows the list its owner gives, ticks the chosen
// workout and hands a tapped one to the owner.
class UIWorkoutsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIWorkoutsMenu, Engine::Component)
public:
    using WorkoutPtr = std::shared_ptr<Kelm::Workout>;
    using ClickOverride = std::function<void(const WorkoutPtr&)>;

    static void Reflect(Engine::TypeBuilder<UIWorkoutsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIWorkoutsMenu& screen);

    static constexpr const char* MenuName = "Workouts";
    // Where the layouts put the header and the rows (uiTable and uiList point there).
    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/Workouts";

    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIWorkoutMenu> uiWorkoutMenu;
    ClickOverride onClickOverride;
    WorkoutPtr currentWorkout;
    std::string returnToMenu;
    std::string autoScrollToWorkout;
    // The list shown; none lists every saved workout of the store.
    std::optional<std::vector<WorkoutPtr>> workouts;
    Engine::Handle<UITable> uiTable;
    Engine::Handle<UIList> uiList;
    bool naturalMode = true;

    void Build(std::vector<WorkoutPtr> shown, WorkoutPtr ticked, ClickOverride onClick);
    // What a ride's set-up offers: every workout of the store (unsaved ones too) and the
    // no-workout entry last.
    static std::vector<WorkoutPtr> OfferedWorkouts(const Vendor* store);
    void ShowWorkoutsTap(const std::string& returnMenu);
    void BackTap();
    void CreateNewWorkout(const std::string& returnMenu);
    void OnShowMenuWorkouts();
    void OnBuildTable(const TableBuildInfo& info);
    // The rows of a build, in the table's order.
    std::vector<WorkoutPtr> Rows(const TableBuildInfo& info) const;

protected:
    void Start() override;

private:
    void FirstActiveSetUp();
    void LookUp();
    void SortByName();
    void TapRow(const WorkoutPtr& workout);
    void DecorateRow(const WorkoutPtr& workout, Engine::GameObject& row, int position);
    bool setUp = false;
};

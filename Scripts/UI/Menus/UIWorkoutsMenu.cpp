/*
 * Lists workouts in a sortable table, either as a screen of its own (naturalMode) or with rows, a
 * ticked workout and a tap handler supplied by an owner through Build. Both ways end in
 * SortByName, and OnBuildTable makes the rows: Rows picks and sorts the workouts, and DecorateRow
 * fills in each one. A tap goes to the owner's handler if there is one, otherwise to the workout
 * editor. The setUp flag guards the owner's choices, because FirstActiveSetUp clears the handler
 * and the tick only while it is false.
 */
#include "Scripts/UI/Menus/UIWorkoutsMenu.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIWorkoutMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/TableSortMode.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "Scripts/UI/UIWorkout.h"
#include "engine/UI/UI.h"

using Kelm::Workout;

namespace {

bool IsNoWorkout(const Workout& workout) {
    return workout.id == Workout::NoWorkoutId;
}

// "No Workout" first, then the column; the whole order reverses when descending.
using Compare = int (*)(const Workout&, const Workout&);
Compare ComparisonFor(const std::string& sortBy) {
    if (sortBy == "name")
        return [](const Workout& a, const Workout& b) {
            // The flags are negated so that "No Workout" counts as 0 and any other as 1, which
            // puts it in front. The names are compared only when both sides have the same flag.
            if (const int none = RaceScreens::Sign(!IsNoWorkout(a), !IsNoWorkout(b)); none != 0)
                return none;
            return TableRows::CompareText(a.name, b.name);
        };
    if (sortBy == "duration")
        return [](const Workout& a, const Workout& b) {
            if (const int none = RaceScreens::Sign(!IsNoWorkout(a), !IsNoWorkout(b)); none != 0)
                return none;
            return RaceScreens::Sign(a.Duration(), b.Duration());
        };
    return nullptr;
}

}  // namespace

void UIWorkoutsMenu::Reflect(Engine::TypeBuilder<UIWorkoutsMenu>& t) {
    t.Field("uiTable", &UIWorkoutsMenu::uiTable)
        .Field("uiList", &UIWorkoutsMenu::uiList)
        .Field("naturalMode", &UIWorkoutsMenu::naturalMode)
        .Message("ShowWorkoutsTap", &UIWorkoutsMenu::ShowWorkoutsTap)
        .Message("BackTap", &UIWorkoutsMenu::BackTap)
        .Message("CreateNewWorkout", &UIWorkoutsMenu::CreateNewWorkout)
        .Message("OnShowMenuWorkouts", &UIWorkoutsMenu::OnShowMenuWorkouts)
        .Message("OnBuildTable", &UIWorkoutsMenu::OnBuildTable);
}

std::vector<ScreenPath> UIWorkoutsMenu::RequiredPaths(const UIWorkoutsMenu& screen) {
    std::vector<ScreenPath> paths{Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
    // The New and Back buttons are required only of the table that is its own screen.
    if (screen.naturalMode) {
        for (const char* button : {"Panel/ButtonNew", "Panel/ButtonBack"})
            paths.push_back(Requires<Engine::Button>(button));
    }
    return paths;
}

void UIWorkoutsMenu::Start() {
    FirstActiveSetUp();
}

void UIWorkoutsMenu::LookUp() {
    // Only needed for the call to Fill; methods that use the store fetch it through
    // Vendor::Instance().
    Engine::Handle<Vendor> vendor;
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiWorkoutMenu) {
        if (GameUI* start = startUI.Get()) {
            if (Engine::GameObject* editor = start->GetMenu(UIWorkoutMenu::MenuName))
                uiWorkoutMenu = editor->GetComponent<UIWorkoutMenu>();
        }
    }
}

void UIWorkoutsMenu::FirstActiveSetUp() {
    // Comes before the guard, so handles that are still empty are tried again on each call.
    LookUp();
    if (setUp)
        return;
    setUp = true;
    onClickOverride = nullptr;
    currentWorkout.reset();
}

void UIWorkoutsMenu::SortByName() {
    if (UITable* table = uiTable.Get())
        table->SortBy("name", TableSortMode::Unspecified);
}

void UIWorkoutsMenu::Build(std::vector<WorkoutPtr> shown, WorkoutPtr ticked,
                           ClickOverride onClick) {
    // The owner's choices stand even when it builds before this table's first frame.
    FirstActiveSetUp();
    workouts = std::move(shown);
    currentWorkout = std::move(ticked);
    onClickOverride = std::move(onClick);
    SortByName();
}

// Unlike Rows, this takes stored workouts whether or not they are marked created. "No Workout" is
// added at the end and is moved to its place by the sort; with a null store it is the only entry.
std::vector<UIWorkoutsMenu::WorkoutPtr> UIWorkoutsMenu::OfferedWorkouts(const Vendor* store) {
    std::vector<WorkoutPtr> list;
    if (store != nullptr) {
        for (const auto& [id, workout] : store->workouts) {
            if (workout)
                list.push_back(workout);
        }
    }
    list.push_back(std::make_shared<Kelm::Workout>(Kelm::Workout::NoWorkout()));
    return list;
}

void UIWorkoutsMenu::ShowWorkoutsTap(const std::string& returnMenu) {
    LookUp();
    // Kept for BackTap, which returns to this menu.
    returnToMenu = returnMenu;
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(MenuName);
}

void UIWorkoutsMenu::BackTap() {
    LookUp();
    // Shown by name, the screen has no menu to go back to but the dashboard it is opened from.
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(returnToMenu.empty() ? std::string("Dashboard") : returnToMenu);
}

void UIWorkoutsMenu::CreateNewWorkout(const std::string& returnMenu) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    Vendor* store = Vendor::Instance();
    UIWorkoutMenu* editor = uiWorkoutMenu.Get();
    if (store == nullptr || editor == nullptr) {
        Engine::Log::Warning("Workouts table: no store or editor for a new workout");
        return;
    }
    editor->ShowWorkout(store->NewWorkout(), returnMenu);
}

void UIWorkoutsMenu::OnShowMenuWorkouts() {
    // A table filled by an owner keeps the list and handler it was given.
    if (!naturalMode)
        return;
    // Lowering the flag makes FirstActiveSetUp clear the tap handler and the tick again. Dropping
    // the list as well makes Rows read the store afresh.
    setUp = false;
    FirstActiveSetUp();
    workouts.reset();
    SortByName();
}

std::vector<UIWorkoutsMenu::WorkoutPtr> UIWorkoutsMenu::Rows(const TableBuildInfo& info) const {
    std::vector<WorkoutPtr> rows;
    // A list that was set but is empty still counts and gives no rows; the store is read only when
    // no list was set. The created filter applies to the store alone. Null entries are dropped on
    // both paths, so the row callbacks can use the pointer unchecked.
    if (workouts) {
        for (const WorkoutPtr& workout : *workouts) {
            if (workout)
                rows.push_back(workout);
        }
    } else if (const Vendor* store = Vendor::Instance()) {
        for (const auto& [id, workout] : store->workouts) {
            if (workout && workout->created)
                rows.push_back(workout);
        }
    }
    RaceScreens::SortRows(rows, info, ComparisonFor(info.sortBy));
    return rows;
}

void UIWorkoutsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    UIList* list = uiList.Get();
    if (list == nullptr)
        return;
    // Both callbacks go through a handle, so they do nothing once this table is gone.
    const Engine::Handle<UIWorkoutsMenu> self = SelfAs<UIWorkoutsMenu>();
    list->Build<WorkoutPtr>(
        Rows(info),
        [self](const WorkoutPtr& workout) {
            if (UIWorkoutsMenu* table = self.Get())
                table->TapRow(workout);
        },
        [self](const WorkoutPtr& workout, Engine::GameObject& row, int position) {
            if (UIWorkoutsMenu* table = self.Get())
                table->DecorateRow(workout, row, position);
        });
}

void UIWorkoutsMenu::DecorateRow(const WorkoutPtr& workout, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    TableRows::SetTextAt(row, "Name", workout->name);
    TableRows::SetTextAt(row, "Duration",
                         IsNoWorkout(*workout) ? std::string("-")
                                               : Vendor::GetHashedTimeString(workout->Duration()));
    if (auto* group = TableRows::ComponentAt<Engine::CanvasGroup>(row, "Workout"))
        group->blocksRaycasts = false;
    if (auto* graph = TableRows::ComponentAt<UIWorkout>(row, "Workout"))
        graph->SetWorkout(workout);
    // Compared by id and not by pointer, because OfferedWorkouts makes a new "No Workout" object
    // on each call.
    if (auto* tick = TableRows::ComponentAt<Engine::Image>(row, "Tick"))
        tick->SetEnabled(currentWorkout && currentWorkout->id == workout->id);
    // Set by the last tap and cleared at the first row of that name, so a rebuild scrolls to it
    // once and later ones leave the position alone.
    if (!autoScrollToWorkout.empty() && autoScrollToWorkout == workout->name) {
        if (UIList* list = uiList.Get())
            list->ScrollTo(row);
        autoScrollToWorkout.clear();
    }
    if (const UITable* table = uiTable.Get())
        table->FormatRow(row);
}

void UIWorkoutsMenu::TapRow(const WorkoutPtr& workout) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    // Stored before the handler runs, so a rebuild that it starts can already scroll to this row.
    autoScrollToWorkout = workout->name;
    // The owner's handler takes the tap completely; the editor stays closed.
    if (onClickOverride) {
        onClickOverride(workout);
        return;
    }
    if (UIWorkoutMenu* editor = uiWorkoutMenu.Get())
        editor->ShowWorkout(workout, "");
    else
        Engine::Log::Warning("Workouts table: no editor to open {} in", workout->name);
}

TAVRIN_REGISTER_COMPONENT(UIWorkoutsMenu);
TAVRIN_SCREEN_CONTRACT(UIWorkoutsMenu);

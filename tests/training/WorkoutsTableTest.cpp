// The workouts table: its sorting by name and duration with "No Workout" at the head (or the
// tail when descending), the saved workouts of the standalone screen, and the embedded table
// of the training set-up whose taps choose a workout.
#include <string>
#include <vector>

#include "TrainingFixture.h"

namespace {

using Names = std::vector<std::string>;

class WorkoutsTable : public TrainingFixture {
protected:
    void SetUp() override {
        TrainingFixture::SetUp();
        AddWorkout("w-tempo", "Tempo", {600, 1200});
        AddWorkout("w-base", "Base", {3600});
        AddWorkout("w-draft", "Draft", {60}, false);
    }
    static std::string Header(const std::string& table, const char* column) {
        return table + "/Panel/Table/" + column;
    }
};

}  // namespace

TEST_F(WorkoutsTable, SortsByNameOrDurationWithNoWorkoutFirstAndExactlyReversed) {
    training->OnShowMenuTraining();
    start->ShowMenuImmediate("Training");
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabWorkout")));
    Frames(2);
    const std::string table = "UIStart/Training/Panel/Tabs/Workout";
    // The set-up offers every workout of the store, unsaved ones too, and "No Workout".
    EXPECT_EQ(Column(TrainingWorkoutRows, "Name"), (Names{"No Workout", "Base", "Draft", "Tempo"}));
    store->workouts.Remove("w-draft");
    training->BuildWorkouts();
    struct Step {
        const char* tap;
        Names order;
    } steps[] = {
        {nullptr, {"No Workout", "Base", "Tempo"}},
        {"name", {"Tempo", "Base", "No Workout"}},
        {"duration", {"Base", "Tempo", "No Workout"}},
        {"duration", {"No Workout", "Tempo", "Base"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tap ? step.tap : "as shown");
        if (step.tap != nullptr)
            ASSERT_TRUE(harness->Click(Header(table, step.tap)));
        Frames(1);
        EXPECT_EQ(Column(TrainingWorkoutRows, "Name"), step.order);
    }
    EXPECT_EQ(Column(TrainingWorkoutRows, "Duration"),
              (Names{"-", Vendor::GetHashedTimeString(1800), Vendor::GetHashedTimeString(3600)}));
    // Rows alternate their grey.
    const auto rows = harness->Find(TrainingWorkoutRows).transform.Children();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[0]->gameObject->GetComponent<Engine::Image>()->color.r, 35 / 255.0f, 1e-3);
    EXPECT_NEAR(rows[1]->gameObject->GetComponent<Engine::Image>()->color.r, 55 / 255.0f, 1e-3);
}

TEST_F(WorkoutsTable, TheWorkoutsScreenListsSavedWorkoutsAndOpensThemInTheEditor) {
    ASSERT_TRUE(harness->Click("UIStart/Dashboard/Panel/ButtonWorkouts"));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Workouts"));
    EXPECT_EQ(Column(WorkoutsRows, "Name"), (Names{"Base", "Tempo"})) << "never an unsaved one";
    // Each row draws its workout: one bar per block.
    Engine::GameObject* tempo = RowWith(WorkoutsRows, "Name", "Tempo");
    ASSERT_NE(tempo, nullptr);
    std::size_t bars = 0;
    for (Engine::Transform* bar : tempo->transform.Find("Workout")->Children())
        bars += bar->gameObject->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(bars, 2u);
    ASSERT_TRUE(tempo->GetComponent<Engine::Button>()->Press());
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Workout"));
    EXPECT_EQ(editor->workout, store->workouts.Get("w-tempo"));
    EXPECT_EQ(harness->Get<Engine::InputField>(Editor("Panel/Tabs/Identity/InputFieldName")).text,
              "Tempo");
    // Back to the workouts screen, and from it to the dashboard it was opened from.
    ASSERT_TRUE(harness->Click(Editor("Panel/ButtonBack")));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Workouts"));
    ASSERT_TRUE(harness->Click("UIStart/Workouts/Panel/ButtonBack"));
    Frames();
    EXPECT_TRUE(start->IsMenuShowing("Dashboard"));
    // Opened for another screen, the back button returns there.
    workoutsScreen->ShowWorkoutsTap("Training");
    Frames();
    ASSERT_TRUE(harness->Click("UIStart/Workouts/Panel/ButtonBack"));
    Frames();
    EXPECT_TRUE(start->IsMenuShowing("Training"));
}

TEST_F(WorkoutsTable, InTheTrainingSetUpATapMovesTheTickAndOpensNoEditor) {
    training->OnShowMenuTraining();
    start->ShowMenuImmediate("Training");
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabWorkout")));
    Frames(2);
    const auto ticked = [] {
        Names names;
        for (Engine::Transform* row : harness->Find(TrainingWorkoutRows).transform.Children()) {
            if (row->Find("Tick")->gameObject->GetComponent<Engine::Image>()->Enabled())
                names.push_back(CellText(*row, "Name"));
        }
        return names;
    };
    EXPECT_EQ(ticked(), Names{"No Workout"});
    Engine::GameObject* base = RowWith(TrainingWorkoutRows, "Name", "Base");
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->GetComponent<Engine::Button>()->Press());
    Frames(2);
    EXPECT_EQ(ticked(), Names{"Base"});
    EXPECT_EQ(training->selectedWorkout, store->workouts.Get("w-base"));
    EXPECT_TRUE(start->IsMenuShowing("Training"));
    EXPECT_FALSE(start->IsMenuShowing("Workout"));
}

/*
 * Boots one game for the test binary and brings its menus back to a known state before each test.
 * The runtime and the harness are static: the first suite builds them, later suites reuse them,
 * and ShutDown releases them. SetUp then looks up the current screens and clears the career, the
 * workouts and the set-up choices. The helpers put teams, riders and workouts straight into the
 * store, or drive and read the screens through the harness.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/Menus/UITrainingMenu.h"
#include "Scripts/UI/Menus/UIWorkoutMenu.h"
#include "Scripts/UI/Menus/UIWorkoutsMenu.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"

// One booted game for the whole binary, at the start menu, with the test maps' records and a
// signed-in player whose records the store writes. Each test brings its own riders and
// workouts and finds the screens anew (a ride makes the menus again).
class TrainingFixture : public ::testing::Test {
protected:
    // Tests look up the records the store has written under this id, as the training ride does for
    // its activity.
    static constexpr int PlayerId = 6240;

    static inline std::unique_ptr<Engine::Runtime> runtime;
    static inline std::unique_ptr<Engine::UITestHarness> harness;

    // Booted by the first suite; the binary's environment (TrainingEnvironment.cpp) takes it down.
    static void SetUpTestSuite() {
        // GoogleTest calls this for each suite built on the fixture, so every call after the first
        // returns here.
        if (runtime)
            return;
        runtime = std::make_unique<Engine::Runtime>();
        runtime->Scenes().loadLatencyFrames = 0;
        // Set before the boot so that it is already in place for whatever reads it there. The last
        // argument replaces a value the environment may already hold.
        setenv("TAVRIN_BLUETOOTH", "simulated", 1);
        ASSERT_TRUE(GameBoot::Boot(*runtime));
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime->Destroy(*assets);
        ASSERT_TRUE(RunFramesUntil(
            *runtime, [] { return runtime->Scenes().GetSceneByName("StartMenu") != nullptr; }));
        runtime->RunFrames(3);
        Vendor* store = Vendor::Instance();
        ASSERT_NE(store, nullptr);
        store->SetOfflineMode(true);
        LoadTestMapRecords(*store);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = PlayerId;
        store->myPlayerData->auth = "key";
        // Made last, so a harness exists only if every assertion above held.
        harness = std::make_unique<Engine::UITestHarness>(*runtime);
    }

public:
    // Public because TrainingEnvironment, which does not derive from the fixture, calls it. If
    // nothing was booted, both resets do nothing.
    static void ShutDown() {
        // The harness was built on the runtime, so it has to go first.
        harness.reset();
        runtime.reset();
    }

protected:
    void SetUp() override {
        // A boot that failed halfway leaves the runtime set and the harness empty. Later suites do
        // not try again, so their tests stop here, and a fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(runtime && harness);
        store = Vendor::Instance();
        ui = GameUI::Instance();
        ASSERT_NE(UIStart::Instance(), nullptr);
        start = UIStart::Instance()->UI();
        ASSERT_NE(start, nullptr);
        // Menus switch at once, so a step needs a frame or two rather than a whole fade.
        start->transitions = false;
        // A dialog left open by the test before would make NoticeShown or ConfirmShown true from
        // the start. This needs ui, so it comes after the lookup above.
        CloseDialogs();
        // These pointers are good only for the present menus. A test that rides must fetch start
        // and the screens it uses again afterwards, as the training ride does.
        training = start->GetMenu("Training")->GetComponent<UITrainingMenu>().Get();
        editor = start->GetMenu("Workout")->GetComponent<UIWorkoutMenu>().Get();
        workoutsScreen = start->GetMenu("Workouts")->GetComponent<UIWorkoutsMenu>().Get();
        ASSERT_NE(training, nullptr);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(workoutsScreen, nullptr);
        // Every test starts from the dashboard with no career team, no workouts and a set-up
        // screen that has not been shown yet.
        store->myPlayerData->campaign = Kelm::Campaign{};
        // Teams and riders are not cleared here, so a test should pick ids of its own.
        store->workouts.Clear();
        World::Instance()->lastTrainingSetup.reset();
        training->firstRun = false;
        training->selectedCompanions.clear();
        training->selectedRider.reset();
        // No workout is an object of its own rather than a null pointer, unlike the rider above.
        training->selectedWorkout = std::make_shared<Kelm::Workout>(Kelm::Workout::NoWorkout());
        // Shown only after the state behind the screens is reset, with two frames to settle before
        // the test clicks anything.
        start->ShowMenuImmediate("Dashboard");
        Frames(2);
    }

    std::shared_ptr<Kelm::Team> AddTeam(const std::string& id) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = "Team " + id;
        team->countryCode = "BE";
        team->created = true;
        team->lastSalaryRoutine = Engine::DateTime::Now();
        store->teams.Set(id, team);
        return team;
    }
    // A career team of `count` riders named Rider<first>-<i> in the roster's order.
    std::vector<std::shared_ptr<Kelm::Rider>> CareerTeamOf(const std::string& id, int count) {
        std::shared_ptr<Kelm::Team> team = AddTeam(id);
        std::vector<std::shared_ptr<Kelm::Rider>> riders;
        // For the id "ride" the first rider gets the id ride-0 and the last name riderider10.
        // Counting from 10 keeps the numbers at two digits for up to 90 riders, so the names sort
        // as text in the order they were added.
        for (int i = 0; i < count; ++i)
            riders.push_back(AddRider(id + "-" + std::to_string(i), "Ada",
                                      id + "rider" + std::to_string(10 + i), id));
        store->myPlayerData->campaign.teamId = id;
        // The riders are in the store before their team becomes the career team.
        Kelm::Campaign::Instance()->SetTeam(*team);
        return riders;
    }
    std::shared_ptr<Kelm::Rider> AddRider(const std::string& id, const std::string& first,
                                          const std::string& last, const std::string& teamId) {
        auto rider = std::make_shared<Kelm::Rider>();
        rider->id = id;
        rider->firstName = first;
        rider->lastName = last;
        rider->countryCode = "BE";
        rider->created = true;
        rider->teamId = teamId;
        rider->dateOfBirth = Engine::DateTime(1998, 3, 14, Engine::DateTimeKind::Utc);
        // Each rider gets the same figures; a test that needs them to differ can change them
        // through the returned pointer.
        rider->stats.ftp = 4.0f;
        rider->stats.fitness = 0.6f;
        rider->weight = 70;
        store->riders.Set(id, rider);
        return rider;
    }
    std::shared_ptr<Kelm::Workout> AddWorkout(const std::string& id, const std::string& name,
                                              std::vector<float> blockSeconds,
                                              bool created = true) {
        auto workout = std::make_shared<Kelm::Workout>();
        workout->id = id;
        workout->name = name;
        workout->created = created;
        // One block in zone 3 per duration: {60, 120} gives two blocks, and an empty list gives a
        // workout without blocks.
        for (float seconds : blockSeconds) {
            Kelm::WorkoutBlock block;
            block.duration = seconds;
            block.zone = 3;
            workout->AddBlock(block);
        }
        store->workouts.Set(id, workout);
        return workout;
    }

    // Types into a field as a player who first clears it does.
    static void Retype(const std::string& path, const std::string& text, bool submit = true) {
        // Emptied without notifying, so the field's listeners are not told of a blank value before
        // the typed one.
        harness->Get<Engine::InputField>(path).SetTextWithoutNotify("");
        harness->Type(path, text, submit);
    }

    // Notice and Confirm belong to GameUI's own interface, not to the start menu's, hence ui here
    // and not start.
    bool NoticeShown() const { return ui->IsMenuShowing("Notice"); }
    std::string NoticeText() const { return harness->TextOf("GameUI/Notice/Panel/Message"); }
    bool ConfirmShown() const { return ui->IsMenuShowing("Confirm"); }
    std::string ConfirmText() const { return harness->TextOf("GameUI/Confirm/Panel/Message"); }
    void CloseDialogs() {
        ui->HideMenuImmediate("Notice");
        ui->HideMenuImmediate("Confirm");
    }
    static void Frames(int count = 3) { harness->Advance(count); }

    static std::string CellText(const Engine::Transform& row, const char* cell) {
        const Engine::Transform* found = row.Find(cell);
        // A missing cell and a cell without a Text both read as an empty string, so a blank result
        // does not prove that the cell exists.
        auto text = found != nullptr ? found->gameObject->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text : std::string();
    }
    // The texts of one cell down a list's rows, in order.
    static std::vector<std::string> Column(const std::string& content, const char* cell) {
        std::vector<std::string> texts;
        // Each row adds an entry, even when its cell is missing, so positions in the result match
        // the rows.
        for (Engine::Transform* row : harness->Find(content).transform.Children())
            texts.push_back(CellText(*row, cell));
        return texts;
    }
    static Engine::GameObject* RowWith(const std::string& content, const char* cell,
                                       const std::string& value) {
        for (Engine::Transform* row : harness->Find(content).transform.Children()) {
            // The first match in child order wins, and null means no row matched, so callers check
            // before using it. Searching for an empty value would also match a row that lacks the
            // cell.
            if (CellText(*row, cell) == value)
                return row->gameObject;
        }
        return nullptr;
    }

    static std::string Training(const std::string& below) { return "UIStart/Training/" + below; }
    // The editor is the menu "Workout"; the list of workouts is "Workouts".
    static std::string Editor(const std::string& below) { return "UIStart/Workout/" + below; }
    static constexpr const char* TrainingWorkoutRows =
        "UIStart/Training/Panel/Tabs/Workout/Panel/Workouts/Content";
    static constexpr const char* WorkoutsRows = "UIStart/Workouts/Panel/Workouts/Content";

    // GoogleTest makes a new fixture object for each test, so these start null and SetUp fills
    // them every time.
    Vendor* store = nullptr;
    GameUI* ui = nullptr;
    GameUI* start = nullptr;
    UITrainingMenu* training = nullptr;
    UIWorkoutMenu* editor = nullptr;
    UIWorkoutsMenu* workoutsScreen = nullptr;
};

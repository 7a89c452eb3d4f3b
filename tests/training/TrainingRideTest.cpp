// A training ride set up on the screens and ridden through the world on the simulated
// trainer: a workout of three blocks made in the editor, chosen in the set-up, followed by
// the rider on the trainer from the in-ride workout list, the trainer's resistance following
// the road, and the activity stored when the ride is left and shown in the ride summary.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Activity.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Ingame/UIIngameWorkoutList.h"
#include "Scripts/World/Player.h"
#include "TrainingFixture.h"
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"
#include "engine/Services/NumberFormat.h"
#include "support/TrainerPairing.h"
#include "support/WrittenRecords.h"

namespace {

class TrainingRide : public TrainingFixture {
protected:
    static constexpr float BlockSeconds = 14;
    static constexpr float Step = 0.2f;
    static constexpr const char* Progress = "GameUI/Ingame/WorkoutList/Progress/";
    static constexpr const char* Props = "UIStart/Workout/Panel/Tabs/Blocks/Properties/";

    // Three blocks typed into the editor, saved under the name.
    void MakeWorkout(const std::string& name, const std::vector<const char*>& zones) {
        ASSERT_TRUE(harness->Click("UIStart/Dashboard/Panel/ButtonWorkouts"));
        Frames();
        ASSERT_TRUE(harness->Click("UIStart/Workouts/Panel/ButtonNew"));
        Frames();
        Retype(Editor("Panel/Tabs/Identity/InputFieldName"), name);
        ASSERT_TRUE(harness->Click(Editor("Panel/TabButtons/TabBlocks")));
        Frames(2);
        for (const char* zone : zones) {
            ASSERT_TRUE(harness->Click(Editor("Panel/Tabs/Blocks/ButtonAddBlock")));
            Frames(2);
            Retype(std::string(Props) + "InputFieldZone", zone);
            Retype(std::string(Props) + "InputFieldDurationM", "0");
            Retype(std::string(Props) + "InputFieldDurationS",
                   std::to_string(static_cast<int>(BlockSeconds)));
        }
        ASSERT_TRUE(harness->Click(Editor("Panel/ButtonSave")));
        Frames();
        ASSERT_TRUE(start->IsMenuShowing("Workouts")) << NoticeText();
    }
    static int ShownWatts() {
        int watts = 0;
        const std::string text = harness->TextOf(std::string(Progress) + "Power");
        Engine::NumberFormat::TryParseInt(text.substr(0, text.size() - 1), watts);
        return watts;
    }
};

}  // namespace

TEST_F(TrainingRide, AWorkoutSetUpOnTheScreensIsRiddenOnTheSimulatedTrainerAndStored) {
    using Kelm::Bluetooth::ServiceType;
    std::vector<std::shared_ptr<Kelm::Rider>> team = CareerTeamOf("ride", 2);
    BracBluetoothComponent& link = *Vendor::Bluetooth->Component;
    auto* sim = dynamic_cast<Engine::SimulatedBluetoothPlugin*>(Vendor::Bluetooth->Plugin());
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(PairDevice(*runtime, link, ServiceType::Power));
    ASSERT_TRUE(PairDevice(*runtime, link, ServiceType::Controllable));
    MakeWorkout("Three steps", {"2", "4.5", "1"});
    const std::shared_ptr<Kelm::Workout> workout = editor->workout;
    ASSERT_TRUE(workout && workout->created);
    ASSERT_EQ(workout->blocks.size(), 3u);
    EXPECT_FLOAT_EQ(workout->Duration(), 3 * BlockSeconds);

    // The set-up: the career rider with his team mate, the new workout, a wind that is too
    // strong.
    ASSERT_TRUE(harness->Click("UIStart/Workouts/Panel/ButtonBack"));
    Frames();
    ASSERT_TRUE(harness->Click("UIStart/Dashboard/Panel/ButtonTraining"));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Training"));
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabWorkout")));
    Frames(2);
    Engine::GameObject* row = RowWith(TrainingWorkoutRows, "Name", "Three steps");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->GetComponent<Engine::Button>()->Press());
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabConds")));
    Frames(2);
    Retype(Training("Panel/Tabs/Conds/InputFieldWindSpeed"), "60");
    ASSERT_TRUE(harness->Click(Training("Panel/ButtonStart")));
    Frames(2);
    EXPECT_FALSE(ConfirmShown()) << "a power source is paired";
    World* world = World::Instance();
    std::shared_ptr<Kelm::SessionTraining> session = world->trainingSession;
    ASSERT_TRUE(session);
    EXPECT_EQ(session->workout, workout);
    EXPECT_EQ(session->rider, team[0]);
    EXPECT_EQ(session->companions, std::vector<std::shared_ptr<Kelm::Rider>>{team[1]});
    EXPECT_FLOAT_EQ(session->windSpeed, 48);
    EXPECT_FLOAT_EQ(training->windSpeed, 48);
    EXPECT_EQ(session->fromMenu, "Training");

    ASSERT_TRUE(RunFramesUntil(
        *runtime, [&] { return session->loaded && !world->SceneLoading && session->myPlayer; },
        5000));
    EXPECT_EQ(session->players.size(), 2u);
    world->RollOut();
    RiderController& rider = *session->myPlayer->riderController;
    UIIngameWorkoutList* list = UIIngameWorkoutList::Instance();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Showing());

    // The rider on the trainer holds the power the list shows for the block.
    struct BlockRide {
        double watts = 0;
        int samples = 0;
        int target = 0;
    };
    std::vector<BlockRide> ridden(3);
    std::set<int> levels;
    float lowestGrade = 1e9f, highestGrade = -1e9f;
    for (int frame = 0; frame < static_cast<int>(3 * BlockSeconds / Step) + 20; ++frame) {
        const int target = ShownWatts();
        sim->Trainer().SetTargetPower(target);
        runtime->Step(Step);
        if (session->workoutComplete)
            break;
        const float elapsed = rider.TimeElapsed();
        const std::string blocks = harness->TextOf(std::string(Progress) + "Blocks");
        const int block = static_cast<int>(elapsed / BlockSeconds);
        if (block > 2)
            continue;
        // Away from the block edges the list names the block the clock is in.
        const float into = elapsed - block * BlockSeconds;
        if (into > 1 && into < BlockSeconds - 1) {
            EXPECT_EQ(blocks, std::to_string(block + 1) + "/3") << elapsed;
            if (into > 6) {  // the trainer's speed has settled on the new power
                ridden[static_cast<std::size_t>(block)].watts += rider.watts;
                ++ridden[static_cast<std::size_t>(block)].samples;
                ridden[static_cast<std::size_t>(block)].target = target;
            }
        }
        levels.insert(static_cast<int>(rider.lastResistanceLevel));
        lowestGrade = std::min(lowestGrade, rider.gradAngle);
        highestGrade = std::max(highestGrade, rider.gradAngle);
    }
    ASSERT_TRUE(session->workoutComplete);
    for (std::size_t i = 0; i < ridden.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(ridden[i].samples, 10);
        const int expected = static_cast<int>(
            workout->blocks[i].GetWattsFor(*team[0], static_cast<float>(team[0]->weight)));
        EXPECT_EQ(ridden[i].target, expected);
        EXPECT_NEAR(ridden[i].watts / ridden[i].samples, expected, 0.1 * expected);
    }
    EXPECT_GT(ridden[1].target, ridden[0].target);
    EXPECT_GT(ridden[0].target, ridden[2].target);
    // The resistance followed the road: as many levels as the gradient gave, each sent.
    EXPECT_GT(highestGrade - lowestGrade, 0.5f);
    EXPECT_GE(levels.size(), 2u);
    EXPECT_EQ(sim->Trainer().Level(), static_cast<int>(rider.lastResistanceLevel));
    std::set<int> written;
    for (const auto& write : sim->ControlPointWrites()) {
        if (write.size() == 3 && write[0] == 0x04)
            written.insert(static_cast<std::int16_t>(write[1] | (write[2] << 8)));
    }
    for (int level : levels)
        EXPECT_TRUE(written.count(level)) << level;

    // The finished workout asks to quit; the ride is left and its activity stored.
    Frames(2);
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmText().rfind("You completed the workout!", 0), 0u) << ConfirmText();
    ui->ConfirmChoice();
    Frames(2);
    ASSERT_EQ(ConfirmText().rfind("Are you sure you want to quit?", 0), 0u) << ConfirmText();
    const std::size_t activities = store->activities.Size();
    ui->ConfirmChoice();
    ASSERT_TRUE(RunFramesUntil(
        *runtime, [&] { return !world->Unloading() && !world->InGame(); }, 5000));
    ASSERT_TRUE(session->activity);
    EXPECT_EQ(store->activities.Size(), activities + 1);
    const Engine::JsonNode record =
        WrittenRecord(*store, PlayerId, "activities", session->activity->id);
    ASSERT_FALSE(record.is_null());
    Kelm::Activity read;
    ASSERT_TRUE(Engine::Json::FromJson(record, read));
    EXPECT_EQ(read.name.rfind("Training - ", 0), 0u) << read.name;
    EXPECT_GE(read.duration, 3 * BlockSeconds - 1);
    EXPECT_GT(read.distance, 0);
    EXPECT_FALSE(read.ActivityWaypoints.empty());
    sim->Trainer().SetTargetPower(0);

    // The menus are made again and show the ride summary of the stored activity: its time,
    // distance and power as the trainer gave it.
    ASSERT_TRUE(RunFramesUntil(*runtime, [&] {
        return UIStart::Instance() != nullptr && UIStart::Instance()->UI() != nullptr &&
               UIStart::Instance()->UI()->IsMenuShowing("Activity");
    }));
    Frames();
    start = UIStart::Instance()->UI();
    start->transitions = false;
    const std::string summary = "UIStart/Activity/Panel/";
    EXPECT_EQ(harness->TextOf(summary + "Title"), read.name);
    EXPECT_EQ(harness->TextOf(summary + "Metrics/MetricTime/Value"),
              Vendor::GetTimeString(read.duration));
    EXPECT_EQ(harness->TextOf(summary + "Metrics/MetricDistance/Value"),
              Vendor::GetDistanceString(read.distance * World::WorldMeterFactor));
    const auto shownWatts = [&](const char* figure) {
        const std::string text = harness->TextOf(summary + "MetricsPower/" + figure + "/Value");
        int watts = -1;
        Engine::NumberFormat::TryParseInt(text.substr(0, text.size() - 1), watts);
        return watts;
    };
    float targets = 0;
    for (const BlockRide& block : ridden)
        targets += static_cast<float>(block.target);
    EXPECT_NEAR(shownWatts("Avg"), targets / 3, 0.15 * targets / 3);
    EXPECT_GE(shownWatts("Max"), ridden[1].target * 0.9);
    // A ride shorter than five minutes has no best five or twenty minutes.
    EXPECT_EQ(shownWatts("Avg5"), 0);
    EXPECT_EQ(shownWatts("Avg20"), 0);

    // Its Continue leads back to the set-up screen, which shows the ride's set-up.
    ASSERT_TRUE(harness->Tap(summary + "ButtonBack"));
    Frames(2);
    ASSERT_TRUE(start->IsMenuShowing("Training"));
    training = start->GetMenu("Training")->GetComponent<UITrainingMenu>().Get();
    ASSERT_NE(training, nullptr);
    EXPECT_EQ(training->selectedWorkout, workout);
    EXPECT_EQ(training->selectedRider, team[0]);
    EXPECT_EQ(training->selectedCompanions, std::vector<std::shared_ptr<Kelm::Rider>>{team[1]});
    EXPECT_FLOAT_EQ(training->windSpeed, 48);
    CloseDialogs();
}

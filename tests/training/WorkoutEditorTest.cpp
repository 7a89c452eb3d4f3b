// The workout editor and the workout graph: bounded block properties, the bars of the graph,
// and blocks added, selected, edited and removed through the screen, then saved or deleted.
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/UI/UIWorkout.h"
#include "TrainingFixture.h"

namespace {

using BlockProps = UIWorkoutMenu::BlockProperties;

// ReadProperties turns the four typed texts into numbers and then bounds them: zone 0.5 to 7,
// cadence 10 to 130, minutes up to 300, seconds up to 59, and at least 3 seconds in total.
TEST(WorkoutBlockProperties, TypedNumbersAreReadStrictlyAndBounded) {
    // The minutes and seconds are bounded apart and then added: 300 and 75 become 300 * 60 + 59 =
    // 18059, while 0 and 1 give 1 second, raised to 3. A fraction of a minute counts, so 0.5 is 30
    // seconds. An infinite cadence ends at the lower bound, 10, since it is read as 0 and not as a
    // large number.
    struct Case {
        const char *zone, *cadence, *minutes, *seconds;
        float wantZone, wantCadence, wantDuration;
    } cases[] = {
        {"9", "90", "1", "0", 7.0f, 90.0f, 60.0f},
        {"0.2", "90", "1", "0", 0.5f, 90.0f, 60.0f},
        {"3.5", "90", "1", "0", 3.5f, 90.0f, 60.0f},
        {"-4", "5", "1", "0", 0.5f, 10.0f, 60.0f},
        {"2", "200", "1", "0", 2.0f, 130.0f, 60.0f},
        {"2", "90", "0", "1", 2.0f, 90.0f, 3.0f},
        {"2", "90", "1", "1", 2.0f, 90.0f, 61.0f},
        {"2", "90", "400", "0", 2.0f, 90.0f, 18000.0f},
        {"2", "90", "300", "75", 2.0f, 90.0f, 18059.0f},
        {"2", "90", "0.5", "0", 2.0f, 90.0f, 30.0f},
        // Not wholly a number: read as 0, then bounded.
        {"", "", "", "", 0.5f, 10.0f, 3.0f},
        {"4x", "9O", "2min", "1e400", 0.5f, 10.0f, 3.0f},
        {"nan", "inf", "-inf", "NaN", 0.5f, 10.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + "|" + c.cadence + "|" + c.minutes + "|" + c.seconds);
        const BlockProps read =
            UIWorkoutMenu::ReadProperties(c.zone, c.cadence, c.minutes, c.seconds);
        EXPECT_FLOAT_EQ(read.zone, c.wantZone);
        EXPECT_FLOAT_EQ(read.cadence, c.wantCadence);
        EXPECT_FLOAT_EQ(read.duration, c.wantDuration);
    }
}

// Builds a workout from pairs of seconds and zone, in that order; the cadence keeps the block's
// default, as the graph tests do not look at it.
Kelm::Workout WorkoutOf(std::vector<std::pair<float, float>> secondsAndZone) {
    Kelm::Workout workout;
    for (const auto& [seconds, zone] : secondsAndZone) {
        Kelm::WorkoutBlock block;
        block.duration = seconds;
        block.zone = zone;
        workout.AddBlock(block);
    }
    return workout;
}

// The blocks last 240 seconds in all, so on a width of 400 the first gets 400 * 60 / 240 = 100 and
// the second 200, each starting where the last one ended. Height is zone / 7 of 95% of the graph:
// zone 7 reaches 95 of 100, and zone 3.5 half of that, 47.5.
TEST(WorkoutGraph, BarsShareTheWidthByDurationAndRiseWithTheZone) {
    const auto bars = UIWorkout::Layout(WorkoutOf({{60, 7}, {120, 3.5f}, {60, 0.5f}}), 400, 100);
    ASSERT_EQ(bars.size(), 3u);
    const float xs[] = {0, 100, 300}, widths[] = {100, 200, 100},
                heights[] = {95, 47.5f, 95 / 14.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(bars[i].x, xs[i]);
        EXPECT_FLOAT_EQ(bars[i].width, widths[i]);
        EXPECT_FLOAT_EQ(bars[i].height, heights[i]);
    }
    const auto one = UIWorkout::Layout(WorkoutOf({{45, 2}}), 400, 100);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].width, 400);
}

// A share of the width is a duration divided by the total, which would be 0 / 0 for a workout of
// no length. Such a workout keeps its bars but with zero size and position. One NaN duration
// spoils the total, so the valid 60 second block beside it is flattened too.
TEST(WorkoutGraph, AWorkoutOfNoLengthIsAFlatLineNeverNaN) {
    for (const Kelm::Workout& workout :
         {WorkoutOf({{0, 3}, {0, 5}}), WorkoutOf({{0, 3}}), WorkoutOf({{NAN, 3}, {60, 2}})}) {
        for (const UIWorkout::Bar& bar : UIWorkout::Layout(workout, 400, 100)) {
            EXPECT_EQ(bar.width, 0.0f);
            EXPECT_EQ(bar.height, 0.0f);
            EXPECT_EQ(bar.x, 0.0f);
        }
    }
    // No blocks give no bars at all, unlike blocks of no length, which give flat ones.
    EXPECT_TRUE(UIWorkout::Layout(Kelm::Workout{}, 400, 100).empty());
}

// Fixture for the editor. The tests compare three things that can differ for a while: the block's
// values in the workout, the text in its input fields, and the bars on the graph.
class WorkoutEditor : public TrainingFixture {
protected:
    static constexpr const char* Graph = "UIStart/Workout/Panel/Tabs/Blocks/Workout";
    // Ends in a slash so that a field's name can be appended; PropsPanel is the same object
    // without it, for asking whether the panel is shown.
    static constexpr const char* Props = "UIStart/Workout/Panel/Tabs/Blocks/Properties/";
    static constexpr const char* PropsPanel = "UIStart/Workout/Panel/Tabs/Blocks/Properties";

    // A new workout opened from the workouts screen, on its blocks tab.
    std::shared_ptr<Kelm::Workout> OpenNewWorkout() {
        EXPECT_TRUE(harness->Click("UIStart/Dashboard/Panel/ButtonWorkouts"));
        Frames();
        EXPECT_TRUE(start->IsMenuShowing("Workouts"));
        EXPECT_TRUE(harness->Click("UIStart/Workouts/Panel/ButtonNew"));
        Frames();
        EXPECT_TRUE(start->IsMenuShowing("Workout"));
        EXPECT_TRUE(harness->Click(Editor("Panel/TabButtons/TabBlocks")));
        Frames(2);
        return editor->workout;
    }
    // The graph's drawn bars, in drawing order.
    static std::vector<Engine::GameObject*> Bars() {
        std::vector<Engine::GameObject*> bars;
        for (Engine::Transform* child : harness->Find(Graph).transform.Children()) {
            if (child->gameObject->ActiveSelf())
                bars.push_back(child->gameObject);
        }
        return bars;
    }
    static void TapBar(std::size_t index) {
        // The bars are looked up afresh for each tap, since adding or removing a block changes
        // them.
        const std::vector<Engine::GameObject*> bars = Bars();
        ASSERT_LT(index, bars.size());
        ASSERT_TRUE(bars[index]->GetComponent<Engine::Button>()->Press());
        Frames(1);
    }
    // Gives the text as it stands in the field, which may be outside the bounds while the block
    // already holds the bounded value.
    static std::string Field(const char* name) {
        return harness->Get<Engine::InputField>(std::string(Props) + name).text;
    }
};

}  // namespace

TEST_F(WorkoutEditor, BlocksAreAddedSelectedEditedAndRemovedOnTheGraph) {
    std::shared_ptr<Kelm::Workout> workout = OpenNewWorkout();
    ASSERT_TRUE(workout);
    EXPECT_FALSE(workout->created);
    EXPECT_EQ(harness->TextOf(Editor("Panel/Title")), "New workout");
    EXPECT_EQ(harness->TextOf(Editor("Panel/Tabs/Blocks/Name")), "No block selected");
    EXPECT_FALSE(harness->IsShown(PropsPanel));
    EXPECT_TRUE(harness->IsShown(Editor("Panel/Tabs/Blocks/NoBlock")));

    // With nothing selected a new block is zone 2 for a minute; it becomes the selected one.
    ASSERT_TRUE(harness->Click(Editor("Panel/Tabs/Blocks/ButtonAddBlock")));
    // The click adds the block at once; the property fields need the frames run below before they
    // show it.
    ASSERT_EQ(workout->blocks.size(), 1u);
    EXPECT_FLOAT_EQ(workout->blocks[0].zone, 2);
    EXPECT_FLOAT_EQ(workout->blocks[0].duration, 60);
    EXPECT_FLOAT_EQ(workout->blocks[0].cadence, 90);
    EXPECT_EQ(editor->currentBlock, 0);
    Frames(2);
    EXPECT_TRUE(harness->IsShown(PropsPanel));
    EXPECT_EQ(Field("InputFieldZone"), "2");
    EXPECT_EQ(Field("InputFieldDurationM"), "1");
    EXPECT_EQ(Field("InputFieldDurationS"), "0");
    EXPECT_EQ(harness->TextOf(Editor("Panel/Tabs/Blocks/Name")), workout->blocks[0].Name());

    // The second block copies the first; edited, it keeps what was typed until the rewrite.
    ASSERT_TRUE(harness->Click(Editor("Panel/Tabs/Blocks/ButtonAddBlock")));
    ASSERT_EQ(workout->blocks.size(), 2u);
    EXPECT_EQ(editor->currentBlock, 1);
    Retype(std::string(Props) + "InputFieldZone", "9");
    Retype(std::string(Props) + "InputFieldCadence", "200");
    Retype(std::string(Props) + "InputFieldDurationM", "2");
    Retype(std::string(Props) + "InputFieldDurationS", "1");
    // Every edit reaches the block straight away and bounded: zone 9 becomes 7, cadence 200
    // becomes 130, and 2 minutes and 1 second make 121. The field still says 9.
    EXPECT_FLOAT_EQ(workout->blocks[1].zone, 7);
    EXPECT_FLOAT_EQ(workout->blocks[1].cadence, 130);
    EXPECT_FLOAT_EQ(workout->blocks[1].duration, 121);
    EXPECT_EQ(Field("InputFieldZone"), "9");
    // 60 seconds of the first block and 121 of the second.
    EXPECT_EQ(harness->TextOf(Editor("Panel/Duration")), Vendor::GetHashedTimeString(181));
    // The fields are rewritten with the bounded values somewhere between 2.5 and 3.5 seconds after
    // the last edit. The wait keeps the text from changing under a player who is still typing.
    harness->AdvanceSeconds(2.5f);
    EXPECT_EQ(Field("InputFieldZone"), "9");
    harness->AdvanceSeconds(1.0f);
    EXPECT_EQ(Field("InputFieldZone"), "7");
    EXPECT_EQ(Field("InputFieldCadence"), "130");
    EXPECT_EQ(Field("InputFieldDurationM"), "2");
    EXPECT_EQ(Field("InputFieldDurationS"), "1");

    // A third block, then the selection moves to the middle one by its bar: the block added
    // now goes to the end with the middle one's zone and duration and the default cadence.
    ASSERT_TRUE(harness->Click(Editor("Panel/Tabs/Blocks/ButtonAddBlock")));
    // Typed right before the selection moves, so the rewrite of this field is still due when the
    // middle block takes over the panel. The field must then show the middle block's 7, and the
    // third block must keep its 3.5, as checked below.
    Retype(std::string(Props) + "InputFieldZone", "3.5");
    ASSERT_EQ(Bars().size(), 3u);
    TapBar(1);
    EXPECT_EQ(editor->currentBlock, 1);
    EXPECT_EQ(Field("InputFieldZone"), "7");
    EXPECT_FLOAT_EQ(Bars()[0]->GetComponent<Engine::CanvasGroup>()->alpha, 0.25f);
    EXPECT_FLOAT_EQ(Bars()[1]->GetComponent<Engine::CanvasGroup>()->alpha, 1.0f);
    ASSERT_TRUE(harness->Click(Editor("Panel/Tabs/Blocks/ButtonAddBlock")));
    ASSERT_EQ(workout->blocks.size(), 4u);
    EXPECT_FLOAT_EQ(workout->blocks[3].zone, 7);
    EXPECT_FLOAT_EQ(workout->blocks[3].duration, 121);
    // The selected block has a cadence of 130, so 90 shows that the cadence is not copied with the
    // zone and duration.
    EXPECT_FLOAT_EQ(workout->blocks[3].cadence, 90);
    EXPECT_FLOAT_EQ(workout->blocks[2].zone, 3.5f);
    // Tapping the selected bar (the block just added) deselects it.
    EXPECT_EQ(editor->currentBlock, 3);
    // A tap on a bar is a switch: on another bar it moves the selection, on the selected one it
    // clears it.
    TapBar(3);
    EXPECT_FALSE(editor->currentBlock);
    EXPECT_EQ(harness->TextOf(Editor("Panel/Tabs/Blocks/Name")), "No block selected");

    // The bars share the graph's width by duration, left to right.
    const float width = Engine::RectTransform::Ensure(harness->Find(Graph)).Width();
    const std::vector<Engine::GameObject*> bars = Bars();
    ASSERT_EQ(bars.size(), 4u);
    // Adds up the drawn widths, so each bar must start where the one before ends and the last must
    // end at the graph's edge. The blocks last 60, 121, 121 and 121 seconds, so the first bar
    // takes 60 / 423 of the width.
    float x = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Engine::RectTransform& rect = Engine::RectTransform::Ensure(*bars[i]);
        EXPECT_NEAR(rect.anchoredPosition.x, x, 0.01f);
        EXPECT_NEAR(rect.sizeDelta.x, width * workout->blocks[i].duration / workout->Duration(),
                    0.01f);
        x += rect.sizeDelta.x;
    }
    EXPECT_NEAR(x, width, 0.01f);

    // The first removal asks; one within 60 s of it does not; 61 s later it asks again.
    TapBar(0);
    ASSERT_TRUE(harness->Click(Props + std::string("ButtonDeleteBlock")));
    Frames(2);
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmText(), "Are you sure you want to delete this block?");
    EXPECT_EQ(workout->blocks.size(), 4u);
    ui->ConfirmChoice();
    Frames(2);
    ASSERT_EQ(workout->blocks.size(), 3u);
    // The former second block, of zone 7, has moved to the front. The blocks store their own
    // Index, which has to be renumbered to match their new places.
    EXPECT_FLOAT_EQ(workout->blocks[0].zone, 7);
    EXPECT_EQ(workout->blocks[2].Index, 2) << "renumbered";
    EXPECT_FALSE(editor->currentBlock);
    // Half a minute on, in one long frame.
    runtime->Step(30);
    TapBar(0);
    ASSERT_TRUE(harness->Click(Props + std::string("ButtonDeleteBlock")));
    Frames(2);
    EXPECT_FALSE(ConfirmShown());
    ASSERT_EQ(workout->blocks.size(), 2u);
    // By now the last removal is 61 seconds back and the confirmed one over 90, so the question is
    // due again whichever of them is counted from.
    runtime->Step(61);
    TapBar(0);
    ASSERT_TRUE(harness->Click(Props + std::string("ButtonDeleteBlock")));
    Frames(2);
    EXPECT_TRUE(ConfirmShown());
    ui->DenyChoice();
    Frames(2);
    EXPECT_EQ(workout->blocks.size(), 2u);
}

TEST_F(WorkoutEditor, TheExampleWorksOutTheBlocksWattsForThePlayer) {
    // The player's weight and FTP go in before the editor opens, because the example text is
    // worked out from them.
    store->myPlayerData->weight = 70;
    store->myPlayerData->ftp = 3.9f;
    OpenNewWorkout();
    ASSERT_TRUE(harness->Click(Editor("Panel/Tabs/Blocks/ButtonAddBlock")));
    Frames(2);
    Retype(std::string(Props) + "InputFieldZone", "4.5");
    Retype(std::string(Props) + "InputFieldDurationM", "2");
    // The FTP of 3.9 is shown cut to 3, not rounded to 4, while 273 watts is 70 * 3.9. The length
    // is 120 seconds, as the new block's seconds field is still 0.
    EXPECT_EQ(harness->TextOf(std::string(Props) + "Example"),
              "For example, for a 70kg rider with an FTP of 3w/kg, this block would equal 273w "
              "for " +
                  Vendor::GetHashedTimeStringSmall(120, false));
}

// Saving checks the name first and the blocks second, and a refused save leaves created false.
// That flag decides whether the workouts screen lists the workout.
TEST_F(WorkoutEditor, SavingNeedsANameAndBlocksAndDeletingAsksFirst) {
    std::shared_ptr<Kelm::Workout> workout = OpenNewWorkout();
    ASSERT_TRUE(workout);
    // Without a name the name is asked for first, even without blocks.
    ASSERT_TRUE(harness->Click(Editor("Panel/ButtonSave")));
    Frames(2);
    EXPECT_EQ(NoticeText(), UIWorkoutMenu::NameNotice);
    CloseDialogs();
    ASSERT_TRUE(harness->Click(Editor("Panel/TabButtons/TabIdentity")));
    Frames(2);
    Retype(Editor("Panel/Tabs/Identity/InputFieldName"), "Sweet spot");
    Retype(Editor("Panel/Tabs/Identity/InputFieldDesc"), "Two by twenty");
    // The title follows the name as it is typed, before any save.
    EXPECT_EQ(harness->TextOf(Editor("Panel/Title")), "Sweet spot");
    ASSERT_TRUE(harness->Click(Editor("Panel/ButtonSave")));
    Frames(2);
    EXPECT_EQ(NoticeText(), UIWorkoutMenu::BlocksNotice);
    EXPECT_FALSE(workout->created);
    CloseDialogs();
    // Not listed while it is unsaved.
    EXPECT_TRUE(harness->Click(Editor("Panel/ButtonBack")));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Workouts"));
    EXPECT_EQ(RowWith(WorkoutsRows, "Name", "Sweet spot"), nullptr);
    // Looked for without a name as well, because leaving the editor unsaved drops the typed name
    // and the row would then be blank.
    EXPECT_EQ(RowWith(WorkoutsRows, "Name", ""), nullptr);

    // Left unsaved, the workout keeps no name; it is given one again.
    editor->ShowWorkout(workout, "");
    Frames();
    EXPECT_EQ(harness->Get<Engine::InputField>(Editor("Panel/Tabs/Identity/InputFieldName")).text,
              "");
    Retype(Editor("Panel/Tabs/Identity/InputFieldName"), "Sweet spot");
    Retype(Editor("Panel/Tabs/Identity/InputFieldDesc"), "Two by twenty");
    ASSERT_TRUE(harness->Click(Editor("Panel/TabButtons/TabBlocks")));
    ASSERT_TRUE(harness->Click(Editor("Panel/Tabs/Blocks/ButtonAddBlock")));
    ASSERT_TRUE(harness->Click(Editor("Panel/ButtonSave")));
    Frames();
    EXPECT_FALSE(NoticeShown());
    // The object held since the start of the test is the one that gets marked, so saving works on
    // it in place and not on a copy.
    EXPECT_TRUE(workout->created);
    EXPECT_EQ(workout->name, "Sweet spot");
    EXPECT_EQ(workout->description, "Two by twenty");
    ASSERT_TRUE(start->IsMenuShowing("Workouts"));
    Engine::GameObject* row = RowWith(WorkoutsRows, "Name", "Sweet spot");
    ASSERT_NE(row, nullptr);
    // The added block was left at its default length, one minute.
    EXPECT_EQ(CellText(row->transform, "Duration"), Vendor::GetHashedTimeString(60));

    // A tap opens it again; deleting it asks by its name and takes it off the list.
    ASSERT_TRUE(row->GetComponent<Engine::Button>()->Press());
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Workout"));
    ASSERT_TRUE(harness->Click(Editor("Panel/ButtonDelete")));
    Frames(2);
    EXPECT_EQ(ConfirmText(), "Are you sure you want to delete Sweet spot?");
    ui->ConfirmChoice();
    Frames();
    EXPECT_TRUE(start->IsMenuShowing("Workouts"));
    // The test still holds the workout, so its id can be read after the store has let go of it.
    EXPECT_FALSE(store->workouts.Get(workout->id));
    EXPECT_EQ(RowWith(WorkoutsRows, "Name", "Sweet spot"), nullptr);
}

// The training screens in a real window (SDL's offscreen driver): the training set-up on its
// map, conditions and workout tabs, the workouts table and the workout editor with a workout
// of three blocks, each drawn where the layout puts it. TAVRIN_KEEP_SHOTS=DIR keeps the
// pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/Menus/UITrainingMenu.h"
#include "Scripts/UI/Menus/UIWorkoutMenu.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/TestMapRecords.h"

using namespace Engine;
constexpr auto Pixels = &OffscreenGame::Pixels;
using Pictures::Near;
using Pictures::Rgb;

// The checks share one picture: `shot` replaces `image`, and `edgeOf` and `inkIn` read whatever it
// last took. Each group of checks must therefore follow its own `shot` and come before the next
// one.
TEST(TrainingScreensDraw, TheSetUpTheTableAndTheEditorDrawTheirPartsWhereTheLayoutPutsThem) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    // These are references to the game's own pointers, not copies, so the resets at the end of the
    // test empty the members of `game` itself.
    std::unique_ptr<Runtime>& runtime = game.runtime;
    std::unique_ptr<DesktopBackEnd>& backEnd = game.backEnd;
    ASSERT_TRUE(game.BootOffline(7002));
    Vendor& store = *Vendor::Instance();
    auto rider = std::make_shared<Kelm::Rider>();
    rider->id = "draw-rider";
    rider->firstName = "Ada";
    rider->lastName = "Lindqvist";
    rider->countryCode = "SE";
    rider->created = true;
    store.riders.Set(rider->id, rider);
    auto workout = std::make_shared<Kelm::Workout>();
    workout->id = "draw-workout";
    workout->name = "Over and under";
    workout->created = true;
    // The lengths add up to 300 + 600 + 300 = 1200 seconds, so the middle block is half of the
    // workout and each outer one a quarter. The bar checks at the end rely on these proportions
    // and on the middle zone being the highest.
    for (auto [seconds, zone] : {std::pair{300.0f, 2.0f}, {600.0f, 5.0f}, {300.0f, 1.0f}}) {
        Kelm::WorkoutBlock block;
        block.duration = seconds;
        block.zone = zone;
        workout->AddBlock(block);
    }
    store.workouts.Set(workout->id, workout);
    GameUI& start = *UIStart::Instance()->StartUI();

    Png::Image image;
    // `show` switches the screen, and 30 frames then run before the picture is taken. The fatal
    // assertion inside returns from this lambda only, so after a failed capture `image` still
    // holds the previous picture and the test goes on.
    const auto shot = [&](const char* name, const std::function<void()>& show) {
        show();
        runtime->RunFrames(30);
        // Without a web service the content notice comes up; it is not what is looked at.
        GameUI::Instance()->HideAllMenusImmediate(false);
        // The capture is requested first, the step then draws the frame, and only after that can
        // the picture be fetched.
        backEnd->CaptureNextFrame();
        runtime->Step();
        auto taken = backEnd->TakeCapture();
        ASSERT_TRUE(taken.has_value()) << name;
        image = *taken;
        if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
            FileSystem::WriteFile(std::string(keep) + "/" + name + ".png",
                                  Png::Encode(image).Value());
    };
    // The colour a few pixels inside the left edge of an object, halfway up.
    const auto edgeOf = [&](const std::string& path) {
        // A fatal gtest assertion cannot be used in a lambda that returns a value, so a missing
        // object is recorded as a failure and an empty rectangle stands in for it, which samples
        // the pixel at (5, 0).
        auto object = runtime->Find(path);
        EXPECT_TRUE(object) << path;
        const Rect r = object ? Pixels(*object) : Rect{};
        return Pictures::At(image, static_cast<int>(r.x + 5), static_cast<int>(r.y + r.height / 2));
    };
    // Counts the pixels in the object's rectangle that differ from `background`, which must be the
    // colour directly behind the object. A missing object gives 0 and so also fails the minimum
    // its caller asks for.
    const auto inkIn = [&](const std::string& path, Rgb background) {
        auto object = runtime->Find(path);
        EXPECT_TRUE(object) << path;
        return object ? Pictures::Inside(image, Pixels(*object), background).differing : 0;
    };
    const Rgb panel{0x1B, 0x1F, 0x24}, button{0x2A, 0x2F, 0x35}, go{0x2E, 0x7D, 0x32};
    UITrainingMenu& training = *start.GetMenu("Training")->GetComponent<UITrainingMenu>();

    shot("training-map", [&] { start.ShowMenuImmediate("Training"); });
    EXPECT_TRUE(Near(edgeOf("UIStart/Training/Panel/ButtonStart"), go));
    EXPECT_TRUE(Near(edgeOf("UIStart/Training/Panel/ButtonBack"), button));
    // The tabs are only required to stand out from the panel behind them; no exact colour is
    // demanded.
    for (const char* tab : {"TabMap", "TabConds", "TabRider", "TabCompanions", "TabWorkout"})
        EXPECT_FALSE(Near(edgeOf(std::string("UIStart/Training/Panel/TabButtons/") + tab), panel))
            << tab;
    EXPECT_GT(inkIn("UIStart/Training/Panel/Title", panel), 200) << "the title";
    EXPECT_GT(inkIn("UIStart/Training/Panel/RiderSelected/FullName", panel), 100)
        << "the ridden rider's name";
    EXPECT_GT(inkIn("UIStart/Training/Panel/Tabs/Map/ElevationGraph", panel), 1000)
        << "the route's profile";

    // Only the inner tab changes here; the Training menu is still showing from the first picture.
    shot("training-conditions", [&] { training.tabs->ShowMenuImmediate("Conds"); });
    for (const char* control :
         {"WeatherDropdown", "WindDirDropdown", "DisciplineDropdown", "InputFieldWindSpeed"})
        EXPECT_TRUE(Near(edgeOf(std::string("UIStart/Training/Panel/Tabs/Conds/") + control),
                         Rgb{0x10, 0x16, 0x1C}))
            << control;
    // The label lies on the dropdown's own dark fill, so its ink is counted against that colour
    // and not the panel's. Against the panel colour the fill itself could count as ink.
    EXPECT_GT(
        inkIn("UIStart/Training/Panel/Tabs/Conds/DisciplineDropdown/Label", Rgb{0x10, 0x16, 0x1C}),
        50)
        << "\"Road\" shown";

    shot("training-workouts", [&] { training.tabs->ShowMenuImmediate("Workout"); });
    const std::string rows = "UIStart/Training/Panel/Tabs/Workout/Panel/Workouts/Content";
    auto content = runtime->Find(rows);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->transform.Children().size(), 2u) << "the workout and No Workout";
    for (Transform* row : content->transform.Children()) {
        const Rect r = Pixels(*row->gameObject);
        EXPECT_GT(Pictures::Inside(image, r, panel).differing, 500) << "a row is drawn";
    }

    shot("workouts", [&] { start.ShowMenuImmediate("Workouts"); });
    EXPECT_TRUE(Near(edgeOf("UIStart/Workouts/Panel/ButtonNew"), button));
    EXPECT_GT(inkIn("UIStart/Workouts/Panel/Title", panel), 200);

    UIWorkoutMenu& editor = *start.GetMenu("Workout")->GetComponent<UIWorkoutMenu>();
    // The workout is handed to the editor before a block is chosen. Block indices start at zero,
    // so 1 selects the 600 second block, which leaves the first and third bars dimmed.
    shot("workout-editor", [&] {
        editor.ShowWorkout(workout, "");
        editor.tabs->ShowMenuImmediate("Blocks");
        editor.SetCurrentBlock(1);
    });
    // The three bars stand on the graph's bottom edge, the middle one twice as wide and the
    // tallest; the unselected ones are dimmed.
    const std::string graph = "UIStart/Workout/Panel/Tabs/Blocks/Workout";
    auto graphObject = runtime->Find(graph);
    ASSERT_TRUE(graphObject);
    std::vector<Rect> bars;
    for (Transform* bar : graphObject->transform.Children()) {
        // Inactive children of the graph are skipped, so the count below covers only the bars on
        // show.
        if (bar->gameObject->ActiveSelf())
            bars.push_back(Pixels(*bar->gameObject));
    }
    ASSERT_EQ(bars.size(), 3u);
    const Rect g = Pixels(*graphObject);
    // The first bar starts at the graph's left edge and the last ends at its right edge. On a
    // graph 400 pixels wide the bars would be 100, 200 and 100 wide; the 1.5 pixel tolerance
    // absorbs rounding.
    EXPECT_NEAR(bars[0].x, g.x, 1.5f);
    EXPECT_NEAR(bars[1].width, 2 * bars[0].width, 1.5f);
    EXPECT_NEAR(bars[2].x + bars[2].width, g.x + g.width, 1.5f);
    for (const Rect& bar : bars)
        EXPECT_NEAR(bar.y, g.y, 1.5f);
    // Zone 5 against zone 2 must give a bar more than twice as tall.
    EXPECT_GT(bars[1].height, 2 * bars[0].height);
    // Rectangles are measured from the bottom up, so y + 3 is three pixels above the foot of the
    // bar, which keeps the sample low enough to hit a short bar as well as a tall one.
    const Rgb middle = Pictures::At(image, static_cast<int>(bars[1].x + bars[1].width / 2),
                                    static_cast<int>(bars[1].y + 3));
    const Rgb first = Pictures::At(image, static_cast<int>(bars[0].x + bars[0].width / 2),
                                   static_cast<int>(bars[0].y + 3));
    EXPECT_FALSE(Near(middle, first, 20)) << "the effort colours differ and the first is dimmed";
    EXPECT_GT(inkIn("UIStart/Workout/Panel/Tabs/Blocks/Properties/Example", panel), 200);
    // The back end was started on this runtime, so it is released while the runtime still exists.
    backEnd.reset();
    runtime.reset();
}

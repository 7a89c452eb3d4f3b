/*
 * Drives small UI widgets and a few helper components inside a real Runtime and checks what they
 * leave on screen, in the log or in the saved player data. A test builds its objects through the
 * Widgets fixture, adds the component, advances frames with Step or RunFrames, and reads public
 * fields back. Several widgets are handed nothing but their parent object, so the named children
 * are created before the first frame runs. Frames stand for time at 60 a second: 150 frames are
 * 2.5 s.
 */
#include <gtest/gtest.h>

#include "Scripts/Core/FPSManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/UI/Rating.h"
#include "Scripts/UI/RendererToggleUtility.h"
#include "Scripts/UI/TextDialogue.h"
#include "Scripts/UI/UIBoxRatingMenu.h"
#include "Scripts/UI/UIHoldSensitiveButton.h"
#include "Scripts/UI/UISignalBar.h"
#include "Scripts/UI/UITipManager.h"
#include "Scripts/UI/YoutubeController.h"
#include "engine/Engine.h"
#include "engine/Render/Renderer.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

struct Widgets : ::testing::Test {
    Runtime runtime;

    // The local handle ends with this function, yet the returned reference stays usable because
    // the runtime keeps the object. It is good until that object is destroyed.
    GameObject& Ui(const std::string& name, Transform* parent = nullptr) {
        auto object = runtime.CreateObject(name, parent);
        RectTransform::Ensure(*object);
        return *object;
    }
    // No test passes these images to the widget, so their parent and exact names are what tie them
    // to it. The result keeps the order of the names.
    std::vector<Image*> Children(GameObject& parent, const std::vector<std::string>& names) {
        std::vector<Image*> images;
        for (const auto& n : names)
            images.push_back(Ui(n, &parent.transform).AddComponent<Image>().Get());
        return images;
    }
    static int Lit(const std::vector<Image*>& images) {
        int lit = 0;
        for (Image* image : images)
            lit += image->Enabled() ? 1 : 0;
        return lit;
    }
};

TEST_F(Widgets, SignalBarsLightByQuarters) {
    GameObject& meter = Ui("Signal");
    auto bars = Children(meter, {"Bar1", "Bar2", "Bar3", "Bar4"});
    auto signal = meter.AddComponent<UISignalBar>();
    // A quarter's lower edge already belongs to the next bar: 0.25 lights two, while 0.1 lights
    // one. Zero lights none, and the full value 1 stays at four instead of asking for a fifth.
    const std::pair<float, int> cases[] = {{0, 0},    {0.1f, 1}, {0.25f, 2},
                                           {0.6f, 3}, {0.8f, 4}, {1, 4}};
    for (auto [delta, lit] : cases) {
        SCOPED_TRACE(delta);
        signal->delta = delta;
        runtime.Step();
        EXPECT_EQ(Lit(bars), lit);
    }
}

TEST_F(Widgets, StarsShowAboveEachWholeStep) {
    GameObject& row = Ui("Rating");
    auto stars = Children(row, {"Star 1", "Star 2", "Star 3", "Star 4", "Star 5"});
    auto rating = row.AddComponent<Rating>();
    // Star n is lit when the value is above n - 1. So 2.5 lights the third star, and 3 does not
    // yet light the fourth.
    const std::pair<float, int> cases[] = {{0, 0}, {2.5f, 3}, {3, 3}, {5, 5}};
    for (auto [value, shown] : cases) {
        SCOPED_TRACE(value);
        rating->rating = value;
        runtime.Step();
        EXPECT_EQ(Lit(stars), shown);
    }
}

TEST_F(Widgets, BoxRatingFillsInHalfSteps) {
    // The width is not a plain share of the box: half of 208.2 would be 104.1, but 103.60 is
    // expected, and a full rating gives 214.22, wider than the box itself.
    EXPECT_NEAR(UIBoxRatingMenu::BarWidth(0.5f, 208.2f), 103.60f, 0.01f);
    EXPECT_NEAR(UIBoxRatingMenu::BarWidth(1.0f, 208.2f), 214.22f, 0.01f);
    GameObject& box = Ui("Boxes");
    box.GetComponent<RectTransform>()->sizeDelta = {208.2f, 30};
    GameObject& mask = Ui("Mask", &box.transform);
    GameObject& bar = Ui("Bar", &mask.transform);
    auto menu = box.AddComponent<UIBoxRatingMenu>();
    menu->rating = 0.5f;
    runtime.RunFrames(2);
    EXPECT_NEAR(bar.GetComponent<RectTransform>()->Width(), 103.60f, 0.01f);
}

TEST_F(Widgets, TypewriterRevealsOverItsSpeed) {
    GameObject& label = Ui("Line");
    auto text = label.AddComponent<Text>();
    text->text = "twenty characters ok";
    ASSERT_EQ(text->text.size(), 20u);
    auto dialogue = label.AddComponent<TextDialogue>();
    runtime.Step();
    // Initiate empties the label at once, before another frame runs, so the full line has to be in
    // the Text component by then.
    dialogue->Initiate();
    EXPECT_EQ(text->text, "");
    runtime.RunFrames(150);  // 2.5 s
    EXPECT_EQ(text->text, "twenty cha");
    // Half of the 20 characters took 2.5 s, so the whole line needs 5 s. With these frames 350
    // have run, about 5.8 s, and the text must stop at its end.
    runtime.RunFrames(200);
    EXPECT_EQ(text->text, "twenty characters ok");
    label.SendMessage("OnShowMenu");
    EXPECT_EQ(text->text, "") << "shown again, it starts over";
}

TEST_F(Widgets, HoldToConfirm) {
    GameObject& object = Ui("Hold");
    auto hold = object.AddComponent<UIHoldSensitiveButton>();
    int completed = 0, released = 0;
    hold->onHoldComplete = [&] { ++completed; };
    hold->onRelease = [&] { ++released; };
    runtime.Step();
    PointerEventData data;
    hold->OnPointerDown(data);
    // 120 frames are 2 s, too short to complete; the 200 frames of the second press, about 3.3 s,
    // are enough. The release callback fires in both cases.
    runtime.RunFrames(120);
    hold->OnPointerUp(data);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(released, 1);
    hold->OnPointerDown(data);
    runtime.RunFrames(200);
    EXPECT_EQ(completed, 1) << "once";
    hold->OnPointerUp(data);
    EXPECT_EQ(released, 2);
}

TEST_F(Widgets, FrameRateMeter) {
    // A frame time of zero has no rate to compute, so a fixed 30 is returned instead of dividing;
    // 0.02 s gives 1 / 0.02 = 50.
    EXPECT_FLOAT_EQ(FPSManager::RateOf(0.0f), 30.0f);
    EXPECT_FLOAT_EQ(FPSManager::RateOf(0.02f), 50.0f);
    auto meter = runtime.CreateObject("FPS")->AddComponent<FPSManager>();
    auto second = runtime.CreateObject("FPS 2")->AddComponent<FPSManager>();
    // 185 frames last just over 3 s.
    runtime.RunFrames(185);
    EXPECT_EQ(FPSManager::Instance(), meter.Get());
    EXPECT_FALSE(second) << "a second meter destroys itself";
    EXPECT_NEAR(meter->fps, 60.0f, 0.01f);
    EXPECT_NEAR(meter->fps3s, 60.0f, 0.01f);
}

TEST_F(Widgets, RenderersToggleButTheHiddenOnesStayOff) {
    auto root = runtime.CreateObject("Bike");
    auto body = root->AddComponent<Renderer>();
    auto wheel = runtime.CreateObject("Wheel", &root->transform)->AddComponent<Renderer>();
    auto ghost = runtime.CreateObject("Ghost", &root->transform);
    ghost->tag = RendererToggleUtility::KeepHiddenTag;
    auto hidden = ghost->AddComponent<Renderer>();
    // The tagged renderer starts switched off. Turning the whole tree on again must leave it that
    // way, while the untagged root and child come back.
    hidden->SetEnabled(false);
    RendererToggleUtility::ToggleAllRenderers(root.Get(), false);
    EXPECT_FALSE(body->Enabled());
    EXPECT_FALSE(wheel->Enabled());
    RendererToggleUtility::ToggleAllRenderers(root.Get(), true);
    EXPECT_TRUE(body->Enabled());
    EXPECT_TRUE(wheel->Enabled());
    EXPECT_FALSE(hidden->Enabled());
    // A null root has to be accepted; the test passes here if the call simply returns.
    RendererToggleUtility::ToggleAllRenderers(nullptr, true);
}

TEST_F(Widgets, ChildNamesForDebugging) {
    auto parent = runtime.CreateObject("Panel");
    runtime.CreateObject("Title", &parent->transform);
    // An inactive child must still be listed and still be found by both lookups; only its two
    // active flags read False.
    runtime.CreateObject("Body", &parent->transform)->SetActive(false);
    EXPECT_EQ(Vendor::GetChildNamesCommaSeparated(*parent),
              "Title (active in hierarchy: True, active self: True), can find: True, can find "
              "homemade: True\nBody (active in hierarchy: False, active self: False), can find: "
              "True, can find homemade: True");
    std::string lines;
    Vendor::AppendChildNames(*parent, lines);
    // The appended form ends with a newline, unlike the joined string above, which has one only
    // between its entries.
    EXPECT_EQ(lines.back(), '\n');
}

TEST_F(Widgets, EachTipShowsOncePerPlayer) {
    TempDir data;
    // Set before the store is created, so that what it reads and writes stays in the temporary
    // folder.
    FileSystem::SetDataFolder(data.Path());
    auto store = runtime.CreateObject("Game")->AddComponent<Vendor>();
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->myPlayerData->id = 77;
    GameObject& menu = Ui("Menu");
    auto tips = menu.AddComponent<UITipManager>();
    tips->tipPropertyName = "rosterTip";
    std::vector<CanvasGroup*> groups;
    for (const char* name : {"Tip0", "Tip1", "Tip2"}) {
        auto group = Ui(name, &menu.transform).AddComponent<CanvasGroup>();
        groups.push_back(group.Get());
        tips->tipCgs.push_back(group);
    }
    // A tip counts as shown only if it is both visible and interactable, so a group that is merely
    // transparent or merely blocked is left out.
    const auto shown = [&] {
        std::vector<int> on;
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i]->alpha > 0.0f && groups[i]->interactable)
                on.push_back(static_cast<int>(i));
        return on;
    };
    runtime.Step();

    menu.SendMessage("OnShowMenu");
    EXPECT_EQ(shown(), std::vector<int>{0});
    EXPECT_TRUE(store->myPlayerData->props.contains("rosterTip0"));
    menu.SendMessage("OnShowMenu");
    EXPECT_EQ(shown(), std::vector<int>{}) << "tip 0 was seen";
    tips->CheckTips(1);
    EXPECT_EQ(shown(), std::vector<int>{1});
    tips->CheckTips(1);
    EXPECT_EQ(shown(), std::vector<int>{1}) << "the shown tip stays while it is current";
    // The three tips have indices 0 to 2, so 3 is one past the end: the current tip is hidden and
    // nothing replaces it.
    tips->CheckTips(3);
    EXPECT_EQ(shown(), std::vector<int>{}) << "past the last tip";

    // What was seen is in the saved profile, so a new session does not show it again.
    store->FlushDataFiles();
    // Reading the player back from disk replaces trust in the object in memory; the flush has to
    // come first so that the file holds the latest tips.
    store->LoadDataFile("USERDATA", "player");
    ASSERT_TRUE(store->myPlayerData);
    EXPECT_TRUE(store->myPlayerData->props.contains("rosterTip1"));
    FileSystem::SetDataFolder(std::nullopt);
}

// A debug tool: nothing happens unless the process was started with debug tools allowed.
TEST_F(Widgets, FilmingKeysActOnlyWhereDebugToolsAreAllowed) {
    // The variable is set before the tool is created and stepped, so each pass meets its own
    // setting from the tool's first frame.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        if (allowed)
            setenv("TAVRIN_DEBUG_TOOLS", "1", 1);
        else
            unsetenv("TAVRIN_DEBUG_TOOLS");
        // The quality settings belong to the runtime, which outlives a pass, so the bias gets a
        // known starting value.
        runtime.Quality().lodBias = 1.0f;
        auto streaming = runtime.CreateObject("Terrain Streaming")
                             ->AddComponent<Kelm::Terrain::TerrainStreaming>();
        auto label = runtime.CreateObject("CameraLabel");
        auto tool = runtime.CreateObject("Filming")->AddComponent<YoutubeController>();
        tool->cameraLabel = label;
        tool->terrainRegularOverride = 5000.0f;
        // Capturing starts before the step, because the message is expected while that frame runs.
        LogCapture log;
        runtime.Step();
        EXPECT_EQ(log.Count(LogLevel::Info, "YOUTUBE CONTROLLER IS ENABLED!"), allowed ? 1 : 0);
        EXPECT_EQ(label->ActiveSelf(), !allowed);
        EXPECT_EQ(runtime.Quality().lodBias, allowed ? 3.0f : 1.0f);
        EXPECT_EQ(streaming->regularLoadingRange, allowed ? 5000.0f : 1024.0f);
        EXPECT_EQ(streaming->imposterLoadingRange, allowed ? 9999999.0f : 2048.0f);
        // Both objects go before the next pass, which creates its own pair and must not find
        // these.
        runtime.DestroyImmediate(*tool->gameObject);
        runtime.DestroyImmediate(*streaming->gameObject);
    }
    // The environment is shared by the whole process, so the variable is cleared for the tests
    // that follow.
    unsetenv("TAVRIN_DEBUG_TOOLS");
}

}  // namespace

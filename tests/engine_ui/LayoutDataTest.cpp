/*
 * Loads a whole screen from a JSON layout and uses it as a player would, checking that fields
 * reach the widgets and that the widgets work together. Unlike the other UI tests it builds no
 * canvas in code: the harness creates everything from the file, and tests find widgets by path. A
 * small screen component in the layout records the message its button sends. The last test feeds
 * in broken layouts and expects errors that say where the fault is.
 */
#include "UIFixture.h"

#include <fstream>
#include "support/TestPaths.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

// The screen code of the fixture layout: answers the messages its buttons send.
class LayoutFixtureScreen : public Component {
    TAVRIN_COMPONENT(LayoutFixtureScreen, Component)
public:
    static void Reflect(TypeBuilder<LayoutFixtureScreen>& t) {
        // Matches the message named in the layout, so renaming it here alone would break the OK
        // button.
        t.Message("ShowMenuTap", &LayoutFixtureScreen::ShowMenuTap);
    }
    void ShowMenuTap(const std::string& menu) { shown.push_back(menu); }
    std::vector<std::string> shown;
};

std::string Fixture(const std::string& name) {
    return TestFixturesDir().string() + "/engine_ui/" + name;
}

struct LayoutData : ::testing::Test {
    Runtime runtime;
    UITestHarness ui{runtime};
    void SetUp() override {
        ui.LoadLayoutFile(Fixture("Dialogs.json"));
        ui.Advance();  // starts, first layout pass
    }
};

TEST_F(LayoutData, FieldsFromTheLayoutReachTheWidgets) {
    Canvas& canvas = ui.Get<Canvas>("Canvas");
    // The canvas is designed 1920 wide and shown at 1280, a scale of two thirds; its rectangle
    // stays in design units.
    EXPECT_NEAR(canvas.ScaleFactor(), 1280.0f / 1920.0f, 1e-5f);
    ExpectRect(ui.Get<RectTransform>("Canvas").CanvasRect(), 0, 0, 1920, 1080, 1e-2f);
    EXPECT_EQ(ui.ShownTextOf("Canvas/Settings/Title"), "Settings now");
    EXPECT_EQ(ui.Get<Dropdown>("Canvas/Settings/Units").options[1].image, "flag_us");
    EXPECT_EQ(ui.TextOf("Canvas/Settings/Units"), "Metric");
    EXPECT_TRUE(ui.Get<Toggle>("Canvas/Settings/Sound").isOn);
    EXPECT_FLOAT_EQ(ui.Get<Slider>("Canvas/Settings/Volume").Value(), 80);
    EXPECT_FLOAT_EQ(ui.Get<Button>("Canvas/Settings/OK").colors.colorMultiplier, 1.5f);
    EXPECT_EQ(ui.Get<EventSystem>("EventSystem").dragThreshold, 8);
    EXPECT_EQ(EventSystem::Current(), &ui.Get<EventSystem>("EventSystem"));
    EXPECT_FLOAT_EQ(ui.Opacity("Canvas/Loading/Progress"), 0.0f);
    EXPECT_FALSE(ui.IsShown("Canvas/Loading"));
    // The rows were laid out and the content sized to them: 5 + 4 * 60 + 3 * 10 + 5.
    EXPECT_FLOAT_EQ(ui.Get<RectTransform>("Canvas/Settings/Riders/Content").Height(), 280);
    ExpectRect(ui.Get<RectTransform>("Canvas/Settings/Riders/Content/Row1").RectInParent(), -195,
               -135, 390, 60);
}

TEST_F(LayoutData, PlayingThroughTheScreen) {
    // Nothing in the code adds this component; it comes from the layout.
    auto& screen = ui.Get<LayoutFixtureScreen>("Canvas");
    ui.Type("Canvas/Settings/Name", "Tomas Ferrandi the Climber");
    // The field takes only the first 12 characters: "Tomas", a space and "Ferran".
    EXPECT_EQ(ui.TextOf("Canvas/Settings/Name/Text Area/Text"), "Tomas Ferran");
    // The placeholder gives way as soon as there is text.
    EXPECT_FALSE(ui.Get<Text>("Canvas/Settings/Name/Text Area/Placeholder").Enabled());
    ui.PickDropdown("Canvas/Settings/Units", "Imperial");
    EXPECT_EQ(ui.TextOf("Canvas/Settings/Units/Label"), "Imperial");
    // Toggle returns the new state; the sound starts on, so this turns it off and the checkmark
    // goes with it.
    EXPECT_FALSE(ui.Toggle("Canvas/Settings/Sound"));
    EXPECT_FALSE(ui.Get<Image>("Canvas/Settings/Sound/Checkmark").Enabled());
    ui.SetSlider("Canvas/Settings/Volume", 33.4f);
    // This slider holds whole numbers, so 33.4 becomes 33.
    EXPECT_FLOAT_EQ(ui.Get<Slider>("Canvas/Settings/Volume").Value(), 33);
    ui.DragScroll("Canvas/Settings/Riders", {0, 40});
    // 1 is the top of the list; any value below it means the drag scrolled the content.
    EXPECT_LT(ui.Get<ScrollRect>("Canvas/Settings/Riders").VerticalNormalizedPosition(), 1.0f);
    EXPECT_TRUE(ui.Tap("Canvas/Settings/OK"));
    EXPECT_EQ(screen.shown, std::vector<std::string>{"Main"});
}

TEST_F(LayoutData, ShownOverlayBlocksUntilItStopsBlocking) {
    auto& screen = ui.Get<LayoutFixtureScreen>("Canvas");
    CanvasGroup& loading = ui.Get<CanvasGroup>("Canvas/Loading");
    UIAnimation& animation = ui.Get<UIAnimation>("Canvas/Loading");
    loading.interactable = true;
    // Set by hand, because the clip is relied on only for the fade: the tap below is stopped by
    // this flag, not by the alpha.
    loading.blocksRaycasts = true;
    animation.Play("MenuTransition");
    ui.AdvanceSeconds(0.25f);
    EXPECT_NEAR(ui.Opacity("Canvas/Loading"), 1.0f, 1e-4f);
    EXPECT_TRUE(ui.IsShown("Canvas/Loading/Progress"));
    EXPECT_FALSE(ui.Tap("Canvas/Settings/OK"));
    EXPECT_TRUE(screen.shown.empty());
    // The overlay is still fully opaque here; the tap gets through because of the flag alone.
    loading.blocksRaycasts = false;
    EXPECT_TRUE(ui.Tap("Canvas/Settings/OK"));
    EXPECT_EQ(screen.shown.size(), 1u);
}

TEST_F(LayoutData, BadLayoutsFailWithTheirPlace) {
    // A slider's value has to be a number, and the error must name both the component and the
    // field.
    nlohmann::json bad = {
        {"objects",
         {{{"name", "Canvas"},
           {"components", {{{"type", "Slider"}, {"fields", {{"value", "loud"}}}}}}}}}};
    try {
        ui.LoadLayout("Bad", bad);
        FAIL() << "no error";
    } catch (const UITestError& e) {
        EXPECT_NE(std::string(e.what()).find("Slider.value"), std::string::npos) << e.what();
    }
    // The keys run backwards in time, from 1 to 0, so the clip has to be refused when it is
    // loaded.
    nlohmann::json badClip = {
        {"objects",
         {{{"name", "Menu"},
           {"components",
            {{{"type", "UIAnimation"},
              {"fields", {{"clips", {{{"name", "X"}, {"keys", {{1, 0}, {0, 1}}}}}}}}}}}}}}};
    EXPECT_THROW(ui.LoadLayout("BadClip", badClip), UITestError);
    // A file that is missing gives the same error type as bad content, so callers have one thing
    // to catch.
    EXPECT_THROW(ui.LoadLayoutFile(Fixture("Missing.json")), UITestError);
}

}  // namespace

// Makes the type known by name, which the layout needs in order to create it.
TAVRIN_REGISTER_COMPONENT(LayoutFixtureScreen);

/*
 * Drives one button inside a panel through the UI harness and the event system, and checks when a
 * press becomes a click. A tap is hit-tested at the button's centre, may be stopped by whatever
 * lies on top, and climbs from the label to the button, which then sends its bound message and
 * calls its listeners. The fixture's click counter is the shared evidence: it must rise only when
 * the click really went through. The last tests cover wiring mistakes and the harness's own
 * errors.
 */
#include "UIFixture.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

// Receives the messages buttons of a layout send.
class TapReceiver : public Component {
    TAVRIN_COMPONENT(TapReceiver, Component)
public:
    // The strings are what a button's onClickMessage is matched against, so they must stay equal
    // to those used in the tests. One handler takes no argument and the other takes a string,
    // which covers a binding with and without onClickArgument.
    static void Reflect(TypeBuilder<TapReceiver>& t) {
        t.Message("OnOkTap", &TapReceiver::OnOkTap)
            .Message("ShowMenuTap", &TapReceiver::ShowMenuTap);
    }
    void OnOkTap() { calls.push_back("OnOkTap"); }
    void ShowMenuTap(const std::string& menu) { calls.push_back("ShowMenuTap " + menu); }
    std::vector<std::string> calls;
};

struct Buttons : UIFixture {
    UITestHarness ui{runtime};
    GameObject* panel = nullptr;
    Button* ok = nullptr;
    int clicks = 0;

    void SetUp() override {
        // Both objects are centred on the 800 x 600 canvas: the panel covers pixels 200..600 by
        // 150..450 and the button 340..460 by 280..320. The points used in the tests depend on
        // these sizes.
        panel = &Make("Panel", nullptr, {400, 300});
        panel->AddComponent<Image>();
        GameObject& okObject = Make("OK", panel, {120, 40});
        okObject.AddComponent<Image>();
        ok = okObject.AddComponent<Button>().Get();
        GameObject& label = Make("Text", &okObject, {120, 40});
        label.AddComponent<Text>()->text = "OK";
        ok->onClick.AddListener([this] { ++clicks; });
    }
};

TEST_F(Buttons, TapClicksThroughHitTesting) {
    int presses = 0, releases = 0;
    ok->onPress.AddListener([&] { ++presses; });
    ok->onRelease.AddListener([&] { ++releases; });
    // The label is hit; the click goes up to the button.
    EXPECT_TRUE(ui.Tap("Canvas/Panel/OK"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(ui.TextOf("Canvas/Panel/OK"), "OK");
    // Tapping the panel beside the button does nothing to it.
    ui.TapAt({250, 200});
    // (250, 200) is inside the panel but left of and below the button, so the count stays at 1.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui.Click("Canvas/Panel/OK"));
    EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, NonInteractableGroupOrButtonIgnoresTapsButStillBlocks) {
    // The group sits on the panel, not the button, so this also shows that the setting reaches
    // children.
    Handle<CanvasGroup> group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_TRUE(ui.Tap("Canvas/Panel/OK"));  // reached, but not interactable
    // Tap answers whether the pointer reached the object, Click whether the button could be
    // clicked, hence true above and false here.
    EXPECT_FALSE(ui.Click("Canvas/Panel/OK"));
    EXPECT_FALSE(ui.IsInteractable("Canvas/Panel/OK"));
    EXPECT_EQ(ok->CurrentSelectionState(), Selectable::SelectionState::Disabled);
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    ok->interactable = false;
    ui.Tap("Canvas/Panel/OK");
    EXPECT_EQ(clicks, 0);
    ok->interactable = true;
    ui.Tap("Canvas/Panel/OK");
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, OverlayThatBlocksStopsTheTap) {
    GameObject& overlay = Make("Overlay", nullptr, {800, 600});
    overlay.AddComponent<Image>();
    Handle<CanvasGroup> group = overlay.AddComponent<CanvasGroup>();
    // The overlay is made after the panel under the same canvas, so it lies on top and takes the
    // hit at the button's centre.
    EXPECT_FALSE(ui.Tap("Canvas/Panel/OK"));
    EXPECT_EQ(clicks, 0);
    group->blocksRaycasts = false;
    EXPECT_TRUE(ui.Tap("Canvas/Panel/OK"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, ReleaseElsewhereOrDraggingCancelsTheClick) {
    EventSystem& events = ui.Events();
    Vector2 centre = ui.ScreenCentreOf("Canvas/Panel/OK");
    events.PointerDown(centre);
    EXPECT_EQ(ok->CurrentSelectionState(), Selectable::SelectionState::Pressed);
    // 150 pixels to the right is x 550: past the button's edge at 460, though still over the
    // panel.
    events.PointerUp(centre + Vector2(150, 0));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ok->CurrentSelectionState(), Selectable::SelectionState::Normal);

    // Inside a scroll view a drag goes to the scroll view and the press ends without a click.
    ScrollRect& scroll = *panel->AddComponent<ScrollRect>();
    // The button itself becomes the scrolled content, so a press on it has a scroll view above it
    // to hand the drag to.
    scroll.content = RectOf(*panel->transform.Find("OK")->gameObject).SelfAs<RectTransform>();
    int endDrags = 0;
    scroll.onEndDrag.AddListener([&](const PointerEventData&) { ++endDrags; });
    events.PointerDown(centre);
    events.PointerMove(centre + Vector2(0, 30));
    events.PointerUp(centre);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(endDrags, 1);
    // A small wobble below the drag threshold still clicks.
    events.PointerDown(centre);
    // Three pixels each way stay under the threshold that the 30 pixel move above went over, so
    // the press remains a click.
    events.PointerMove(centre + Vector2(3, 3));
    events.PointerUp(centre + Vector2(3, 3));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, HoverHighlightsAndTintFollowsTheState) {
    ok->colors.highlightedColor = Color(1, 0, 0, 1);
    // The multiplier scales all four channels, alpha included, with no clamping: red (1, 0, 0, 1)
    // becomes (2, 0, 0, 2), and the normal white becomes (2, 2, 2, 2).
    ok->colors.colorMultiplier = 2.0f;
    EventSystem& events = ui.Events();
    events.PointerMove(ui.ScreenCentreOf("Canvas/Panel/OK"));
    EXPECT_TRUE(ok->IsPointerInside());
    EXPECT_EQ(ok->TintColor(), Color(2, 0, 0, 2));
    events.PointerMove({5, 5});
    EXPECT_FALSE(ok->IsPointerInside());
    EXPECT_EQ(ok->TintColor(), Color(2, 2, 2, 2));
}

TEST_F(Buttons, BindingSendsTheNamedMessageWithItsArgument) {
    Handle<GameObject> screen = runtime.CreateObject("Screen");
    Handle<TapReceiver> receiver = screen->AddComponent<TapReceiver>();
    ok->onClickTarget = screen;
    ok->onClickMessage = "ShowMenuTap";
    ok->onClickArgument = "Settings";
    // The binding runs before the listeners.
    ok->onClick.RemoveAllListeners();
    // The listener writes into the receiver's own list, so the one vector records the order of
    // binding and listener.
    ok->onClick.AddListener([&] { receiver->calls.push_back("listener"); });
    ui.Tap("Canvas/Panel/OK");
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ShowMenuTap Settings", "listener"}));

    ok->onClickMessage = "OnOkTap";
    // OnOkTap takes no argument, so the one left from the previous binding is cleared.
    ok->onClickArgument.reset();
    ui.Click("Canvas/Panel/OK");
    // Entries 0 and 1 come from the first tap; the message precedes the listener again, so it is
    // entry 2.
    EXPECT_EQ(receiver->calls.at(2), "OnOkTap");
}

TEST_F(Buttons, MiswiredBindingsAreLogged) {
    LogCapture log;
    ok->onClickMessage = "OnOkTap";
    ui.Click("Canvas/Panel/OK");
    EXPECT_EQ(log.Count(LogLevel::Error, "has no target"), 1);
    // This target exists but has no component that answers the message, a different failure from
    // having no target.
    ok->onClickTarget = runtime.CreateObject("Nobody");
    ui.Click("Canvas/Panel/OK");
    // The capture has been running since the start of the test, so 2 covers both clicks.
    EXPECT_EQ(log.Count(LogLevel::Error, "OnOkTap"), 2);
    // The listeners still ran.
    EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, HarnessReportsMissingPathsClearly) {
    // A plain try block rather than EXPECT_THROW, because the text is checked too: it must name
    // the step that failed, its parent and the children that do exist.
    try {
        ui.Tap("Canvas/Panel/Cancel");
        FAIL() << "no error";
    } catch (const UITestError& e) {
        EXPECT_STREQ(e.what(),
                     "UI path 'Canvas/Panel/Cancel': no child 'Cancel' under 'Canvas/Panel' "
                     "(children: OK)");
    }
    EXPECT_THROW(ui.Find("Nowhere/OK"), UITestError);
    EXPECT_THROW(ui.Click("Canvas/Panel"), UITestError);  // no button there
    // Exists answers false for a path that Find would throw on.
    EXPECT_FALSE(ui.Exists("Canvas/Panel/OK/Missing"));
    EXPECT_TRUE(ui.Exists("Canvas/Panel/OK/Text"));
    EXPECT_EQ(ui.Children("Canvas"), (std::vector<std::string>{"Panel"}));
    // An inactive button is found but cannot be tapped.
    ui.Find("Canvas/Panel/OK").SetActive(false);
    EXPECT_FALSE(ui.Tap("Canvas/Panel/OK"));
    // Passing false leaves inactive children out, and OK was the only child.
    EXPECT_EQ(ui.Children("Canvas/Panel", false), std::vector<std::string>{});
    EXPECT_EQ(clicks, 0);
}

}  // namespace

// Stands outside the unnamed namespace but in the same source file, where the class is still
// visible.
TAVRIN_REGISTER_COMPONENT(TapReceiver);

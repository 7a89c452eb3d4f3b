/*
 * Drives toggles, sliders, dropdowns and input fields as a player would and checks their values,
 * their visuals and the events they send. Widget and Label build the objects under the fixture's
 * canvas; the harness then finds them by path, or the event system gets raw pointer positions and
 * keys. Listeners append to local vectors, so a test can check both how many events came and in
 * what order. Setters named WithoutNotify change state and visuals but must leave those vectors
 * alone.
 */
#include "UIFixture.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

struct Widgets : UIFixture {
    // The base fixture's runtime is built before this member and destroyed after it, so the
    // harness never outlives what it refers to.
    UITestHarness ui{runtime};

    template <typename T>
    T& Widget(const std::string& name, Vector2 position = {0, 0}, Vector2 size = {160, 30}) {
        // Make takes size before position, the reverse of this helper's own parameters.
        GameObject& object = Make(name, nullptr, size, position);
        object.AddComponent<Image>();
        return *object.AddComponent<T>();
    }
    Text& Label(GameObject& parent, const std::string& name) {
        GameObject& object = Make(name, &parent, {160, 30});
        Text& text = *object.AddComponent<Text>();
        // The label lies over its widget, so it must not take the pointer meant for the widget
        // below.
        text.raycastTarget = false;
        return text;
    }
};

TEST_F(Widgets, ToggleFlipsOnTapAndNotifiesOnlyWhenAsked) {
    Toggle& toggle = Widget<Toggle>("Sound");
    GameObject& check = Make("Checkmark", toggle.gameObject, {20, 20});
    toggle.graphic = check.AddComponent<Image>();
    // Gives a known starting state before the listener is attached, whatever the default is.
    toggle.SetIsOnWithoutNotify(false);
    std::vector<bool> events;
    toggle.onValueChanged.AddListener([&](bool on) { events.push_back(on); });

    // The harness returns the state after the tap, not whether the tap worked.
    EXPECT_TRUE(ui.Toggle("Canvas/Sound"));
    EXPECT_TRUE(check.GetComponent<Image>()->Enabled());
    EXPECT_FALSE(ui.Toggle("Canvas/Sound"));
    EXPECT_FALSE(check.GetComponent<Image>()->Enabled());
    EXPECT_EQ(events, (std::vector<bool>{true, false}));

    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle.isOn);
    toggle.SetIsOn(true);  // no change, no event
    // Still two events: neither the silent change nor the repeated value added one.
    EXPECT_EQ(events.size(), 2u);
    toggle.SetIsOn(false);
    EXPECT_EQ(events.back(), false);
    toggle.interactable = false;
    // The tap on a disabled toggle is ignored, so the returned state is the unchanged "off" and
    // the count below stays at three.
    EXPECT_FALSE(ui.Toggle("Canvas/Sound"));
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Widgets, ToggleGroupKeepsOneOn) {
    GameObject& groupObject = Make("Modes", nullptr, {600, 40});
    ToggleGroup& group = *groupObject.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {
        // The centres lie at -200, 0 and 200 and each toggle is 100 wide, so no tap can hit two.
        GameObject& object = Make("Mode" + std::to_string(i), &groupObject, {100, 40},
                                  {-200.0f + 200.0f * static_cast<float>(i), 0});
        object.AddComponent<Image>();
        Toggle& t = *object.AddComponent<Toggle>();
        t.SetGroup(&group);
        // The index is captured by value because the loop variable is gone when the listeners run.
        // An entry such as "2+" means toggle 2 went on.
        t.onValueChanged.AddListener(
            [&events, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(&t);
    }
    toggles[0]->SetIsOnWithoutNotify(true);
    ui.Tap("Canvas/Modes/Mode2");
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_TRUE(toggles[2]->isOn);
    // The toggle going off reports before the one going on.
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "2+"}));
    // The one that is on stays on ...
    ui.Tap("Canvas/Modes/Mode2");
    EXPECT_TRUE(toggles[2]->isOn);
    ASSERT_EQ(group.ActiveToggles().size(), 1u);
    // ... unless the group allows switching off.
    group.allowSwitchOff = true;
    ui.Tap("Canvas/Modes/Mode2");
    EXPECT_FALSE(group.AnyTogglesOn());
    // Switching one on without notify turns the others off silently.
    events.clear();
    toggles[1]->SetIsOn(true);
    toggles[0]->SetIsOnWithoutNotify(true);
    EXPECT_FALSE(toggles[1]->isOn);
    // Toggle 1 went off without a "1-": the silent switch also silences the others in the group.
    EXPECT_EQ(events, (std::vector<std::string>{"1+"}));
}

TEST_F(Widgets, SliderClampsRoundsAndFollowsThePointer) {
    Slider& slider = Widget<Slider>("Volume", {0, 0}, {200, 20});
    GameObject& fill = Make("Fill", slider.gameObject);
    // Anchored to the full track, the fill gets its width from the anchors that the slider moves.
    RectOf(fill).StretchToParent();
    slider.fillRect = RectOf(fill).SelfAs<RectTransform>();
    slider.minValue = 0;
    slider.maxValue = 10;
    std::vector<float> events;
    slider.onValueChanged.AddListener([&](float v) { events.push_back(v); });

    ui.SetSlider("Canvas/Volume", 2.5f);
    EXPECT_FLOAT_EQ(slider.Value(), 2.5f);
    // 2.5 of a range of 10 is a quarter, and a quarter of the 200 wide track is 50.
    EXPECT_FLOAT_EQ(RectOf(fill).anchorMax.x, 0.25f);
    EXPECT_NEAR(RectOf(fill).Width(), 50.0f, 1e-4f);
    slider.SetValue(99);
    EXPECT_FLOAT_EQ(slider.Value(), 10);
    slider.SetValueWithoutNotify(4);
    EXPECT_FLOAT_EQ(slider.Value(), 4);
    // 99 is reported as the clamped 10, and the silent 4 is absent.
    EXPECT_EQ(events, (std::vector<float>{2.5f, 10.0f}));
    slider.wholeNumbers = true;
    slider.SetValue(6.6f);
    EXPECT_FLOAT_EQ(slider.Value(), 7);

    // Pressing the track at three quarters moves one step (a twentieth of the range) towards
    // the pointer; a drag from there follows it.
    slider.wholeNumbers = false;
    slider.SetValueWithoutNotify(4);
    EventSystem& events2 = ui.Events();
    // The track spans x 300..500.
    events2.PointerDown({450, 300});
    EXPECT_FLOAT_EQ(slider.Value(), 4.5f);
    events2.PointerMove({452, 300});
    EXPECT_FLOAT_EQ(slider.Value(), 4.5f) << "a jitter below the drag threshold is no drag";
    events2.PointerMove({420, 300});
    // (420 - 300) / 200 = 0.6 of the range, so a drag sets the value under the pointer instead of
    // stepping.
    EXPECT_FLOAT_EQ(slider.Value(), 6.0f);
    events2.PointerUp({420, 300});
    slider.direction = Slider::Direction::RightToLeft;
    // The direction is a plain field, so the visuals must be refreshed by hand. At value 6 the
    // fill then covers the right 0.6 of the track, starting at 0.4.
    slider.UpdateVisuals();
    EXPECT_FLOAT_EQ(RectOf(fill).anchorMin.x, 0.4f);
}

// A press on the track steps towards the pointer and stops there; a press on the handle does
// not move the value until it is dragged.
TEST_F(Widgets, SliderClicksStepAndTheHandleDrags) {
    Slider& slider = Widget<Slider>("Power", {0, 0}, {200, 20});  // x 300..500
    GameObject& handle = Make("Handle", slider.gameObject, {10, 0});
    // Anchored to the full height of the track with a height offset of 0, the handle is 10 wide
    // and as tall as the slider.
    RectOf(handle).anchorMin = {0, 0};
    RectOf(handle).anchorMax = {0, 1};
    slider.handleRect = RectOf(handle).SelfAs<RectTransform>();
    EventSystem& events = ui.Events();
    // Press and release at one point, so no drag can begin.
    auto click = [&](float x) {
        events.PointerDown({x, 300});
        events.PointerUp({x, 300});
    };
    struct Case {
        float minValue, maxValue, stepSize;
        bool wholeNumbers;
        float start, clickX, expected;
    };
    // A step size of 0 means a twentieth of the range. At 0.44 the handle is centred at x 388 and
    // reaches to 393, so the press at 395 still lands on the track; its value of 0.475 is nearer
    // than a full step to 0.49.
    const Case cases[] = {
        {0, 1, 0, false, 0.44f, 490, 0.49f},   // far right: one twentieth, not a jump to 0.95
        {0, 1, 0, false, 0.44f, 310, 0.39f},   // and left
        {0, 1, 0, false, 0.44f, 395, 0.475f},  // near the pointer: stops at it
        {0, 39, 0, true, 10, 500, 12},         // whole numbers: 1.95 rounds to 2
        {0, 4, 0, true, 1, 500, 2},            // and never less than 1
        {0, 100, 25, false, 10, 500, 35},      // a step the screen names
    };
    for (const Case& c : cases) {
        slider.minValue = c.minValue;
        slider.maxValue = c.maxValue;
        slider.stepSize = c.stepSize;
        slider.wholeNumbers = c.wholeNumbers;
        // The start value must follow the range: set earlier, the 10 of the fourth case would be
        // clamped to the previous maximum of 1.
        slider.SetValue(c.start);
        click(c.clickX);
        EXPECT_NEAR(slider.Value(), c.expected, 1e-4f) << c.start << " clicked at " << c.clickX;
    }
    // The handle (value 0.5: centred at x 400) moves only with the pointer's drag.
    slider.minValue = 0;
    slider.maxValue = 1;
    slider.stepSize = 0;
    slider.wholeNumbers = false;
    slider.SetValue(0.5f);
    // The handle covers 395 to 405, so this press is on it. Jumping to the pointer would have
    // given 0.51.
    events.PointerDown({402, 300});
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
    events.PointerMove({405, 300});
    // (405 - 300) / 200 = 0.525: the handle goes to the pointer itself and does not keep the
    // offset of 2 at which it was grabbed. A move of 3 is enough to begin the drag.
    EXPECT_NEAR(slider.Value(), 0.525f, 1e-4f);
    events.PointerUp({405, 300});
}

TEST_F(Widgets, DropdownPicksAndRefreshesItsCaption) {
    Dropdown& dropdown = Widget<Dropdown>("Country");
    Text& caption = Label(*dropdown.gameObject, "Label");
    dropdown.captionText = caption.SelfAs<Text>();
    dropdown.AddOptions(std::vector<std::string>{"Belgium", "France", "Italy"});
    // Adding options to an empty dropdown shows the first one without a pick.
    EXPECT_EQ(caption.text, "Belgium");
    std::vector<int> events;
    dropdown.onValueChanged.AddListener([&](int v) { events.push_back(v); });

    ui.PickDropdown("Canvas/Country", "Italy");
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(ui.TextOf("Canvas/Country"), "Italy");
    EXPECT_FALSE(dropdown.IsExpanded());
    ui.PickDropdown("Canvas/Country", 2);  // the same: no event
    dropdown.SetValueWithoutNotify(1);
    EXPECT_EQ(caption.text, "France");
    dropdown.SetValue(-4);
    // An index below the range is clamped to 0, and since the value was 1 this counts as a change
    // and is reported.
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(events, (std::vector<int>{2, 0}));

    // Options changed by code show after RefreshShownValue.
    dropdown.options[0].text = "Belgique";
    EXPECT_EQ(caption.text, "Belgium");
    dropdown.RefreshShownValue();
    EXPECT_EQ(caption.text, "Belgique");
    // The harness throws for a choice that does not exist, be it an unknown label or index 3 with
    // three options.
    EXPECT_THROW(ui.PickDropdown("Canvas/Country", "Spain"), UITestError);
    EXPECT_THROW(ui.PickDropdown("Canvas/Country", 3), UITestError);
    dropdown.ClearOptions();
    dropdown.SetValue(1);
    // With no options left any index falls back to 0 and the caption is emptied.
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(caption.text, "");
}

TEST_F(Widgets, InputFieldTypesShowsAndEndsTheEdit) {
    InputField& field = Widget<InputField>("Name");
    Text& label = Label(*field.gameObject, "Text");
    Text& placeholder = Label(*field.gameObject, "Placeholder");
    placeholder.text = "Enter your name";
    field.textComponent = label.SelfAs<Text>();
    field.placeholder = placeholder.SelfAs<Graphic>();
    field.SetTextWithoutNotify("");
    std::vector<std::string> changes, ends;
    field.onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
    field.onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });
    EXPECT_TRUE(placeholder.Enabled());

    ui.Type("Canvas/Name", "Anouk");
    EXPECT_EQ(field.text, "Anouk");
    EXPECT_EQ(label.text, "Anouk");
    EXPECT_FALSE(placeholder.Enabled());
    // The typed text arrives as one change, not one per character, and Type then ends the edit
    // unless told otherwise.
    EXPECT_EQ(changes, (std::vector<std::string>{"Anouk"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"Anouk"}));
    EXPECT_FALSE(field.IsFocused());

    // Backspace, then Escape restores the text from before the edit.
    ui.Type("Canvas/Name", "!", false);
    ui.Events().KeyDown(UIKey::Backspace);
    ui.Events().KeyDown(UIKey::Backspace);
    EXPECT_EQ(field.text, "Anou");
    ui.Events().KeyDown(UIKey::Escape);
    EXPECT_EQ(field.text, "Anouk");
    // Cancelling with Escape still counts as ending the edit.
    EXPECT_EQ(ends.size(), 2u);

    // Code sets text with or without the event.
    changes.clear();
    field.SetTextWithoutNotify("Bram");
    field.SetText("Cleo");
    EXPECT_EQ(changes, (std::vector<std::string>{"Cleo"}));
    // Pressing elsewhere ends the edit too.
    ui.Type("Canvas/Name", "x", false);
    // The field covers x 320 to 480 and y 285 to 315, so this corner lies well outside it.
    ui.TapAt({5, 5});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ends.back(), "Cleox");
}

TEST_F(Widgets, PasswordIsMaskedAndLimitsCountCharacters) {
    InputField& field = Widget<InputField>("Password");
    Text& label = Label(*field.gameObject, "Text");
    label.richText = true;
    field.textComponent = label.SelfAs<Text>();
    field.contentType = InputField::ContentType::Password;
    field.characterLimit = 6;
    ui.Type("Canvas/Password", "s\u00e9cr\u00e9t<b>");
    // The limit counts characters, not bytes: these are 6 characters in 8 bytes of UTF-8, and the
    // tag after them no longer fits.
    EXPECT_EQ(field.text, "s\u00e9cr\u00e9t");
    EXPECT_EQ(label.ShownText(), "******");
    EXPECT_EQ(field.DisplayedText(), "******");
    // The setter redraws the label at once, without further typing.
    field.SetContentType(InputField::ContentType::Standard);
    EXPECT_EQ(label.ShownText(), "s\u00e9cr\u00e9t");
    // A layout's rich label still shows typed markup as typed.
    field.characterLimit = 0;
    // A limit of 0 means none: this text has 8 characters, more than the earlier 6 would let
    // through.
    field.SetText("<b>x</b>");
    EXPECT_EQ(label.ShownText(), "<b>x</b>");
}

TEST_F(Widgets, NumberFieldsRejectWhatIsNotANumber) {
    InputField& field = Widget<InputField>("Age");
    field.contentType = InputField::ContentType::IntegerNumber;
    ui.Type("Canvas/Age", "-4a2-b.5");
    // Letters, the point and the second minus are skipped one by one while the rest goes on: a
    // minus counts only at the start.
    EXPECT_EQ(field.text, "-425");
    field.SetText("12x3");
    EXPECT_EQ(field.text, "123");
    // Validate returns the part of the insertion that is accepted, here nothing, as the minus
    // would follow "12".
    EXPECT_EQ(field.Validate("12", "-"), "");

    field.contentType = InputField::ContentType::DecimalNumber;
    field.SetText("");
    ui.Type("Canvas/Age", "3.1.4e1");
    // The second point and the "e" are dropped, so no exponent can be entered.
    EXPECT_EQ(field.text, "3.141");
    // A read-only or non-interactable field cannot be focused.
    field.readOnly = true;
    EXPECT_THROW(ui.Type("Canvas/Age", "9"), UITestError);
    field.readOnly = false;
    field.interactable = false;
    EXPECT_THROW(ui.Type("Canvas/Age", "9"), UITestError);
    EXPECT_EQ(field.text, "3.141");
}

}  // namespace

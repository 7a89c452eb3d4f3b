/*
 * Sends keys and text to a form of four fields and two buttons and watches where the focus goes
 * and which button gets pressed. The harness passes keys to the focused field or, with none
 * focused, to the form on show; Tab moves the focus by position on screen, Return presses the
 * submit button and Escape the back button. The two counters record those presses, and the focused
 * object's name records the walk.
 */
#include "UIFixture.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

// A form of fields made out of their layout order: the hierarchy lists them bottom row
// first, so an order by hierarchy would be wrong.
struct Forms : UIFixture {
    UITestHarness ui{runtime};
    // The members below are built by initializers in the order they are declared. The form object
    // must come before the fields and buttons made under it, and the counters before the buttons
    // that hold references to them.
    GameObject& formObject = Make("Form", nullptr, {800, 600});
    Form& form = *formObject.AddComponent<Form>();
    int submitted = 0;
    int wentBack = 0;

    InputField& Field(const std::string& name, Vector2 position) {
        GameObject& object = Make(name, &formObject, {160, 30}, position);
        object.AddComponent<Image>();
        InputField& field = *object.AddComponent<InputField>();
        GameObject& label = Make("Text", &object, {160, 30});
        Text& text = *label.AddComponent<Text>();
        // The label covers the whole field and lies on top of it; with this off, a pointer hits
        // the field's own image instead.
        text.raycastTarget = false;
        field.textComponent = text.SelfAs<Text>();
        return field;
    }
    Button& MakeButton(const std::string& name, Vector2 position, int& presses) {
        GameObject& object = Make(name, &formObject, {120, 40}, position);
        object.AddComponent<Image>();
        Button& button = *object.AddComponent<Button>();
        // The listener keeps a reference to the counter, so the counter has to live as long as the
        // button. The fixture's members do.
        button.onClick.AddListener([&presses] { ++presses; });
        return button;
    }
    std::string FocusedName() const {
        GameObject* focused = ui.Focused();
        // An empty name stands for no focus, so a comparison fails with a readable message instead
        // of following a null pointer.
        return focused != nullptr ? focused->name : "";
    }

    InputField& password = Field("Password", {0, -50});
    InputField& last = Field("LastName", {100, 50});
    InputField& first = Field("FirstName", {-100, 50});
    InputField& email = Field("Email", {0, 150});
    Button& submit = MakeButton("Submit", {0, -200}, submitted);
    Button& back = MakeButton("Back", {-200, -200}, wentBack);

    // Runs after the member initializers, so both buttons exist by the time the form is given
    // handles to them.
    Forms() {
        form.submit = submit.SelfAs<Button>();
        form.back = back.SelfAs<Button>();
    }
};

TEST_F(Forms, TabWalksTheFieldsInLayoutOrderAndTypingGoesToTheFocusedOne) {
    // Top row first, then left to right: Email at y 150, FirstName and LastName at y 50 with x
    // -100 and 100, Password at y -50. The second Email checks the wrap.
    const std::vector<std::string> order{"Email", "FirstName", "LastName", "Password", "Email"};
    for (const std::string& expected : order) {
        ui.PressKey(UIKey::Tab);
        EXPECT_EQ(FocusedName(), expected);
    }
    ui.PressKey(UIKey::TabBackwards);
    EXPECT_EQ(FocusedName(), "Password") << "Shift+Tab wraps round backwards";

    // The last argument, false, leaves the field focused after typing, so the Tab that follows
    // moves on from Email.
    ui.Type("Canvas/Form/Email", "ada@example.org", false);
    ui.PressKey(UIKey::Tab);
    ui.TypeText("Ada");
    EXPECT_EQ(email.text, "ada@example.org");
    EXPECT_EQ(first.text, "Ada");
    EXPECT_FALSE(email.IsFocused());
    EXPECT_TRUE(first.IsFocused());
    // A field that cannot be used is passed over; so is one hidden.
    last.interactable = false;
    ui.PressKey(UIKey::Tab);
    // From FirstName the next field would be LastName, which is not interactable.
    EXPECT_EQ(FocusedName(), "Password");
    last.interactable = true;
    last.gameObject->SetActive(false);
    ui.PressKey(UIKey::TabBackwards);
    // Going back from Password also skips LastName, this time because it is inactive.
    EXPECT_EQ(FocusedName(), "FirstName");
}

TEST_F(Forms, ReturnSubmitsAndEscapeGoesBackWithOrWithoutAFocusedField) {
    ui.Type("Canvas/Form/Password", "secret1", false);
    ui.PressKey(UIKey::Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(password.text, "secret1") << "Return keeps the text";
    EXPECT_FALSE(password.IsFocused());
    ui.PressKey(UIKey::Return);  // nothing focused: the form on show
    EXPECT_EQ(submitted, 2);
    ui.Type("Canvas/Form/Email", "x", false);
    ui.PressKey(UIKey::Escape);
    EXPECT_EQ(wentBack, 1);
    // Escape pressed the back button only; the text typed in Email was not submitted.
    EXPECT_EQ(submitted, 2);
    // A submit that cannot be pressed is not; a hidden form takes no keys.
    submit.interactable = false;
    ui.PressKey(UIKey::Return);
    EXPECT_EQ(submitted, 2);
    // The form is hidden by alpha alone: its object stays active, yet it must take no keys.
    formObject.AddComponent<CanvasGroup>()->alpha = 0.0f;
    ui.PressKey(UIKey::Escape);
    ui.PressKey(UIKey::Tab);
    EXPECT_EQ(wentBack, 1);
    EXPECT_EQ(ui.Focused(), nullptr);
}

TEST_F(Forms, TheFocusedFieldShowsACaretAndAPasswordStaysMasked) {
    password.SetContentType(InputField::ContentType::Password);
    Text& label = *password.textComponent;
    ui.Type("Canvas/Form/Password", "abc", false);
    // One star for each of the three characters, then the caret, which is shown but is not part of
    // the text.
    EXPECT_EQ(label.text, "***" + std::string(InputField::Caret));
    ui.PressKey(UIKey::Tab);
    EXPECT_EQ(label.text, "***") << "no caret once the focus has moved on";
    // Email is empty, so its label holds nothing but the caret.
    EXPECT_EQ(email.textComponent->text, InputField::Caret);
    // The mask is only in the label; the field keeps what was typed.
    EXPECT_EQ(password.text, "abc");
}

}  // namespace

// The login and registration screens driven by the keyboard alone, as a desktop player does:
// Tab from field to field, Return to go on, Escape to go back.
#include "account/AccountFixture.h"

namespace {

// GoogleTest builds a new fixture object per test, so each test has its own Device. The GameRun is
// a local of the test body and is therefore destroyed before the Device it refers to.
class KeyboardFormsTest : public ::testing::Test {
protected:
    static std::string FocusedName(GameRun& run) {
        Engine::GameObject* focused = run.harness->Focused();
        return focused != nullptr ? focused->name : "(nothing)";
    }
    // The Steps object inside the Join screen is a GameUI of its own, and its current primary menu
    // is the registration step on view. Menu() keeps naming the outer screen.
    static std::string Step(GameRun& run) {
        return run.harness->Get<GameUI>("UIStart/Join/Panel/Steps").GetCurrentPrimaryMenu();
    }
    // A key, then time for the screen to change.
    static void Key(GameRun& run, Engine::UIKey key) {
        run.harness->PressKey(key);
        run.Settle(0.6f);
    }

    Device device;
};

// The account has to exist before the keyboard part begins, so it is registered first and the
// login form is then opened directly.
TEST_F(KeyboardFormsTest, TabTakesTheEmailThenThePasswordAndReturnLogsIn) {
    GameRun run{device};
    run.Register("keys@example.org", "secret1");
    run.StartUI().ShowMenuImmediate("LoginNew");
    run.Settle();
    // The path constants are relative to the UIStart root, while the harness looks objects up by
    // full path.
    const std::string email = std::string("UIStart/") + UIStart::EmailPath;
    const std::string password = std::string("UIStart/") + UIStart::PasswordPath;
    // The registration leaves its address in the field; this player types it afresh.
    run.Type(email, "");
    run.Type(password, "");

    // With no field chosen yet, the first Tab goes to the e-mail field. Tab is sent without the
    // wait in Key, since it moves the focus but changes no screen.
    run.harness->PressKey(Engine::UIKey::Tab);
    EXPECT_EQ(FocusedName(run), "Email");
    run.harness->TypeText("keys@example.org");
    run.harness->PressKey(Engine::UIKey::Tab);
    EXPECT_EQ(FocusedName(run), "Password");
    run.harness->TypeText("secret1");
    EXPECT_EQ(run.harness->Get<Engine::InputField>(email).text, "keys@example.org")
        << "the password did not go into the e-mail field";
    EXPECT_EQ(run.harness->Get<Engine::InputField>(password).text, "secret1");
    const std::string shown = run.harness->TextOf(password + "/Text Area/Text");
    // Seven asterisks for the seven characters of secret1, then the caret. The e-mail below is
    // shown plain and without a caret, because the focus has moved on.
    EXPECT_EQ(shown, std::string("*******") + Engine::InputField::Caret)
        << "masked, with the caret where typing goes";
    EXPECT_EQ(run.harness->TextOf(email + "/Text Area/Text"), "keys@example.org");

    // Return submits the form while the password field still has the focus.
    run.harness->PressKey(Engine::UIKey::Return);
    run.WaitForReply();
    EXPECT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
}

TEST_F(KeyboardFormsTest, EscapeLeavesTheLoginAndReturnWithEmptyFieldsAsksForThem) {
    GameRun run{device};
    run.StartUI().ShowMenuImmediate("LoginNew");
    run.Settle();
    // Return submits even though no field has focus, and the empty form is answered with a notice.
    Key(run, Engine::UIKey::Return);
    ASSERT_TRUE(run.NoticeShown());
    EXPECT_EQ(run.NoticeText(), "Please enter a username and password");
    // Return again answers the notice over the form, not the form below it.
    Key(run, Engine::UIKey::Return);
    EXPECT_FALSE(run.NoticeShown());
    EXPECT_EQ(run.Menu(), "LoginNew");
    run.harness->PressKey(Engine::UIKey::Tab);
    run.harness->TypeText("a@example.org");
    // Escape works while a field is being edited: it leaves the form despite the typed text, and
    // no hidden field may keep the focus.
    Key(run, Engine::UIKey::Escape);
    EXPECT_EQ(run.Menu(), "Start");
    EXPECT_EQ(run.harness->Focused(), nullptr);
}

// Walks forward from Email to Names to Gender with Return, then back with Escape, which goes one
// step at a time rather than leaving the registration.
TEST_F(KeyboardFormsTest, TheRegistrationStepsGoOnWithReturnAndBackWithEscape) {
    GameRun run{device};
    run.StartUI().ShowMenuImmediate("Join");
    run.Settle();
    ASSERT_EQ(Step(run), "Email");
    run.harness->PressKey(Engine::UIKey::Tab);
    run.harness->TypeText("steps@example.org");
    Key(run, Engine::UIKey::Return);
    ASSERT_EQ(Step(run), "Names");
    // After the change of step, Tab begins at the first field of the new step, not at the e-mail
    // field left behind.
    run.harness->PressKey(Engine::UIKey::Tab);
    EXPECT_EQ(FocusedName(run), "FirstName");
    run.harness->TypeText("Ada");
    run.harness->PressKey(Engine::UIKey::Tab);
    EXPECT_EQ(FocusedName(run), "LastName");
    run.harness->TypeText("Lind");
    const std::string s = "UIStart/Join/Panel/Steps/";
    // Read by full path, to show that the typed text reached the fields that the focus names
    // promised.
    EXPECT_EQ(run.harness->Get<Engine::InputField>(s + "Names/FirstName").text, "Ada");
    EXPECT_EQ(run.harness->Get<Engine::InputField>(s + "Names/LastName").text, "Lind");
    Key(run, Engine::UIKey::Return);
    EXPECT_EQ(Step(run), "Gender");
    Key(run, Engine::UIKey::Escape);
    EXPECT_EQ(Step(run), "Names");
    Key(run, Engine::UIKey::Escape);
    EXPECT_EQ(Step(run), "Email");
}

}  // namespace

// The Join screen's checks on the device, and its exchange with the real web service.
#include "Scripts/UI/Menus/UIJoinMenu.h"
#include "account/AccountFixture.h"

namespace {

// Paths are given from the layout's root, and each step's own name follows this prefix.
const std::string Steps = "UIStart/Join/Panel/Steps/";

// Boots the game against a local service and opens the Join screen for each test. Tests reach into
// the screen's `registration` answers and its `stepsUI` to set up a state or check one, and press
// real buttons for what lies between.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here also skips the test body, which would otherwise use a screen that
        // is not there.
        ASSERT_TRUE(game.booted);
        game.StartUI().ShowMenuImmediate("Join");
        game.Settle();
        join = game.runtime->FindObjectOfType<UIJoinMenu>().Get();
        ASSERT_NE(join, nullptr);
    }
    std::string Step() const { return join->stepsUI->GetCurrentPrimaryMenu(); }
    // Jumps straight to a step without answering those before it, so a test has to supply any
    // earlier answer it depends on.
    void GoTo(const std::string& step) {
        join->stepsUI->ShowMenuImmediate(step);
        game.Settle(0.2f);
    }

    // Declared before `game`, which keeps a reference to it: members are destroyed in reverse
    // order, so the game shuts down while its folder and service still exist.
    Device device;
    GameRun game{device};
    // Borrowed from the game's runtime and not to be deleted here.
    UIJoinMenu* join = nullptr;
};

// Runs each case on one booted game: jump to the step, fill its fields, submit, then expect either
// a notice and the same step, or no notice, another step and the stored answer.
TEST_F(RegistrationTest, EachStepChecksItsAnswerBeforeMovingOn) {
    struct Case {
        std::string step;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string notice;  // empty: accepted
        std::string key;
        std::string stored;
    };
    const std::string longName(65, 'a');
    // This makes 255 characters, 250 of them before the @.
    const std::string longEmail = std::string(250, 'a') + "@b.io";
    // Most values sit next to a limit. Weight takes 200 but not 200.5, and height takes 99.5 and
    // 280 but not 99 or 280.5. Dates are checked against the calendar: 31 April and 29 February
    // 2001 are refused, while 29 February 2000 passes and is stored with padded digits.
    const std::vector<Case> cases = {
        {"Email", {{"Email/Email", ""}}, "Please enter a valid email", "", ""},
        {"Email", {{"Email/Email", "Ada <ada@example.org>"}}, "Please enter a valid email", "", ""},
        {"Email", {{"Email/Email", "ada@example.org."}}, "Please enter a valid email", "", ""},
        {"Email", {{"Email/Email", "ada@@example.org"}}, "Please enter a valid email", "", ""},
        {"Email", {{"Email/Email", longEmail}}, "Please enter a valid email", "", ""},
        {"Email", {{"Email/Email", "ada@localhost"}}, "", "email", "ada@localhost"},
        {"Names",
         {{"Names/FirstName", "Ada"}, {"Names/LastName", ""}},
         "Please enter a valid first and last name",
         "",
         ""},
        {"Names",
         {{"Names/FirstName", longName}, {"Names/LastName", "Lind"}},
         "Please enter a valid first and last name",
         "",
         ""},
        {"Names", {{"Names/FirstName", "Ada"}, {"Names/LastName", "Lind"}}, "", "lastName", "Lind"},
        {"DateOfBirth",
         {{"DateOfBirth/InputFieldDay", "31"},
          {"DateOfBirth/InputFieldMonth", "4"},
          {"DateOfBirth/InputFieldYear", "2001"}},
         "Please enter a valid date of birth",
         "",
         ""},
        {"DateOfBirth",
         {{"DateOfBirth/InputFieldDay", "29"},
          {"DateOfBirth/InputFieldMonth", "2"},
          {"DateOfBirth/InputFieldYear", "2001"}},
         "Please enter a valid date of birth",
         "",
         ""},
        {"DateOfBirth",
         {{"DateOfBirth/InputFieldDay", "1"},
          {"DateOfBirth/InputFieldMonth", "13"},
          {"DateOfBirth/InputFieldYear", "2001"}},
         "Please enter a valid date of birth",
         "",
         ""},
        {"DateOfBirth",
         {{"DateOfBirth/InputFieldDay", "29"},
          {"DateOfBirth/InputFieldMonth", "2"},
          {"DateOfBirth/InputFieldYear", "2000"}},
         "",
         "dob",
         "2000/02/29"},
        {"Weight",
         {{"Weight/Weight", "200.5"}},
         "Please enter a valid weight in kilograms",
         "",
         ""},
        {"Weight", {{"Weight/Weight", "0"}}, "Please enter a valid weight in kilograms", "", ""},
        {"Weight", {{"Weight/Weight", ""}}, "Please enter a valid weight in kilograms", "", ""},
        {"Weight", {{"Weight/Weight", "200"}}, "", "weight", "200"},
        {"Height", {{"Height/Height", "99"}}, "Please enter a valid height in cm", "", ""},
        {"Height", {{"Height/Height", "280.5"}}, "Please enter a valid height in cm", "", ""},
        {"Height", {{"Height/Height", "99.5"}}, "", "height", "99.5"},
        {"Height", {{"Height/Height", "280"}}, "", "height", "280"},
        {"Password", {{"Password/Password", ""}}, "Please enter a valid password", "", ""},
        {"Password", {{"Password/Password", "abc"}}, "Please enter a longer password", "", ""},
        {"Password",
         {{"Password/Password", std::string(129, 'p')}},
         "Please enter a shorter password",
         "",
         ""},
    };
    for (const Case& c : cases) {
        // Names the step and first value in a failure message, cut to 30 characters because some
        // inputs are hundreds long.
        SCOPED_TRACE(c.step + " " +
                     (c.fields.empty() ? "" : c.fields.front().second.substr(0, 30)));
        GoTo(c.step);
        // A refused case leaves its notice open, which would make the next accepted case look
        // refused.
        game.CloseNotice();
        // Drops what an earlier case stored, such as the height 99.5 before 280 is tried, so the
        // comparison below cannot pass on an old answer.
        join->registration.erase(c.key);
        for (const auto& [path, value] : c.fields) {
            auto& input = game.harness->Get<Engine::InputField>(Steps + path);
            // Without the layout's own limit, so the screen's check is what refuses.
            input.characterLimit = 0;
            input.SetTextWithoutNotify(value);
        }
        game.Press(Steps + c.step + "/ButtonSubmit");
        if (c.notice.empty()) {
            EXPECT_FALSE(game.NoticeShown()) << game.NoticeText();
            EXPECT_NE(Step(), c.step);
            // For a missing key, operator[] adds an empty string, so an answer that was not stored
            // shows up as a mismatch.
            EXPECT_EQ(join->registration[c.key], c.stored);
        } else {
            EXPECT_EQ(game.NoticeText(), c.notice);
            EXPECT_EQ(Step(), c.step);
        }
    }
}

TEST_F(RegistrationTest, TheThirdGenderAndTheSkipsSendTheirFixedAnswers) {
    GoTo("Gender");
    // Dropdown values count from 0, so 2 picks the third entry.
    game.harness->Get<Engine::Dropdown>(Steps + "Gender/Dropdown").SetValue(2);
    game.Press(Steps + "Gender/ButtonSubmit");
    EXPECT_EQ(join->registration["gender"], "Male");
    EXPECT_EQ(Step(), "Country");
    // Each skip leads on to the next step, in the order country, date of birth, weight, height,
    // and the last one ends at "Power".
    game.Press(Steps + "Country/ButtonSkip");
    game.Press(Steps + "DateOfBirth/ButtonSkip");
    game.Press(Steps + "Weight/ButtonSkip");
    game.Press(Steps + "Height/ButtonSkip");
    EXPECT_EQ(join->registration["country"], "United Kingdom");
    EXPECT_EQ(join->registration["dob"], "2000/01/01");
    EXPECT_EQ(join->registration["weight"], "70");
    EXPECT_EQ(join->registration["height"], "180");
    EXPECT_EQ(Step(), "Power");
    // Back walks the steps in reverse, and from the first to "Start".
    game.Press(Steps + "Power/ButtonBack");
    EXPECT_EQ(Step(), "Height");
    // The first step has none before it, so Back leaves the Join screen altogether; that is why
    // the outer menu is checked here and not the step.
    GoTo("Email");
    game.Press(Steps + "Email/ButtonBack");
    EXPECT_EQ(game.Menu(), "Start");
}

// The hour's figures belong together: 3.4 w/kg times the 70 kg given is 238 watts. Submitting
// stores the hour's value per kilogram under "ftp", not the watts.
TEST_F(RegistrationTest, ThePowerPreviewUsesTheWeightGiven) {
    join->registration["weight"] = "70";
    // Set without a change event and before the step is shown, so the preview has to pick up the
    // slider's position without being notified.
    game.harness->Get<Engine::Slider>(Steps + "Power/Slider").SetValueWithoutNotify(0.5f);
    GoTo("Power");
    EXPECT_EQ(game.harness->TextOf(Steps + "Power/Power1Hour/Power"), "238 watts");
    EXPECT_EQ(game.harness->TextOf(Steps + "Power/Power1Hour/WPKG"), "3.4 w/kg");
    EXPECT_EQ(game.harness->TextOf(Steps + "Power/Power20Mins/Power"), "~251 watts");
    EXPECT_EQ(game.harness->TextOf(Steps + "Power/Power5Mins/WPKG"), "4.0 w/kg");
    game.Press(Steps + "Power/ButtonSubmit");
    EXPECT_EQ(join->registration["ftp"], "3.4");
}

// Registers the same address twice on one service, so the first attempt succeeds and the second is
// refused by the service and not by the checks on the device.
TEST_F(RegistrationTest, ARefusedAnswerReturnsToItsStepAndSuccessHandsOverToTheLogin) {
    game.Register("reg@example.org", "secret1");
    EXPECT_EQ(game.Menu(), "JoinFinish");
    // Success clears the answers, so the second attempt below starts from an empty set, and the
    // address is carried over to the login form.
    EXPECT_TRUE(join->registration.empty());
    EXPECT_EQ(game.harness->Get<Engine::InputField>("UIStart/LoginNew/Panel/Email").text,
              "reg@example.org");

    // The same address again: the service names the e-mail step, shown with its text.
    game.Register("reg@example.org", "secret1");
    EXPECT_TRUE(game.NoticeShown());
    // The wording is the service's own, so the test asks only that there is some.
    EXPECT_FALSE(game.NoticeText().empty());
    EXPECT_EQ(game.Menu(), "Join");
    EXPECT_EQ(Step(), "Email");
    // Uses count because operator[] would itself add the key whose absence is being checked.
    EXPECT_EQ(join->registration.count("password"), 0u) << "the password is not kept";
    EXPECT_EQ(join->registration["email"], "reg@example.org") << "the other answers stay";
}

TEST_F(RegistrationTest, AServiceThatDoesNotAnswerKeepsTheAnswers) {
    // Stopped only after SetUp, so the game boots normally and the registration request is what
    // fails. The player then stays on the Join screen with the answers kept for another try.
    device.service.Stop();
    game.Register("gone@example.org", "secret1");
    EXPECT_EQ(game.NoticeText(),
              "Something went wrong. Are you connected to the internet? If this persists, join "
              "via " +
                  UIStart::JoinAddress());
    EXPECT_EQ(join->registration["email"], "gone@example.org");
    EXPECT_EQ(game.Menu(), "Join");
}

}  // namespace

namespace {

// Calls the check directly, without booting a game. Spaces around an address are tolerated, and a
// quoted local part, a bracketed IP address and a host without a dot are accepted. The part before
// the @ may have 64 characters but not 65, and the long domain near the end makes an address of
// 255 characters, which is refused.
TEST(EmailCheck, OneAddressWithoutDisplayNameOrBrackets) {
    const std::pair<std::string, bool> cases[] = {
        {"ada@example.org", true},
        {"  ada@example.org  ", true},
        {"ada@localhost", true},
        {"ada.lind+tour@mail.example.org", true},
        {"\"ada lind\"@example.org", true},
        {"ada@[192.168.0.1]", true},
        {"ada@example.org.", false},
        {"Ada <ada@example.org>", false},
        {"<ada@example.org>", false},
        {"ada", false},
        {"@example.org", false},
        {"ada@", false},
        {"ada..lind@example.org", false},
        {".ada@example.org", false},
        {"ada lind@example.org", false},
        {"ada@example.org, bo@example.org", false},
        {std::string(64, 'a') + "@example.org", true},
        {std::string(65, 'a') + "@example.org", false},
        {"a@" + std::string(253, 'b'), false},
        {"", false},
    };
    for (const auto& [email, valid] : cases)
        EXPECT_EQ(Vendor::IsValidEmail(email), valid) << email;
}

}  // namespace

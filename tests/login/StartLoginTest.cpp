// The start screen: the splash, saved accounts and the logins against the real web service.
#include "Scripts/World/World.h"
#include "account/AccountFixture.h"

namespace {

// Tests append UIStart::HelpAddress() to this and compare the whole notice, so the trailing space
// is part of the expected text.
const std::string NoConnection =
    "Something went wrong. Are you connected to the internet? If this persists, go to ";

// Holds one Device for the whole test. Each GameRun a test creates on it stands for one start of
// the game, so a second GameRun finds the accounts and keys that the first one saved.
class StartLoginTest : public ::testing::Test {
protected:
    // Registers and logs in once, so the device holds the account with its key; then
    // logs out to the saved accounts list.
    int SavedAccount(GameRun& run, const std::string& email) {
        // Logging in needs an account the service knows, so registration comes first and uses the
        // same password.
        run.Register(email, "secret1");
        run.LogIn(email, "secret1");
        EXPECT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
        // EXPECT does not stop the helper, so a failed login still reaches this point. It then
        // yields id 0 instead of dereferencing a null player.
        const int id = run.Store().myPlayerData ? run.Store().myPlayerData->id : 0;
        run.Press("UIStart/Dashboard/Panel/ButtonLogout");
        EXPECT_EQ(run.Menu(), "Login");
        return id;
    }

    // On a new run: taps the one saved account and waits for the login to end.
    static void LogInSaved(GameRun& run) {
        // Opens the saved accounts list directly, so tests that use this helper need not go
        // through the splash.
        run.Start().ShowReturnLogin();
        run.Settle();
        // A fatal assertion returns from this helper only. The calling test carries on, and its
        // own checks on the menu then fail as well.
        ASSERT_EQ(run.AccountRows().size(), 1u);
        EXPECT_TRUE(run.AccountRows()[0]->GetComponent<Engine::Button>()->Press());
        run.WaitForReply();
    }

    // As a fixture member it outlives the GameRun objects local to a test body, which all refer to
    // it.
    Device device;
};

// The inner scope ends the first run before the second begins. The second therefore knows the
// account only from what was stored on the device, and that is what turns the splash's target from
// Intro to Login.
TEST_F(StartLoginTest, TheSplashLeadsToIntroWithoutAnAccountAndToTheListWithOne) {
    {
        GameRun run{device};
        ASSERT_TRUE(run.booted);
        EXPECT_EQ(run.Menu(), "Splash");
        EXPECT_EQ(run.harness->TextOf("UIStart/Splash/Version"),
                  "Version " + Engine::NumberFormat::RoundTrip(Vendor::Version()));
        run.Press("UIStart/Splash/Tap");
        EXPECT_EQ(run.Menu(), "Intro");
        // Ends with a logout, not a deletion, so the account stays in the saved list for the next
        // run.
        SavedAccount(run, "list@example.org");
    }
    GameRun again{device};
    again.Press("UIStart/Splash/Tap");
    EXPECT_EQ(again.Menu(), "Login");
    const auto rows = again.AccountRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->transform.Find("Name")->gameObject->GetComponent<Engine::Text>()->text,
              "Ada Lind");
    EXPECT_EQ(rows[0]->transform.Find("Email")->gameObject->GetComponent<Engine::Text>()->text,
              "list@example.org");
}

// Only the email is typed. One empty field is enough to get the notice, and the missing loading
// screen shows that no login was started.
TEST_F(StartLoginTest, EmptyFieldsSendNothing) {
    GameRun run{device};
    run.StartUI().ShowMenuImmediate("LoginNew");
    run.Settle();
    run.Type("UIStart/LoginNew/Panel/Email", "a@example.org");
    run.Press("UIStart/LoginNew/Panel/ButtonSubmit");
    EXPECT_EQ(run.NoticeText(), "Please enter a username and password");
    EXPECT_FALSE(run.LoadingShown());
}

// The account is registered first, so the refusal is about the password and not about an unknown
// email. The player stays on the form with the password field emptied.
TEST_F(StartLoginTest, AWrongPasswordShowsTheServicesTextAndSignsNobodyIn) {
    GameRun run{device};
    run.Register("wrong@example.org", "secret1");
    run.LogIn("wrong@example.org", "not-it");
    EXPECT_EQ(run.NoticeText(), "Incorrect email or password");
    EXPECT_FALSE(run.LoadingShown());
    EXPECT_EQ(run.Menu(), "LoginNew");
    EXPECT_EQ(run.Store().myPlayerData, nullptr);
    EXPECT_TRUE(
        run.harness->Get<Engine::InputField>("UIStart/LoginNew/Panel/Password").text.empty())
        << "the typed password does not stay in the field";
}

// Three runs share one device. The first earns a key, the second logs in with it, and the third
// finds it refused because the password was reset in between. The refusal leads to the login form
// with the email filled in, where the new password works.
TEST_F(StartLoginTest, TheStoredKeyLogsInAndARevokedKeyAsksForThePassword) {
    int id = 0;
    {
        GameRun run{device};
        id = SavedAccount(run, "key@example.org");
        ASSERT_GT(id, 0);
        // The key is in its owner-only file, not in the profile.
        const auto key = AccountFolder(id) / Vendor::AuthKeyFile;
        ASSERT_TRUE(std::filesystem::exists(key));
        // The mask keeps only the read, write and execute bits and drops set-id and sticky bits.
        // The rest must equal owner read plus write, 0600, so any group or other access fails the
        // test.
        EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    {
        GameRun run{device};
        LogInSaved(run);
        EXPECT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
        // The Dashboard alone would not prove that the service accepted the key, because an
        // offline login ends there too.
        EXPECT_FALSE(run.Store().OfflineMode());
        ASSERT_NE(run.Store().myPlayerData, nullptr);
        EXPECT_EQ(run.Store().myPlayerData->id, id);
    }
    // The reset command works on the service's own data folder, so the service is down while it
    // runs and comes back up before the next run logs in.
    device.service.Stop();
    ASSERT_EQ(WebServicePeer::RunCommand(
                  {"--data", device.serviceData.Path().string(), "--pbkdf2-iterations", "1000",
                   "--reset-password", "key@example.org"},
                  "brand-new\n"),
              0);
    device.service.Start();
    GameRun run{device};
    LogInSaved(run);
    EXPECT_TRUE(run.NoticeShown());
    EXPECT_EQ(run.Menu(), "LoginNew");
    EXPECT_EQ(run.harness->Get<Engine::InputField>("UIStart/LoginNew/Panel/Email").text,
              "key@example.org");
    run.LogIn("key@example.org", "brand-new");
    EXPECT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
}

// The same account is tried both ways without a service. The saved entry still opens from the
// device's data in offline mode, while the email form needs an answer from the service and stays
// where it is, even with the right password.
TEST_F(StartLoginTest, WithoutAServiceASavedAccountPlaysOfflineAndAnEmailLoginStays) {
    int id = 0;
    {
        GameRun run{device};
        id = SavedAccount(run, "off@example.org");
    }
    device.service.Stop();
    GameRun run{device};
    LogInSaved(run);
    EXPECT_EQ(run.Menu(), "Dashboard");
    EXPECT_TRUE(run.Store().OfflineMode());
    EXPECT_EQ(run.NoticeText(),
              "You are playing in offline mode because the connection failed. Are you connected "
              "to the internet?");
    ASSERT_NE(run.Store().myPlayerData, nullptr);
    EXPECT_EQ(run.Store().myPlayerData->id, id);
    // A change while offline sends no sync.
    const int requests = run.Store().GetSync()->SyncRequests();
    run.Store().SavePlayerData(true);
    // Gives a sync the time to start; comparing straight after the save could pass before anything
    // had a chance to go out.
    run.Settle(0.5f);
    EXPECT_EQ(run.Store().GetSync()->SyncRequests(), requests);

    run.CloseNotice();
    run.Press("UIStart/Dashboard/Panel/ButtonLogout");
    run.LogIn("off@example.org", "secret1");
    EXPECT_EQ(run.NoticeText(), NoConnection + UIStart::HelpAddress());
    EXPECT_EQ(run.Menu(), "LoginNew");
    EXPECT_FALSE(run.LoadingShown());
}

// Without a browser, the account pages say where to go instead of failing silently; with one,
// the page opens and nothing is shown.
TEST_F(StartLoginTest, WithoutABrowserANoticeGivesTheAccountPagesAddress) {
    GameRun run{device};
    std::vector<std::string> opened;
    bool browser = false;
    // Replaces the real browser call. Each address is recorded whatever the outcome, and the
    // captured flag decides whether opening succeeds, so the test can switch between the two cases
    // during one run.
    run.Start().openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return browser;
    };
    const std::string host = device.service.BaseUrl();
    const std::string noBrowser = UIStart::NoBrowserText;
    EXPECT_EQ(noBrowser,
              "No web browser could be opened. Please open this address in your browser: ");

    run.StartUI().ShowMenuImmediate("LoginNew");
    run.Settle();
    run.Press("UIStart/LoginNew/Panel/ButtonForgot");
    EXPECT_EQ(run.NoticeText(), noBrowser + host + "/recovery");
    EXPECT_TRUE(run.NoticeShown());
    run.CloseNotice();
    browser = true;
    run.Press("UIStart/LoginNew/Panel/ButtonForgot");
    EXPECT_FALSE(run.NoticeShown()) << run.NoticeText();

    run.Register("browser@example.org", "secret1");
    run.LogIn("browser@example.org", "secret1");
    ASSERT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
    // Back to failing, so the account button and the profile editor both have to show their
    // address.
    browser = false;
    run.Press("UIStart/Dashboard/Panel/ButtonAccount");
    EXPECT_EQ(run.NoticeText(), noBrowser + host + "/account");
    run.CloseNotice();

    // The profile's account editor, after its question.
    run.StartUI().ShowMenuImmediate("Profile");
    run.Settle();
    run.Press("UIStart/Profile/Panel/ButtonEdit");
    run.Press("GameUI/Confirm/Panel/Yes");
    EXPECT_EQ(run.NoticeText(), noBrowser + host + "/account");
    // Four presses give four entries in order: the recovery page twice, once refused and once
    // opened, then the account page from the dashboard and from the profile.
    EXPECT_EQ(opened, (std::vector<std::string>{host + "/recovery", host + "/recovery",
                                                host + "/account", host + "/account"}));
}

// The account exists only in memory and was never logged in, so it has no key. The text NULL is
// what GetAuthKey gives in that case, and SubmitLoginSaved must turn to the password form rather
// than send that text as a key.
TEST_F(StartLoginTest, ASavedAccountWithoutAKeyAsksForThePasswordInsteadOfSendingOne) {
    GameRun run{device};
    auto account = std::make_shared<Kelm::PlayerData>();
    account->id = 7;
    account->username = "nokey@example.org";
    run.Start().SubmitLoginSaved(account);
    run.Settle();
    EXPECT_EQ(account->GetAuthKey(), "NULL");
    EXPECT_FALSE(run.LoadingShown()) << "no request went out";
    EXPECT_EQ(run.Menu(), "LoginNew");
    EXPECT_EQ(run.harness->Get<Engine::InputField>("UIStart/LoginNew/Panel/Email").text,
              "nokey@example.org");
}

// Calls the reply handler directly with a completed request and status 200, so the body alone
// decides the outcome and no service answer is involved.
TEST_F(StartLoginTest, RepliesThatAreNotASuccessSignNobodyIn) {
    GameRun run{device};
    struct Case {
        std::string body;
        std::string notice;
    };
    const std::string bad =
        "Something went wrong. If this persists, go to " + UIStart::HelpAddress();
    // A body that is not JSON counts as a connection problem, and an error field is shown word for
    // word, markup included. The others are JSON but not a valid success: success as a string, a
    // fractional id, a negative id, and an id given as text with no auth.
    const std::vector<Case> cases = {
        {"<html>", NoConnection + UIStart::HelpAddress()},
        {R"({"error": "Account <b>locked</b>"})", "Account <b>locked</b>"},
        {R"({"success": "true", "userId": 4, "auth": "k"})", bad},
        {R"({"success": true, "userId": 4.5, "auth": "k"})", bad},
        {R"({"success": true, "userId": -4, "auth": "k"})", bad},
        {R"({"success": true, "userId": "4"})", bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Clears the previous case's notice and puts the loading screen up, so the checks below
        // show what this reply did and not what was left over.
        run.CloseNotice();
        run.Global().Loading("Logging in");
        run.Start().OnLoginComplete(true, 200, c.body);
        run.Settle(0.3f);
        EXPECT_EQ(run.NoticeText(), c.notice);
        EXPECT_FALSE(run.LoadingShown());
        EXPECT_EQ(run.Store().myPlayerData, nullptr);
    }
}

// The folder and the row are checked before the hold, so their absence at the end is the result of
// the confirmed deletion.
TEST_F(StartLoginTest, HoldingASavedAccountForgetsItOnThisDevice) {
    GameRun run{device};
    const int id = SavedAccount(run, "hold@example.org");
    ASSERT_TRUE(std::filesystem::exists(AccountFolder(id)));
    ASSERT_EQ(run.AccountRows().size(), 1u);
    auto hold = run.AccountRows()[0]->GetComponent<UIHoldSensitiveButton>();
    ASSERT_TRUE(hold);
    // Runs the completion callback directly instead of holding the button for its full time. It
    // only raises the question; ConfirmChoice then gives the answer.
    hold->onHoldComplete();
    run.Settle(0.3f);
    EXPECT_EQ(run.harness->TextOf("GameUI/Confirm/Panel/Message"),
              "Are you sure you want to delete hold@example.org from the saved players list?");
    run.Global().ConfirmChoice();
    run.Settle(0.3f);
    EXPECT_TRUE(run.AccountRows().empty());
    EXPECT_FALSE(std::filesystem::exists(AccountFolder(id)));
}

}  // namespace

namespace {

TEST(StartScreen, TheOriginMenuTheWorldNamesIsShownOnceAndCleared) {
    Device device;
    GameRun run{device};
    World* world = World::Instance();
    ASSERT_NE(world, nullptr);
    bool returned = false;
    world->SetOriginMenu("Profile");
    world->onReturnedToStartMenu = [&returned] { returned = true; };
    run.Start().ShowOriginMenu();
    run.Settle();
    EXPECT_EQ(run.Menu(), "Profile");
    // The name is used up by showing it, so a later return to the start screen is not sent to
    // Profile again.
    EXPECT_EQ(world->GetOriginMenu(), "");
    EXPECT_TRUE(returned);
}

}  // namespace

namespace {

// A new menu scene after a ride, as the world loads it again.
void ReloadMenuScene(GameRun& run) {
    auto unload = run.runtime->Scenes().UnloadSceneAsync("StartMenu");
    // The unload runs over several frames. A null operation never meets the condition, so it ends
    // in a failed assertion rather than a null access.
    ASSERT_TRUE(run.runtime->RunUntil([&] { return unload && unload->isDone; }, 200));
    ASSERT_TRUE(run.runtime->Scenes().LoadScene("StartMenu"));
    run.Settle();
}

TEST(StartScreen, AFailedEssentialDownloadShowsItsNoticeAndQuitsWhenItCloses) {
    Device device;
    GameRun run{device};
    auto object = run.runtime->CreateObject("Assets");
    // The manager has to survive the scene reload below, because the new start scene is what
    // reacts to its error flag.
    run.runtime->DontDestroyOnLoad(*object);
    auto manager = object->AddComponent<RemoteAssetManager>();
    run.Settle(0.1f);
    ASSERT_EQ(RemoteAssetManager::Instance(), manager.Get());
    // Set before the reload, so the flag is already up when the new menu scene starts.
    manager->ErrorLoadingEssential = true;
    ReloadMenuScene(run);
    EXPECT_EQ(run.NoticeText(),
              "There was an error loading essential content. Please ensure you are connected to "
              "the internet and re-launch the game.");
    EXPECT_FALSE(run.runtime->QuitRequested()) << "not before the notice is closed";
    run.CloseNotice();
    run.Settle(0.1f);
    EXPECT_TRUE(run.runtime->QuitRequested());
}

// The in-game flag alone drives this; no race is loaded. Going back to false must bring the canvas
// back, and the test makes no claim about which menu is then showing.
TEST(StartScreen, ARideHidesTheStartMenusAndItsCanvas) {
    Device device;
    GameRun run{device};
    World* world = World::Instance();
    ASSERT_NE(world, nullptr);
    run.StartUI().ShowMenuImmediate("Intro");
    world->SetInGame(true);
    run.Settle(0.1f);
    EXPECT_FALSE(run.StartUI().IsMenuShowing("Intro"));
    EXPECT_FALSE(run.Start().canvas->Enabled());
    world->SetInGame(false);
    run.Settle(0.1f);
    EXPECT_TRUE(run.Start().canvas->Enabled());
}

}  // namespace

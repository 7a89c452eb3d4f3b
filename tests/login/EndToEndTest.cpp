// A new player's whole account life through the interface, against the real web service:
// register, first sync, a setting, quit, a restart with the stored key, log out, log in
// with the password, delete the account.
#include "Scripts/Presentation/Audio.h"
#include "account/AccountFixture.h"

namespace {

// One Device serves two GameRuns in turn, so what the first leaves on the device is what the
// second starts with. The steps build on one another, which is why the screen changes are mostly
// ASSERTs: after a wrong screen, the later presses would mean nothing. The notice text is added to
// many of them to show what the game told the player.
TEST(AccountEndToEnd, RegisterPlayRestartLogOutAndDeleteTheAccount) {
    Device device;
    // Kept outside both runs, because the account folder is still looked up after the player data
    // has gone.
    int id = 0;
    {
        // The block ends this run before the next one begins on the same device, as quitting and
        // restarting would.
        GameRun run{device};
        ASSERT_TRUE(run.booted);
        EXPECT_EQ(run.Menu(), "Splash");
        run.Press("UIStart/Splash/Tap");
        ASSERT_EQ(run.Menu(), "Intro");
        run.Press("UIStart/Intro/Panel/ButtonJoin");
        ASSERT_EQ(run.Menu(), "Join");
        run.Register("e2e@example.org", "secret1");
        ASSERT_EQ(run.Menu(), "JoinFinish") << run.NoticeText();
        run.Press("UIStart/JoinFinish/Panel/ButtonLogin");
        ASSERT_EQ(run.Menu(), "LoginNew");
        // The e-mail is filled in; the player types the password.
        run.Type("UIStart/LoginNew/Panel/Password", "secret1");
        run.Press("UIStart/LoginNew/Panel/ButtonSubmit");
        run.WaitForReply();
        ASSERT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
        ASSERT_NE(run.Store().myPlayerData, nullptr);
        // Can be read only after the login reply, when myPlayerData exists.
        id = run.Store().myPlayerData->id;
        EXPECT_EQ(run.Store().myPlayerData->username, "e2e@example.org");
        EXPECT_TRUE(std::filesystem::exists(AccountFolder(id) / "player" / Vendor::ProfileFile));

        // A setting, saved and synced.
        run.Press("UIStart/Dashboard/Panel/ButtonSettings");
        ASSERT_TRUE(run.Global().IsMenuShowing("Settings"));
        run.harness->Click("GameUI/Settings/Panel/TabButtons/Sound");
        run.Settle(0.3f);
        run.harness->SetSlider("GameUI/Settings/Panel/Tabs/Sound/Content/music_volume/Slider",
                               0.2f);
        // The slider acts on the audio at once, before SaveAndClose is pressed.
        EXPECT_FLOAT_EQ(Audio::VolumeMusic, 0.2f);
        run.Press("GameUI/Settings/Panel/SaveAndClose");
        // Waits for the running sync to end, so that quitting doesn't cut off the upload of the
        // setting.
        EXPECT_TRUE(run.Pump([&] { return !run.Store().GetSync()->IsRunning(); }));

        // Quit, confirmed.
        run.Press("UIStart/Dashboard/Panel/ButtonQuit");
        EXPECT_EQ(run.harness->TextOf("GameUI/Confirm/Panel/Message"),
                  "Are you sure you want to quit Tavrin?");
        run.Press("GameUI/Confirm/Panel/Yes");
        // Yes only raises the request; the run itself ends with the block.
        EXPECT_TRUE(run.runtime->QuitRequested());
    }
    // A restart: the saved account logs in with its stored key.
    {
        GameRun run{device};
        run.Press("UIStart/Splash/Tap");
        ASSERT_EQ(run.Menu(), "Login");
        // Exactly one saved account is listed, and pressing its row logs in without asking for a
        // password.
        ASSERT_EQ(run.AccountRows().size(), 1u);
        EXPECT_TRUE(run.AccountRows()[0]->GetComponent<Engine::Button>()->Press());
        run.WaitForReply();
        ASSERT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
        // Not offline, so the login was answered by the service rather than served from local data
        // alone.
        EXPECT_FALSE(run.Store().OfflineMode());
        // The value set in the first run, read from the store after the restart.
        EXPECT_FLOAT_EQ(run.Store().GetSetting<float>("music_volume"), 0.2f);
        EXPECT_FLOAT_EQ(Audio::VolumeMusic, 0.2f) << "applied at login";

        run.Press("UIStart/Dashboard/Panel/ButtonLogout");
        ASSERT_EQ(run.Menu(), "Login");
        run.Press("UIStart/Login/Panel/ButtonOther");
        ASSERT_EQ(run.Menu(), "Start");
        // With a saved account on the device, the start screen offers a way back to the account
        // list.
        EXPECT_TRUE(run.harness->IsShown("UIStart/Start/Panel/ButtonBack"));
        run.Press("UIStart/Start/Panel/ButtonLogin");
        run.LogIn("e2e@example.org", "secret1");
        ASSERT_EQ(run.Menu(), "Dashboard") << run.NoticeText();

        // The profile, then the account's deletion: two confirms and the password.
        run.Press("UIStart/Dashboard/Panel/ButtonProfile");
        ASSERT_EQ(run.Menu(), "Profile");
        EXPECT_EQ(run.harness->TextOf("UIStart/Profile/Panel/Profile/FullName"), "Ada Lind");
        EXPECT_EQ(run.harness->TextOf("UIStart/Profile/Panel/Profile/Email"), "e2e@example.org");
        // rfind with position 0 matches only at the start of the text, so this checks the prefix
        // and leaves the date after it open.
        EXPECT_EQ(
            run.harness->TextOf("UIStart/Profile/Panel/Profile/Joined").rfind("Member since ", 0),
            0u);
        // Deletion passes two confirmations before the password is asked for. Both use the same
        // Confirm menu, so the message read between the presses shows that the second question has
        // replaced the first.
        run.Press("UIStart/Profile/Panel/ButtonDelete");
        run.Press("GameUI/Confirm/Panel/Yes");
        EXPECT_EQ(run.harness->TextOf("GameUI/Confirm/Panel/Message"),
                  "Are you sure you want to delete your account?");
        run.Press("GameUI/Confirm/Panel/Yes");
        EXPECT_EQ(run.harness->TextOf("GameUI/Input/Panel/Message"), "Enter your password");
        // A wrong password must end the attempt with a notice and leave the account's folder in
        // place.
        run.Type("GameUI/Input/Panel/InputField", "wrong");
        run.Press("GameUI/Input/Panel/OK");
        run.WaitForReply();
        EXPECT_EQ(
            run.NoticeText().rfind("Something went wrong. Did you enter the correct password?", 0),
            0u);
        EXPECT_TRUE(std::filesystem::exists(AccountFolder(id))) << "nothing changes on the device";
        run.CloseNotice();

        // The failed attempt doesn't resume at the password prompt, so the whole sequence is gone
        // through again.
        run.Press("UIStart/Profile/Panel/ButtonDelete");
        run.Press("GameUI/Confirm/Panel/Yes");
        run.Press("GameUI/Confirm/Panel/Yes");
        run.Type("GameUI/Input/Panel/InputField", "secret1");
        run.Press("GameUI/Input/Panel/OK");
        run.WaitForReply();
        EXPECT_EQ(run.NoticeText(), "Your account was deleted successfully.");
        EXPECT_EQ(run.Menu(), "Start");
        // Success clears the player from memory, returns to the start screen and removes the local
        // folder.
        EXPECT_EQ(run.Store().myPlayerData, nullptr);
        EXPECT_FALSE(std::filesystem::exists(AccountFolder(id))) << "the local folder is gone";
        // The typed password must not stay behind in the shared input dialog.
        EXPECT_TRUE(
            run.harness->Get<Engine::InputField>("GameUI/Input/Panel/InputField").text.empty());

        // The service no longer knows the account.
        run.CloseNotice();
        // The local folder is already gone, so this asks the service itself: the old credentials
        // must bring a notice and no player data.
        run.LogIn("e2e@example.org", "secret1");
        EXPECT_TRUE(run.NoticeShown());
        // Which screen stays open is left free, as long as it isn't the dashboard.
        EXPECT_NE(run.Menu(), "Dashboard");
        EXPECT_EQ(run.Store().myPlayerData, nullptr);
    }
}

}  // namespace

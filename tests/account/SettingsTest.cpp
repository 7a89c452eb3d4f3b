// The settings: defaults, stored values and their checks, the settings screen applying a
// change at once and saving it into the profile file.
#include "Scripts/Core/GameSetting.h"
#include "Scripts/Presentation/Audio.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/World/World.h"
#include "account/AccountFixture.h"
#include "engine/Audio/AudioListener.h"

namespace {

// Row() appends the tab, "/Content/" and the setting's id, so "Sound" and "volume" lead to
// GameUI/Settings/Panel/Tabs/Sound/Content/volume.
const std::string Tabs = "GameUI/Settings/Panel/Tabs/";

// Every test boots its own game and starts with a profile that stores no settings, so a value read
// before the test writes one is the default. Stored settings live in the profile's props under
// "s_" plus the id; the tests write them there or change them through the screen's controls, then
// look at the world, audio and camera values they drive.
class SettingsTest : public ::testing::Test {
protected:
    // The profile is assigned to the store directly. The login test goes through SetMyPlayer
    // instead, which is what pushes the stored settings into the game.
    void SetUp() override {
        ASSERT_TRUE(game.booted);
        auto player = std::make_shared<Kelm::PlayerData>();
        player->id = 42;
        player->username = "set@example.org";
        game.Store().myPlayerData = player;
    }
    Kelm::PlayerData& Player() { return *game.Store().myPlayerData; }
    // The row of the setting on its tab.
    Engine::GameObject& Row(const std::string& tab, const std::string& id) {
        return game.harness->Find(Tabs + tab + "/Content/" + id);
    }
    template <typename T>
    T& In(Engine::GameObject& row, const std::string& path) {
        // The path is relative to the row, so "Slider/Value" reaches the input field inside the
        // slider. Both the child and its component must exist, because the results are
        // dereferenced at once.
        return *row.transform.Find(path)->gameObject->GetComponent<T>();
    }
    // The first Settle gives the settings screen frames to come up before its tab button is
    // clicked; the second gives the chosen tab time to show.
    void Open(const std::string& tab) {
        game.Start().ShowSettingsTap();
        game.Settle();
        game.harness->Click("GameUI/Settings/Panel/TabButtons/" + tab);
        game.Settle(0.3f);
    }

    // Declared before the game, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the device outlives the game.
    Device device;
    GameRun game{device};
};

TEST_F(SettingsTest, TheTableHoldsFifteenRowsWithTheirDefaults) {
    ASSERT_EQ(GameSetting::AllSettings().size(), 15u);
    EXPECT_EQ(GameSetting::AllSettings().front().id, "units");
    EXPECT_EQ(GameSetting::AllSettings().back().id, "music_volume");
    // An unknown id is no error anywhere: the table lookup gives null, the store a zero value and
    // the profile an empty optional.
    EXPECT_EQ(GameSetting::GetSettingByID("nope"), nullptr);
    Vendor& store = game.Store();
    EXPECT_FLOAT_EQ(store.GetSetting<float>("far"), 0.8f);
    EXPECT_FLOAT_EQ(store.GetSetting<float>("chat_size"), 0.3f);
    EXPECT_FLOAT_EQ(store.GetSetting<float>("volume"), 1.0f);
    EXPECT_TRUE(store.GetSetting<bool>("show_nametags"));
    EXPECT_FALSE(store.GetSetting<bool>("motion_blur"));
    EXPECT_EQ(store.GetSetting<int>("units"), 0);
    EXPECT_EQ(store.GetSetting<int>("quality"), 1);
    EXPECT_EQ(store.GetSetting<int>("nope"), 0);
    EXPECT_EQ(Player().GetSetting("nope"), std::nullopt);
    EXPECT_EQ(*Player().GetSetting("power_smoothing"), 1);
}

TEST_F(SettingsTest, AStoredValueIsReadBackAndABadOneFallsBackToTheDefault) {
    struct Case {
        std::string id;
        Engine::JsonNode stored;
        // Kept as a float so that one column serves all setting types: a dropdown's index is
        // converted and a toggle counts as 1 or 0.
        float expected;
        bool warned;
    };
    // A bad value gives the default and is not clamped: volume -0.1 reads as 1, not 0. The integer
    // 1 is a valid volume; since the default is 1 too, only the missing warning tells it from a
    // fallback. Units has two options, so index 5 falls back to 0.
    const std::vector<Case> cases = {
        {"volume", 0.25, 0.25f, false},  {"volume", 1, 1.0f, false},
        {"volume", 3.5, 1.0f, true},     {"volume", -0.1, 1.0f, true},
        {"volume", "loud", 1.0f, true},  {"units", 1, 1.0f, false},
        {"units", "metric", 0.0f, true}, {"units", 5, 0.0f, true},
        {"quality", -1, 1.0f, true},     {"motion_blur", true, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " = " + c.stored.dump());
        // A new capture for each case, so a warning from an earlier row with the same id is not
        // counted again.
        Engine::LogCapture log;
        Player().props["s_" + c.id] = c.stored;
        const GameSetting& setting = *GameSetting::GetSettingByID(c.id);
        float read = 0;
        // The store's getter is typed, so the read has to use the type that belongs to the
        // setting's kind.
        if (setting.type == GameSettingType::Slider)
            read = game.Store().GetSetting<float>(c.id);
        else if (setting.type == GameSettingType::Dropdown)
            read = static_cast<float>(game.Store().GetSetting<int>(c.id));
        else
            read = game.Store().GetSetting<bool>(c.id) ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(read, c.expected);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, c.id) > 0, c.warned);
    }
}

TEST_F(SettingsTest, TheScreenAppliesAChangeAtOnceAndSavesItIntoTheProfileFile) {
    Open("Sound");
    Engine::GameObject& music = Row("Sound", "music_volume");
    EXPECT_EQ(game.harness->TextOf(music.transform.Path() + "/Label"), "Music volume");
    // A row carries the controls of several kinds and shows just the one that fits its setting.
    EXPECT_TRUE(game.harness->IsShown(music.transform.Path() + "/Slider"));
    EXPECT_FALSE(game.harness->IsShown(music.transform.Path() + "/Toggle"));
    EXPECT_FLOAT_EQ(In<Engine::Slider>(music, "Slider").Value(), 0.5f);
    game.harness->SetSlider(music.transform.Path() + "/Slider", 0.2f);
    EXPECT_FLOAT_EQ(Audio::VolumeMusic, 0.2f) << "at once";
    // The static volume changes inside the slider's event, but the mixer only follows once frames
    // have run.
    game.Settle(0.1f);
    float decibels = 0;
    ASSERT_TRUE(Audio::MusicMixer()->GetFloat("Volume", decibels));
    // The mixer works in decibels. A slider at 0.2 gives -28.8 here, not the -14 of a plain 20 x
    // log10 conversion.
    EXPECT_NEAR(decibels, -28.8f, 1e-4f);

    // A typed value is parsed strictly and must lie in the slider's range.
    Engine::InputField& typed = In<Engine::InputField>(Row("Sound", "volume"), "Slider/Value");
    // One text for each way to fail: out of range, no number, trailing characters, a word that
    // float parsers accept but that lies in no range, and nothing at all.
    for (const char* refused : {"1.5", "abc", "0.5x", "nan", ""}) {
        SCOPED_TRACE(refused);
        // Closing the previous notice first means the text checked below must come from this
        // round's refusal.
        game.CloseNotice();
        // Sets the text silently and then raises the end-of-edit event by hand, so the handler
        // runs once per value.
        typed.SetTextWithoutNotify(refused);
        typed.onEndEdit.Invoke(refused);
        EXPECT_EQ(game.NoticeText(), "Please enter a number from 0 to 1");
        EXPECT_FLOAT_EQ(Audio::Volume, 1.0f);
    }
    typed.onEndEdit.Invoke("0.75");
    EXPECT_FLOAT_EQ(Audio::Volume, 0.75f);
    game.Settle(0.1f);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume, 0.75f);

    // Taken before saving, so the later comparison sees only requests that came after it.
    const int requests = game.Store().GetSync()->SyncRequests();
    game.CloseNotice();
    game.harness->Click("GameUI/Settings/Panel/SaveAndClose");
    game.Settle(0.3f);
    EXPECT_FALSE(game.Global().IsMenuShowing("Settings"));
    // Marked once the save is on disk: the end of the next frame starts the sync.
    game.Store().FlushDataFiles();
    game.Settle(0.1f);
    EXPECT_GT(game.Store().GetSync()->SyncRequests(), requests) << "marked for sync";
    game.Store().FlushDataFiles();
    // Reads the profile back from disk into savedPlayers, so the checks below see what was written
    // and not the object still in memory.
    game.Store().LoadSavedPlayer(42);
    const auto& saved = game.Store().savedPlayers.at(42);
    // The slider was given 0.2f, which widened to double is about 0.200000003 and would fail this
    // comparison. The saved number therefore has to be the short decimal 0.2.
    EXPECT_DOUBLE_EQ(saved->Get("s_music_volume").get<double>(), 0.2);
    EXPECT_DOUBLE_EQ(saved->Get("s_volume").get<double>(), 0.75);
    game.Store().myPlayerData = saved;
    EXPECT_FLOAT_EQ(game.Store().GetSetting<float>("music_volume"), 0.2f);
}

TEST_F(SettingsTest, ControlsShowTheStoredValueAndToggleTheirTargets) {
    // Stored before the screen opens, and both differ from the defaults, so the controls can only
    // have got them from the profile.
    Player().Set("s_units", 1);
    Player().Set("s_show_nametags", false);
    Open("Gameplay");
    Engine::GameObject& units = Row("Gameplay", "units");
    EXPECT_EQ(In<Engine::Dropdown>(units, "Dropdown").value, 1);
    EXPECT_EQ(In<Engine::Dropdown>(units, "Dropdown").options.size(), 2u);
    // Setting the value raises the control's change event, which updates the world and the profile
    // without a save.
    In<Engine::Dropdown>(units, "Dropdown").SetValue(0);
    EXPECT_EQ(World::Instance()->UnitMode, Unit::Metric);
    EXPECT_EQ(Player().GetAs<int>("s_units"), 0);

    Open("Graphics");
    Engine::GameObject& tags = Row("Graphics", "show_nametags");
    EXPECT_FALSE(In<Engine::Toggle>(tags, "Toggle").isOn);
    // Forced to false first, so the true expected below can only come from the toggle.
    UIIngameMenu::NametagsShow = false;
    // Below the tab's visible part: set as the player would after scrolling to it.
    In<Engine::Toggle>(tags, "Toggle").SetIsOn(true);
    EXPECT_TRUE(UIIngameMenu::NametagsShow);
    EXPECT_TRUE(Player().GetAs<bool>("s_show_nametags"));
    Engine::GameObject& quality = Row("Graphics", "quality");
    EXPECT_EQ(In<Engine::Dropdown>(quality, "Dropdown").options.size(),
              game.runtime->Quality().names.size());
    In<Engine::Dropdown>(quality, "Dropdown").SetValue(4);
    EXPECT_EQ(game.runtime->Quality().level, 4);
    EXPECT_EQ(Row("Graphics", "tree_gpu_instancing")
                  .transform.Find("Description")
                  ->gameObject->GetComponent<Engine::Text>()
                  ->text,
              "Makes trees faster to draw. If they\u2019re blinking or disappearing, try turning "
              "this off.");
}

// Far, chat size, motion blur and both volumes are stored with values unlike their defaults, so
// each matching check proves that the value was pushed.
TEST_F(SettingsTest, ALoginPushesTheStoredSettings) {
    Player().Set("s_far", 0.4f);
    Player().Set("s_chat_size", 0.9f);
    Player().Set("s_motion_blur", true);
    Player().Set("s_volume", 0.6f);
    Player().Set("s_music_volume", 0.1f);
    Player().Set("s_tree_gpu_instancing", false);
    game.Store().SetMyPlayer(game.Store().myPlayerData, "");
    EXPECT_FLOAT_EQ(CameraManager::FarClipPlane, 0.4f);
    EXPECT_FLOAT_EQ(World::Instance()->ChatSize, 0.9f);
    EXPECT_TRUE(World::Instance()->MotionBlurEnabled);
    EXPECT_FALSE(World::Instance()->TreeGPUInstancing);
    EXPECT_FLOAT_EQ(Audio::Volume, 0.6f);
    EXPECT_FLOAT_EQ(Audio::VolumeMusic, 0.1f);
    // Quality was not stored, so its default of 1 is the level in force.
    EXPECT_EQ(game.runtime->Quality().level, 1);
}

TEST(PlayerProfile, PruningAPrefixLeavesSettingsAndShorterKeys) {
    Kelm::PlayerData player;
    player.Set("tip_dashboard", true);
    player.Set("tipx", 1);
    player.Set("ti", 1);
    player.Set("s_volume", 0.5f);
    // The match is on the bare prefix: "tip_dashboard" and "tipx" both go, while "ti" is shorter
    // than the prefix and stays.
    player.PrunePropertiesStartingWith("tip");
    EXPECT_EQ(player.props.size(), 2u);
    EXPECT_TRUE(player.props.contains("ti"));
    EXPECT_TRUE(player.props.contains("s_volume"));
    EXPECT_EQ(player.JoinedDate().Year(), 1970);
    Kelm::PlayerData read;
    // Fields absent from the text keep the values the profile was constructed with.
    ASSERT_TRUE(Engine::Json::FromText(R"({"id": 3})", read, "profile"));
    EXPECT_EQ(read.weight, 80);
    EXPECT_EQ(read.height, 185);
    EXPECT_FLOAT_EQ(read.ftp, 3.0f);
}

}  // namespace

// The online rider editor on the booted game against the real web service and login server
// on loopback (one of each for the whole suite): what Save sends is what the server stores,
// refused entries send nothing, and the Kit tab's picker equips and buys for the online
// profile. The server's stored profile is read back by logging in again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameMessage.h"
#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIKitPicker.h"
#include "Scripts/UI/Menus/UIMultiplayerEditMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/UIColorSquare.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Services/Json.h"
#include "online_hub/OnlinePeers.h"
#include "peers/GameServerPeer.h"
#include "peers/ServiceAccounts.h"
#include "peers/WebServicePeer.h"
#include "support/FrameWait.h"
#include "support/TempDir.h"
#include "support/UITestHarness.h"
#include "world/BootedGame.h"

namespace {

// Passed to the server peer as the balance of a new profile. The kit test expects it still unspent
// when it begins, so a test that spends kredos must not run before it.
constexpr int StartKredos = 5000;
const std::string Editor = "UIStart/MultiplayerEditPlayer/Panel/";
const std::string PickerRows = "UIStart/KitPicker/Panel/Kits/Content";

// The web service, the login server and the enrolled account last for the whole suite, while each
// test logs in afresh. What one test saves is therefore still stored when the next begins, and
// tests compare against a profile read at their own start instead of fixed defaults.
class OnlineRiderEditor : public ::testing::Test, protected OnlinePeers<OnlineRiderEditor> {
protected:
    // Stays 0 until enrolment has succeeded, which SetUp checks before it touches the game.
    static inline int userId = 0;

    static void SetUpTestSuite() {
        if (!StartPeers({"--start-kredos", std::to_string(StartKredos)}))
            return;
        Vendor& store = *Vendor::Instance();
        // The local player the editor falls back on when the online profile has no rider yet: the
        // first test expects this name in the title and the weight 61 shown as "61.0".
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->username = "ines@example.com";
        store.myPlayerData->firstName = "Ines";
        store.myPlayerData->lastName = "Lind";
        store.myPlayerData->weight = 61;
        // Enrolment yields the user id and the credentials together. LogIn later waits for a
        // profile with this same id.
        std::tie(userId, store.myPlayerData->auth) =
            EnrolOnWebService(*game, service->BaseUrl(), "ines@example.com", "Ines");
        World::Instance()->gameMode = GameMode::Multiplayer;
        GameServerClientUtility& hub = *GameServerClientUtility::Instance();
        // The hub must point at the loopback server before the first LogIn, since
        // InitialConnectFromUI is given no address.
        hub.LoginHost = "127.0.0.1";
        hub.LoginPort = server->LoginPort();
        game->RunFrames(30);
    }

    static void TearDownTestSuite() { StopPeers(); }

    // Runs before each test and fetches the pointers again, because the test framework makes a new
    // fixture object per test. The login comes last, as it uses store, hub and global.
    void SetUp() override {
        ASSERT_TRUE(booted);
        ASSERT_NE(userId, 0);
        store = Vendor::Instance();
        hub = GameServerClientUtility::Instance();
        start = UIStart::Instance()->StartUI();
        global = GameUI::Instance();
        editor = UIMultiplayerEditMenu::Instance();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(LogIn());
    }

    // The game and its menus outlive the test, so a notice left open would still be showing in the
    // next one. Disconnecting lets the next SetUp go through a whole login.
    void TearDown() override {
        if (global->IsMenuShowing("Notice"))
            global->HideMenuImmediate("Notice");
        hub->Disconnect();
    }

    // Runs frames until the condition holds and returns false if maxMs passes first. The limit is
    // real time and not a frame count, because the answers come from real servers over sockets.
    bool Frames(const std::function<bool()>& condition, int maxMs = 20000) {
        return RunFramesOnWallClock(*game, condition, maxMs);
    }

    // Logs in through the hub's own connect flow; the profile is the one the server stores.
    bool LogIn() {
        // Dropped first so that the wait below can end only on a newly delivered profile, not on
        // the one from an earlier login.
        store->myOnlinePlayer.reset();
        hub->InitialConnectFromUI();
        return Frames([&] {
            // The profile alone is not enough: the connection must be up and the loading notice
            // gone, or the next click could meet a menu that is still covered.
            return store->myOnlinePlayer && store->myOnlinePlayer->id == userId &&
                   hub->LoginClient().Connected() && !global->IsMenuShowing("LoadingMini");
        });
    }

    // The profile the login server has stored, as JSON.
    Engine::JsonNode StoredProfile() {
        // Logging in again replaces store->myOnlinePlayer, so local changes that were not saved
        // are lost and pointers into the old profile must not be kept across this call. If the
        // login fails, the result is an empty node.
        hub->Disconnect();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(LogIn());
        return store->myOnlinePlayer ? Engine::Json::ToJson(*store->myOnlinePlayer)
                                     : Engine::JsonNode();
    }

    // Shows the dashboard first, so that it is the menu the editor returns to and SaveAndWait can
    // wait for it. Reopening also refills the fields from the profile, which clears what an
    // earlier step typed.
    void Open() {
        start->ShowMenuImmediate("DashboardMultiplayer");
        editor->ShowRider();
        game->RunFrames(10);
        // The condition never holds, so this always spends the full 150 ms.
        RunFramesOnWallClock(
            *game, [] { return false; }, 150);  // past the ignored fill
    }
    // Works on fields of a tab that is not in front, so the tests fill in Metrics without
    // switching to it.
    void Type(const std::string& path, const std::string& text) {
        harness.Get<Engine::InputField>(Editor + path).SetText(text);
    }
    // A failed assertion here leaves only this helper: the failure is recorded, but the calling
    // test goes on.
    void Tab(const std::string& name) {
        ASSERT_TRUE(harness.Click(Editor + "Tab_" + name));
        game->RunFrames(2);
    }
    // Save, and the frames until the server's answer took the editor back.
    bool SaveAndWait() {
        // For saves that are expected to succeed. When an entry is refused the editor stays open
        // and this would run into the 20 second limit, so those cases click the button themselves.
        if (!harness.Click(Editor + "ButtonSave"))
            return false;
        // The dashboard may still be fading out under the editor: the answer is the editor
        // gone and the dashboard back.
        return Frames([&] {
            return !start->IsMenuShowing("MultiplayerEditPlayer") &&
                   start->IsMenuShowing("DashboardMultiplayer");
        });
    }
    std::string Notice() const { return harness.TextOf("GameUI/Notice/Panel/Message"); }

    // Finds a row by the text of its Name label. Inactive rows are passed over even if their label
    // matches, and null means that no visible row has the name.
    Engine::GameObject* PickerRow(const std::string& name) const {
        for (Engine::Transform* row : harness.Find(PickerRows).transform.Children()) {
            Engine::Transform* label = row->Find("Name");
            auto* text = label ? label->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
            if (row->gameObject->ActiveSelf() && text != nullptr && text->text == name)
                return row->gameObject;
        }
        return nullptr;
    }
    // Looks the row up anew on each call instead of keeping it, then gives the picker two frames
    // to react to the press.
    void PressRow(const std::string& name) {
        Engine::GameObject* row = PickerRow(name);
        ASSERT_NE(row, nullptr) << name;
        ASSERT_TRUE(row->GetComponent<Engine::Button>()->Press());
        game->RunFrames(2);
    }

    Vendor* store = nullptr;
    GameServerClientUtility* hub = nullptr;
    GameUI* start = nullptr;
    GameUI* global = nullptr;
    UIMultiplayerEditMenu* editor = nullptr;
    Engine::UITestHarness harness{*game};
};

// Takes the node by value, so the caller's JSON keeps its keys. Removing the edited keys from both
// sides lets one comparison prove that everything else stayed the same.
Engine::JsonNode Without(Engine::JsonNode node, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        node.erase(key);
    return node;
}

}  // namespace

// Compares the stored profile before and after one save that touches all four tabs' worth of data
// except the kit. The expected values come from a fresh login, so a change that reached only the
// local copy would not pass.
TEST_F(OnlineRiderEditor, SaveSendsTheEditedRiderAndTheServerStoresItAndNothingElse) {
    // A new profile has no rider: the first is the player's own.
    if (!store->myOnlinePlayer->rider) {
        Open();
        EXPECT_EQ(harness.TextOf(Editor + "Title"), "Ines Lind");
        EXPECT_EQ(harness.TextOf(Editor + "Tabs/Metrics/InputFieldWeight"), "61.0");
        ASSERT_TRUE(SaveAndWait());
    }
    // Read after the first save, so that there is a stored rider to compare with whether or not
    // this account had one at the start.
    const Engine::JsonNode before = StoredProfile();
    ASSERT_TRUE(before["rider"].is_object());
    Open();
    ASSERT_TRUE(start->IsMenuShowing("MultiplayerEditPlayer"));
    EXPECT_TRUE(harness.IsShown(Editor + "Tabs/Identity"));
    EXPECT_EQ(harness.TextOf(Editor + "Tabs/Identity/InputFieldFirstName"), "Ines");
    Type("Tabs/Identity/InputFieldFirstName", "Ines");
    Type("Tabs/Identity/InputFieldLastName", "Moreau");
    harness.PickDropdown(Editor + "Tabs/Identity/Dropdown", "France");
    Type("Tabs/Metrics/InputFieldWeight", "64.5");
    Type("Tabs/Metrics/InputFieldHeight", "1.72");
    Type("Tabs/Metrics/InputFieldDay", "07");
    Type("Tabs/Metrics/InputFieldMonth", "11");
    Type("Tabs/Metrics/InputFieldYear", "1994");
    Tab("Power");
    // The slider sets watts per kilogram, and the watts follow from the weight typed above: 3.4 *
    // 64.5 = 219.3, shown as 219. Typing the weight later would change the figure.
    harness.SetSlider(Editor + "Tabs/Power/SliderFTP", 0.5f);
    EXPECT_EQ(harness.TextOf(Editor + "Tabs/Power/Power1Hour/Power"), "219 watts");
    EXPECT_EQ(harness.TextOf(Editor + "Tabs/Power/Power1Hour/WPKG"), "3.4 w/kg");
    Tab("Appearance");
    // Noted before the click, as the starting value depends on what is stored. The expected result
    // below is one higher, or 1 after 7.
    const int pex = store->myOnlinePlayer->rider->pex;
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Appearance/PexNext"));
    harness.Get<UIColorSquare>(Editor + "Tabs/Appearance/ColorSquareSkinColor")
        .SetColor(Engine::Color(0.5f, 0.25f, 0.125f, 1));
    ASSERT_TRUE(SaveAndWait());
    EXPECT_FALSE(global->IsMenuShowing("LoadingMini"));
    // A successful save also carries the names over to the local player data.
    EXPECT_EQ(store->myPlayerData->firstName, "Ines");
    EXPECT_EQ(store->myPlayerData->lastName, "Moreau");

    const Engine::JsonNode after = StoredProfile();
    const Engine::JsonNode& rider = after["rider"];
    EXPECT_EQ(rider.value("firstName", ""), "Ines");
    EXPECT_EQ(rider.value("lastName", ""), "Moreau");
    EXPECT_EQ(rider.value("countryCode", ""), "FR");
    EXPECT_FLOAT_EQ(rider.value("weight", 0.0f), 64.5f);
    EXPECT_FLOAT_EQ(rider.value("height", 0.0f), 1.72f);
    // The hour power is stored per kilogram, 3.4, and not as the 219 watts shown.
    EXPECT_FLOAT_EQ(rider["stats"].value("ftp", 0.0f), 3.4f);
    EXPECT_EQ(rider.value("pex", 0), pex >= 7 ? 1 : pex + 1);
    // Each channel is scaled to 255 and rounded: 0.5 gives 128 or 80 in hex, 0.25 gives 64 or 40,
    // and 0.125 gives 32 or 20.
    EXPECT_EQ(rider.value("skinColorHex", ""), "804020");
    // The profile in the store is the one the login just brought.
    EXPECT_EQ(store->myOnlinePlayer->rider->dateOfBirth,
              Engine::DateTime(1994, 11, 7, Engine::DateTimeKind::Utc));
    // The rest of the rider and of the profile is as it was.
    const auto edited = {"firstName", "lastName",     "countryCode", "weight", "height",
                         "pex",       "skinColorHex", "dateOfBirth", "stats"};
    // The stats are left out here as a whole because one of their values changed. The next line
    // compares them again with just ftp removed.
    EXPECT_EQ(Without(rider, edited), Without(before["rider"], edited));
    EXPECT_EQ(Without(rider["stats"], {"ftp"}), Without(before["rider"]["stats"], {"ftp"}));
    EXPECT_EQ(Without(after, {"rider"}), Without(before, {"rider"}));
}

// Goes through three outcomes in turn: entries the editor refuses itself, a save the server
// refuses, and the highest values that are accepted. The stored profile is compared at the end to
// show that only the rider changed.
TEST_F(OnlineRiderEditor, RefusedEntriesShowTheirNoticeAndSendNothing) {
    // Each row has a single bad entry, so the notice can be traced to it. There is no month
    // because the loop always types 02, which makes day 30 impossible and day 14 valid.
    struct Case {
        const char* first;
        const char* last;
        const char* weight;
        const char* height;
        const char* day;
        const char* year;
        const char* notice;
    };
    // One character over the limit, hence "Shorten it by 1". The table keeps a pointer into this
    // string, so it must live as long as the table.
    const std::string tooLong(Kelm::Rider::MaxNameLength + 1, 'a');
    // The number fields let only digits, a sign and a point through; what they let through
    // must still be a number in range.
    const Case cases[] = {
        {"", "Moreau", "70", "1.8", "14", "1990", "Enter a valid name"},
        {"Ines", "   ", "70", "1.8", "14", "1990", "Enter a valid name"},
        {tooLong.c_str(), "Moreau", "70", "1.8", "14", "1990",
         "Name is too long. Shorten it by 1 character(s)."},
        {"Ines", "Moreau", "", "1.8", "14", "1990", "Enter a valid weight"},
        {"Ines", "Moreau", ".", "1.8", "14", "1990", "Enter a valid weight"},
        {"Ines", "Moreau", "-", "1.8", "14", "1990", "Enter a valid weight"},
        {"Ines", "Moreau", "-70", "1.8", "14", "1990", "Enter a valid weight"},
        {"Ines", "Moreau", "0.99", "1.8", "14", "1990", "Enter a valid weight"},
        {"Ines", "Moreau", "120.1", "1.8", "14", "1990", "Maximum weight is 120kg"},
        {"Ines", "Moreau", "1000", "1.8", "14", "1990", "Maximum weight is 120kg"},
        // Beyond what a number of the record holds.
        {"Ines", "Moreau", "99999999999999999999999999999999999999999", "1.8", "14", "1990",
         "Enter a valid weight"},
        {"Ines", "Moreau", "70", ".", "14", "1990", "Enter a valid height"},
        {"Ines", "Moreau", "70", "0.5", "14", "1990", "Enter a valid height"},
        {"Ines", "Moreau", "70", "2.6", "14", "1990", "Enter a valid height"},
        {"Ines", "Moreau", "70", "1.8", "30", "1990", "Enter a valid date of birth"},  // 30 Feb
        {"Ines", "Moreau", "70", "1.8", "-", "1990", "Enter a valid date of birth"},
        {"Ines", "Moreau", "70", "1.8", "14", "", "Enter a valid date of birth"},
        {"Ines", "Moreau", "70", "1.8", "14", "1850", "Enter a valid date of birth"},
        {"Ines", "Moreau", "70", "1.8", "14", "2999", "Enter a valid date of birth"},
    };
    // The listener stays with the hub after this test: it counts into a shared number.
    const auto answers = std::make_shared<int>(0);
    hub->AddGameMessageListener(GameMessage::SavePlayer, [answers](auto) { ++*answers; });
    const Engine::JsonNode before = StoredProfile();
    Open();
    // The editor is opened once for all rows. Every round therefore types all seven fields, or a
    // bad value from the row before would decide the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.last + "|" + c.weight + "|" + c.height + "|" +
                     c.day + "|" + c.year);
        Type("Tabs/Identity/InputFieldFirstName", c.first);
        Type("Tabs/Identity/InputFieldLastName", c.last);
        Type("Tabs/Metrics/InputFieldWeight", c.weight);
        Type("Tabs/Metrics/InputFieldHeight", c.height);
        Type("Tabs/Metrics/InputFieldDay", c.day);
        Type("Tabs/Metrics/InputFieldMonth", "02");
        Type("Tabs/Metrics/InputFieldYear", c.year);
        ASSERT_TRUE(harness.Click(Editor + "ButtonSave"));
        EXPECT_EQ(Notice(), c.notice);
        // No loading notice means that the entry was turned down before a request was started.
        EXPECT_FALSE(global->IsMenuShowing("LoadingMini"));
        EXPECT_TRUE(start->IsMenuShowing("MultiplayerEditPlayer")) << "the editor stays open";
        // Hidden by hand so that the next round starts with the editor uncovered.
        global->HideMenuImmediate("Notice");
    }
    // Gives a late answer 300 ms to arrive; checking the count at once could pass merely because
    // the server had not replied yet.
    RunFramesOnWallClock(
        *game, [] { return false; }, 300);
    EXPECT_EQ(*answers, 0) << "nothing reached the server";
    // A save the server refuses (a bio beyond its cap travels with the profile) only hides
    // the loading notice: the editor stays with what was typed.
    const std::string bio = store->myOnlinePlayer->bio;
    // Put straight into the local profile, since the save sends the whole profile and not just the
    // rider. It gets past the editor's own checks, so the refusal has to come from the server.
    store->myOnlinePlayer->bio = std::string(600, 'b');
    // Opened again because the last row left the year 2999 in its field, which would stop this
    // save before it was sent.
    Open();
    Type("Tabs/Metrics/InputFieldWeight", "71");
    ASSERT_TRUE(harness.Click(Editor + "ButtonSave"));
    // Checked right after the click, before frames run: the request is under way, unlike in the
    // rows above.
    EXPECT_TRUE(global->IsMenuShowing("LoadingMini"));
    ASSERT_TRUE(Frames([&] { return !global->IsMenuShowing("LoadingMini"); }));
    EXPECT_TRUE(start->IsMenuShowing("MultiplayerEditPlayer"));
    EXPECT_EQ(harness.TextOf(Editor + "Tabs/Metrics/InputFieldWeight"), "71");
    // Must be put back before the next save, or the server would refuse that one too.
    store->myOnlinePlayer->bio = bio;
    // The edges a stored rider takes are saved.
    Open();
    // The largest values allowed: 120.1 and 2.6 are refused in the table above, while exactly 120
    // and 2.5 go through.
    Type("Tabs/Metrics/InputFieldWeight", "120");
    Type("Tabs/Metrics/InputFieldHeight", "2.5");
    ASSERT_TRUE(SaveAndWait());
    EXPECT_FLOAT_EQ(store->myOnlinePlayer->rider->weight, 120.0f);
    const Engine::JsonNode after = StoredProfile();
    EXPECT_FLOAT_EQ(after["rider"].value("weight", 0.0f), 120.0f);
    EXPECT_EQ(Without(after, {"rider"}), Without(before, {"rider"}));
}

// Follows a garment from the editor to the picker and on to the server, first one that is already
// owned and then one that must be bought. The picker writes into the profile itself, so the kit
// changes as soon as a row is pressed, before Save.
TEST_F(OnlineRiderEditor, TheKitTabsPickerEquipsAndBuysForTheOnlineProfile) {
    const Engine::JsonNode before = StoredProfile();
    ASSERT_EQ(before.value("kredos", 0), StartKredos);
    Open();
    Tab("Kit");
    ASSERT_NE(editor->StudioPlayerKit(), nullptr) << "the kit preview";
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Kit/Categories/road/ButtonSocks"));
    game->RunFrames(2);
    UIKitPicker& picker = harness.Get<UIKitPicker>("UIStart/KitPicker");
    ASSERT_TRUE(start->IsMenuShowing("KitPicker"));
    // Compares addresses, not contents: the picker must edit this profile's kit and not a copy, or
    // Save would send the old garments.
    EXPECT_EQ(picker.kitRegular, &store->myOnlinePlayer->kit);
    // The picker dresses the same preview rider that the editor shows, so both menus show the same
    // choice.
    EXPECT_EQ(picker.studioPlayer.Get(), editor->StudioPlayerKit());
    EXPECT_EQ(harness.TextOf("UIStart/KitPicker/Panel/KredosBox/Kredos"), "5,000");

    // An owned garment: the free "None" socks.
    PressRow("None");
    EXPECT_EQ(store->myOnlinePlayer->kit.socks, "");
    ASSERT_TRUE(harness.Click("UIStart/KitPicker/Panel/ButtonBack"));
    game->RunFrames(2);
    ASSERT_TRUE(start->IsMenuShowing("MultiplayerEditPlayer"));
    ASSERT_TRUE(SaveAndWait());
    // The fallback differs from the expected value, so a missing key fails the check instead of
    // passing for it.
    EXPECT_EQ(StoredProfile()["kit"].value("socks", "?"), "");

    // A purchase: the server sells it once and the picker equips it.
    Open();
    // StoredProfile logged in again and replaced the profile, so the editor and the picker are
    // opened afresh to work on the new one.
    Tab("Kit");
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Kit/Categories/road/ButtonSocks"));
    game->RunFrames(2);
    PressRow("Brac Socks");
    // A garment that is not owned raises a question first and is not put on until the purchase
    // goes through.
    ASSERT_TRUE(global->IsMenuShowing("Confirm"));
    EXPECT_EQ(harness.TextOf("GameUI/Confirm/Panel/Message"), "Buy Brac Socks for €20 kredos?");
    global->ConfirmChoice();
    // The first choice has already closed the question, so this one must not send a second order.
    global->ConfirmChoice();  // a second tap on the gone question
    // The item and the new balance come in messages of their own, maybe frames apart.
    ASSERT_TRUE(Frames([&] {
        // Both conditions belong in one wait, because checking the balance as soon as the socks
        // appear could come too early.
        return store->myOnlinePlayer->kit.socks == "KitSocks_Brac" &&
               store->myOnlinePlayer->kredos == StartKredos - 20;
    }));
    // Leaves time for a second charge to show up: paying twice would bring the balance to 4960
    // instead of 4980.
    RunFramesOnWallClock(
        *game, [] { return false; }, 300);
    EXPECT_EQ(store->myOnlinePlayer->kredos, StartKredos - 20) << "paid once";
    const Engine::JsonNode stored = StoredProfile();
    EXPECT_EQ(stored.value("kredos", 0), StartKredos - 20);
    // Exactly one entry, which also shows that the repeated tap did not add the item twice.
    EXPECT_EQ(stored["inventory"], Engine::JsonNode::array({"KitSocks_Brac"}));
}

// Covers what the editor shows before anything is saved. The changes stay in the local profile,
// and the test leaves through Close and not Save.
TEST_F(OnlineRiderEditor, ThePreviewsPedalExpressionFaceViewAndKitCategory) {
    Open();
    Tab("Appearance");
    Player* appearance = editor->StudioPlayerApr();
    ASSERT_NE(appearance, nullptr);
    // The preview holds the same rider object as the profile, so an edit needs no copying to
    // become visible.
    EXPECT_EQ(appearance->rider, store->myOnlinePlayer->rider);
    EXPECT_NE(appearance, editor->StudioPlayerKit()) << "two previews";

    Kelm::Rider& rider = *store->myOnlinePlayer->rider;
    // Set directly to the upper end so that one press tests the wrap: next goes from 7 to 1, and
    // previous goes from 1 back to 7.
    rider.pex = 7;
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Appearance/PexNext"));
    EXPECT_EQ(rider.pex, 1);
    EXPECT_EQ(harness.TextOf(Editor + "Tabs/Appearance/PexLabel"), "Pedal Expression 1");
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Appearance/PexPrevious"));
    EXPECT_EQ(rider.pex, 7);

    Engine::Camera* camera = editor->mrtAprMenu->Camera();
    ASSERT_NE(camera, nullptr);
    // Noted before the first press, because the second press must bring back exactly this size and
    // not a fixed one.
    const float whole = camera->orthographicSize;
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Appearance/CamView"));
    EXPECT_FLOAT_EQ(camera->orthographicSize, 0.13f);
    // The preview may have no eyewear, so it is checked only when present: the close view of the
    // face must hide it.
    if (Engine::GameObject* eyewear = editor->studioEyewear.Get())
        EXPECT_FALSE(eyewear->ActiveSelf());
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Appearance/CamView"));
    EXPECT_FLOAT_EQ(camera->orthographicSize, whole);

    Tab("Kit");
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Kit/RiderImage/TTSwitch"));
    // One switch has to reach the editor, the picker and the preview rider together. If the picker
    // kept its old category, it would offer garments for the wrong kit.
    EXPECT_EQ(editor->currentCategory, "TT");
    EXPECT_EQ(harness.Get<UIKitPicker>("UIStart/KitPicker").currentCategory, "TT");
    EXPECT_EQ(editor->StudioPlayerKit()->CurrentDiscipline(), Kelm::Discipline::TimeTrial);
    EXPECT_TRUE(harness.IsShown(Editor + "Tabs/Kit/Categories/TT"));
    EXPECT_FALSE(harness.IsShown(Editor + "Tabs/Kit/Categories/road"));
    // The switch of the chosen category is greyed, which marks it as the current one.
    EXPECT_EQ(
        harness.Get<Engine::Button>(Editor + "Tabs/Kit/RiderImage/TTSwitch").colors.normalColor,
        Engine::Color(0.5f, 0.5f, 0.5f, 1));
    ASSERT_TRUE(harness.Click(Editor + "Tabs/Kit/RiderImage/RoadSwitch"));
    EXPECT_EQ(editor->StudioPlayerKit()->CurrentDiscipline(), Kelm::Discipline::Road);

    // An empty weight leaves the power figures per kilogram.
    Type("Tabs/Metrics/InputFieldWeight", "");
    // Watts are the per-kilogram figure times the weight, so an empty weight counts as zero and
    // gives 0 watts instead of an error.
    EXPECT_EQ(harness.TextOf(Editor + "Tabs/Power/Power20Mins/Power"), "0 watts");
    ASSERT_TRUE(harness.Click(Editor + "ButtonClose"));
    EXPECT_TRUE(start->IsMenuShowing("DashboardMultiplayer"));
}

// Repeats a whole string, which the character-filling constructor cannot do for a symbol that
// takes several bytes. Zero or fewer times gives an empty string.
std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Calls the name check directly, without the fixture, so it needs neither the booted game nor the
// servers.
TEST(OnlineRiderNames, TypedNamesArePlainTextOnOneLineOfBoundedLength) {
    struct Case {
        std::string first, last;
        // No value means that the names are accepted; otherwise it is the exact text of the
        // notice.
        std::optional<std::string> refusal;
    };
    const std::string longest(Kelm::Rider::MaxNameLength, 'e');
    // The limit applies to each name separately, as a first name of full length still passes
    // beside another last name. The bicycle symbol counts as two units, so 32 of them make 64 and
    // fit, while 33 make 66 and are over by 2.
    const Case cases[] = {
        {"Ines", "Moreau", std::nullopt},
        {"Ana <b>", "O'Neil & Co", std::nullopt},  // shown as typed, never as markup
        {longest, "\u00c9mile", std::nullopt},
        {"", "Moreau", "Enter a valid name"},
        {"Ines", " \t ", "Enter a valid name"},
        {"Ines\nX", "Moreau", "A name is one line of plain text"},
        {"Ines", "Mo\x7f", "A name is one line of plain text"},
        {longest + "e", "Moreau", "Name is too long. Shorten it by 1 character(s)."},
        // Counted in UTF-16 units, as the team names are.
        {"Ines", Repeat("\U0001F6B2", 32), std::nullopt},
        {"Ines", Repeat("\U0001F6B2", 33), "Name is too long. Shorten it by 2 character(s)."},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the one check below.
        SCOPED_TRACE(c.first + "|" + c.last);
        EXPECT_EQ(Kelm::Rider::NameRefusal(c.first, c.last), c.refusal);
    }
}

/*
 * Drives the equipment screen of a booted game against a simulated trainer, from choosing a role
 * through scanning, listing and pairing to live values and unpairing. The fixture boots the
 * runtime, fetches the screen and the Bluetooth component, and opens the equipment menu. Tests
 * then press buttons or call the screen directly, advance game time through the harness, and read
 * texts and visibility back from the object tree. Some tests feed discoveries or a control
 * response straight into the component to reach states that the simulated trainer does not produce
 * by itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/MainThreadDispatcher.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIEquipmentMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"

using namespace Engine;
using Kelm::Bluetooth::ServiceType;

namespace {

constexpr const char* Rows = "GameUI/Devices/Panel/List/Content";
// The role buttons serve as base paths: tests append "/Device" for the paired device's name and
// "/Value" for its reading.
constexpr const char* Power = "UIStart/Equipment/Categories/PowerSpeed/Button_PowerSource";
constexpr const char* Controllable =
    "UIStart/Equipment/Categories/Controllable/Button_Controllable";

// The booted game (base and menu scenes) with the simulated trainer as its only back end.
class EquipmentScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before Boot so that the setting is in place when the game starts. It belongs
        // to the process and is not restored after the test.
        setenv("TAVRIN_BLUETOOTH", "simulated", 1);
        runtime.Scenes().loadLatencyFrames = 0;
        ASSERT_TRUE(GameBoot::Boot(runtime));
        // Without a web service the content pass shows its own notices; these tests read the
        // screen's notices alone.
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        // The screen is looked up only after these frames; with the load latency set to zero,
        // three are enough for it to exist.
        runtime.RunFrames(3);
        screen = runtime.FindObjectOfType<UIEquipmentMenu>().Get();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use this pointer without checking it.
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(Vendor::Bluetooth, nullptr);
        component = Vendor::Bluetooth->Component.Get();
        UIStart::Instance()->UI()->ShowMenuImmediate("Equipment");
        runtime.Step();
    }
    void Seconds(float seconds) { harness.AdvanceSeconds(seconds); }
    // The list's rows, which all carry the template's name.
    std::vector<GameObject*> RowObjects() const {
        std::vector<GameObject*> rows;
        for (Transform* child : harness.Find(Rows).transform.Children())
            rows.push_back(child->gameObject);
        return rows;
    }
    // Looks the row up afresh on each call. Fetch it again after time has passed, since a rebuilt
    // list may have replaced the object. A bad index, including a negative one, throws from at().
    GameObject& Row(int index) const { return *RowObjects().at(static_cast<std::size_t>(index)); }
    // The row of the device of that name.
    GameObject& RowNamed(const std::string& name) const {
        // The first match wins, so device names should be unique within a test that uses this.
        for (GameObject* row : RowObjects()) {
            if (TextIn(*row, "Name") == name)
                return *row;
        }
        throw std::runtime_error("no row for " + name);
    }
    // Throws on a missing path, so a renamed layout object fails the test with its path instead of
    // a null dereference.
    static GameObject& In(GameObject& row, const std::string& path) {
        Transform* found = row.transform.Find(path);
        if (found == nullptr)
            throw std::runtime_error("no " + path + " in the row");
        return *found->gameObject;
    }
    static std::string TextIn(GameObject& row, const std::string& path) {
        return In(row, path).GetComponent<Text>()->text;
    }
    static bool ShownIn(GameObject& row, const std::string& path) {
        // Takes the ancestors into account: an object under a hidden parent counts as not shown.
        return In(row, path).ActiveInHierarchy();
    }
    static void ClickIn(GameObject& row, const std::string& path) {
        // A failed ASSERT here returns from this helper only; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(In(row, path).GetComponent<Button>()->Press());
    }
    bool Shown(const std::string& path) const { return harness.Find(path).ActiveInHierarchy(); }
    void Open(const char* role) {
        // Goes straight to the screen and skips the role button; the button's own wiring is
        // covered by the test that clicks it.
        screen->ShowDevicesMenu(role);
        Seconds(2.2);  // the scan reports and the list rebuilds
    }

    // Declared before the harness, which takes a reference to it, and therefore destroyed after
    // it. The raw pointers below refer to objects of this runtime.
    Runtime runtime;
    UITestHarness harness{runtime};
    UIEquipmentMenu* screen = nullptr;
    BracBluetoothComponent* component = nullptr;
};

}  // namespace

TEST_F(EquipmentScreen, TheLayoutsHoldEveryPathTheScreenLooksUp) {
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // offending entries.
    EXPECT_EQ(ScreenContracts::Violations(*screen, UIEquipmentMenu::RequiredPaths(*screen)),
              std::vector<std::string>{});
    EXPECT_FALSE(harness.IsShown("GameUI/Devices/Panel/Connecting"));
}

TEST_F(EquipmentScreen, NothingIsPairedAtFirst) {
    screen->OnShowMenuEquipment();
    for (const char* status : {"DevicePow", "DeviceCtrl", "DeviceHR", "DeviceCad"}) {
        // Both marks are checked because they are separate objects: showing one does not prove
        // that the other is hidden.
        EXPECT_TRUE(Shown(std::string("UIStart/Equipment/") + status + "/Question")) << status;
        EXPECT_FALSE(Shown(std::string("UIStart/Equipment/") + status + "/Tick")) << status;
    }
    EXPECT_EQ(harness.TextOf(std::string(Power) + "/Device"), "");
}

TEST_F(EquipmentScreen, ARoleButtonScansAndListsTheSuitableDevices) {
    harness.Click(Power);
    // Read before any time is advanced, so the label must be set by the click itself and not by a
    // scan result.
    EXPECT_EQ(harness.TextOf("GameUI/Devices/Panel/Scanning/Label"),
              "Scanning for power meters...");
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing("Devices"));
    Seconds(2.2);
    ASSERT_EQ(RowObjects().size(), 1u);
    GameObject& row = Row(0);
    EXPECT_EQ(TextIn(row, "Name"), "Simulated Trainer");
    EXPECT_EQ(TextIn(row, "Status"), "Not connected");
    EXPECT_TRUE(ShownIn(row, "PairButton"));
    EXPECT_FALSE(ShownIn(row, "UnpairButton"));
    EXPECT_FALSE(ShownIn(row, "Tick"));
    // -55 dBm: three bars.
    EXPECT_TRUE(ShownIn(row, "Image/Bar3"));
    EXPECT_FALSE(ShownIn(row, "Image/Bar4"));
}

TEST_F(EquipmentScreen, PairingConnectsAssignsAndShowsTheLiveValue) {
    Open("Power");
    ClickIn(Row(0), "PairButton");
    // The panel must appear in the same call as the click; the connection itself needs the time
    // advanced below.
    EXPECT_TRUE(harness.IsShown("GameUI/Devices/Panel/Connecting"));
    EXPECT_EQ(harness.TextOf("GameUI/Devices/Panel/Connecting/Label"),
              "Connecting to Simulated Trainer...");
    Seconds(1.0);
    EXPECT_FALSE(harness.IsShown("GameUI/Devices/Panel/Connecting"));
    ASSERT_TRUE(Vendor::Bluetooth->IsDeviceConnected(ServiceType::Power));
    Seconds(2.2);
    // Fetched again because the list has been rebuilt since the click.
    GameObject& row = Row(0);
    EXPECT_EQ(TextIn(row, "Status"), "Connected");
    EXPECT_TRUE(ShownIn(row, "UnpairButton"));
    EXPECT_TRUE(ShownIn(row, "Tick"));
    EXPECT_EQ(harness.TextOf(std::string(Power) + "/Device"), "Simulated Trainer");
    // The expected text is built from the component's current reading, so a reading of 150 would
    // have to show as "150w".
    EXPECT_EQ(harness.TextOf(std::string(Power) + "/Value"),
              std::to_string(component->Readings.Power) + "w");
    // Without this check, a reading stuck at zero would pass the comparison above as "0w".
    EXPECT_GT(component->Readings.Power, 0);
    EXPECT_TRUE(Shown("UIStart/Equipment/DevicePow/Tick"));
    EXPECT_FALSE(Shown("UIStart/Equipment/DevicePow/Question"));
    // Closing stops the scan and hides the panel.
    screen->StopScanAndCloseTap();
    Seconds(0.5);
    EXPECT_FALSE(GameUI::Instance()->IsMenuShowing("Devices"));
}

TEST_F(EquipmentScreen, UnpairingOneOfSeveralRolesKeepsTheTrainerConnected) {
    Open("Power");
    ClickIn(Row(0), "PairButton");
    Seconds(1.0);
    Open("Controllable");
    ClickIn(Row(0), "PairButton");  // already connected: assigned at once
    EXPECT_TRUE(Vendor::Bluetooth->IsDeviceConnected(ServiceType::Controllable));
    // Taken while Power is still paired, so the device can still be inspected once the role has
    // let go of it.
    auto trainer = Vendor::Bluetooth->GetConnectedDevice(ServiceType::Power);
    // The list is reopened for each role because the unpair button acts on the role the list was
    // opened for.
    Open("Power");
    ClickIn(Row(0), "UnpairButton");
    EXPECT_FALSE(Vendor::Bluetooth->IsDeviceConnected(ServiceType::Power));
    // The Controllable role still uses the trainer, so giving up Power must not close the shared
    // connection.
    EXPECT_TRUE(trainer->Connected);
    std::vector<std::string> subscribed;
    for (const auto* c : trainer->GetCharacteristicsSubscribed())
        subscribed.push_back(c->FullUUID());
    // Exactly one subscription may remain; anything else would mean that Power's were left behind
    // or that Controllable lost its own.
    EXPECT_EQ(subscribed, std::vector<std::string>{
                              Kelm::Bluetooth::BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA});
    Open("Controllable");
    ClickIn(Row(0), "UnpairButton");  // its last role: disconnected
    EXPECT_FALSE(trainer->Connected);
    EXPECT_FALSE(Vendor::Bluetooth->IsDeviceConnected(ServiceType::Controllable));
}

TEST_F(EquipmentScreen, PairingASecondDeviceUnpairsTheFirst) {
    // Reported by hand before the scan, with no simulated device behind it, so it is listed beside
    // the trainer but cannot complete a connection.
    component->HandleDiscoverDevice("HR-2", "Strap", {"180D"}, -70);
    Open("Heartrate");
    ASSERT_EQ(RowObjects().size(), 2u);
    ClickIn(RowNamed("Simulated Trainer"), "PairButton");
    Seconds(1.0);
    auto trainer = Vendor::Bluetooth->GetConnectedDevice(ServiceType::Heartrate);
    ASSERT_TRUE(trainer);
    ClickIn(RowNamed("Strap"), "PairButton");  // it never answers
    // No time has passed since the click: the first device is released at once, not when the
    // second one answers.
    EXPECT_FALSE(trainer->Connected);
    EXPECT_FALSE(Vendor::Bluetooth->IsDeviceConnected(ServiceType::Heartrate));
    // One second of game time is enough for the unanswered attempt to be given up and reported.
    Seconds(1.0);
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing("Notice"));
    EXPECT_EQ(harness.TextOf("GameUI/Notice/Panel/Message"),
              "Pairing failed to Strap. Is it still turned on and in range?");
    EXPECT_FALSE(harness.IsShown("GameUI/Devices/Panel/Connecting"));
}

TEST_F(EquipmentScreen, SignalBarsFollowTheSignalStrength) {
    struct Bars {
        double rssi;
        int bars;
    };
    // The value 127 must give no bars although it is the largest number here. The pair -100 and
    // -95 encloses the point where the first bar appears.
    for (const Bars& c : std::vector<Bars>{{127, 0}, {-100, 0}, {-95, 1}, {-50, 3}, {-20, 4}}) {
        // The same id is reported again with a new strength. RowNamed returns the first match, so
        // a leftover row with the old strength would give a wrong count.
        component->HandleDiscoverDevice("X", "Strap", {"180D"}, c.rssi);
        Open("Heartrate");
        GameObject& row = RowNamed("Strap");
        int shown = 0;
        // Counts the visible bars without checking which ones they are.
        for (int bar = 1; bar <= 4; ++bar)
            shown += ShownIn(row, "Image/Bar" + std::to_string(bar)) ? 1 : 0;
        EXPECT_EQ(shown, c.bars) << c.rssi;
    }
}

TEST_F(EquipmentScreen, WithBluetoothOffARoleShowsANoticeAndNoList) {
    Vendor::Bluetooth->Enabled = false;
    screen->ShowDevicesMenu("Power");
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing("Notice"));
    EXPECT_EQ(harness.TextOf("GameUI/Notice/Panel/Message"),
              "Bluetooth is not enabled. Please enable it or grant permission in your settings.");
    EXPECT_FALSE(GameUI::Instance()->IsMenuShowing("Devices"));
    // The back end reports Bluetooth on after the new start: the next tap works.
    runtime.Step();
    screen->ShowDevicesMenu("Power");
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing("Devices"));
}

TEST_F(EquipmentScreen, ATrainerThatRefusesControlSaysSo) {
    Open("Controllable");
    ClickIn(Row(0), "PairButton");
    Seconds(1.0);
    // Establishes that the text is empty before the refusal, so the later match can only come from
    // the injected response.
    EXPECT_EQ(harness.TextOf(std::string(Controllable) + "/Value"), "");
    component->ControlResponse = Kelm::Bluetooth::ControlPointResponse{0x00, 0x05};
    // Called directly, with no time advanced in between, so nothing can replace the injected
    // response before it is shown.
    screen->UpdateDeviceDataUI();
    EXPECT_EQ(harness.TextOf(std::string(Controllable) + "/Value"),
              UIEquipmentMenu::ControlRefusedText);
}

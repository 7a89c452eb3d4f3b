/*
 * Pairs Bluetooth devices with sensor roles and keeps the screen current by polling. Tapping a
 * role stores it in currentServiceType, starts a scan and opens the device panel; from then on the
 * list, the pair and unpair buttons and the role's slot all work on that stored role. The slots
 * themselves live in the Bluetooth manager, and this screen reads them back on each refresh
 * instead of keeping its own copy. While the screen is visible, Update rebuilds the device list
 * and refreshes the live values on two separate timers. LookUp fills the handles first, since the
 * device panel sits under the base container and not under this screen.
 */
#include "Scripts/UI/Menus/UIEquipmentMenu.h"

#include <fmt/format.h>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/AsciiText.h"

using Engine::GameObject;
using Kelm::Bluetooth::BluetoothMeta;
using Kelm::Bluetooth::ServiceType;

namespace {

// Unscaled time keeps the refresh intervals running at normal speed when the game's time scale is
// changed or set to zero.
double RealTime() {
    return Engine::Time::UnscaledTime();
}

// Gives nullptr both when there is no manager and when the manager's component handle is empty, so
// callers need a single test.
BracBluetoothComponent* LinkComponent() {
    return Vendor::Bluetooth != nullptr ? Vendor::Bluetooth->Component.Get() : nullptr;
}

}  // namespace

// Paths are relative to the "Categories" object. Each button also has the children "Device" and
// "Value", which the refresh methods fill by appending to these paths.
const std::vector<UIEquipmentMenu::RoleButton> UIEquipmentMenu::RoleButtons{
    {"PowerSpeed/Button_PowerSource", ServiceType::Power},
    {"PowerSpeed/Button_SpeedSensor", ServiceType::Speed},
    {"Controllable/Button_Controllable", ServiceType::Controllable},
    {"HeartRate/Button_HeartRate", ServiceType::Heartrate},
    {"Cadence/Button_Cadence", ServiceType::Cadence},
};

// One image can stand for several roles: DevicePow gets its tick when either the power or the
// speed slot is filled, and its question mark only when both are empty.
const std::vector<UIEquipmentMenu::RoleStatus> UIEquipmentMenu::RoleStatuses{
    {"DevicePow", {ServiceType::Power, ServiceType::Speed}},
    {"DeviceCtrl", {ServiceType::Controllable}},
    {"DeviceHR", {ServiceType::Heartrate}},
    {"DeviceCad", {ServiceType::Cadence}},
};

void UIEquipmentMenu::Reflect(Engine::TypeBuilder<UIEquipmentMenu>& t) {
    t.Field("parentCg", &UIEquipmentMenu::parentCg)
        .Message("OnShowMenuEquipment", &UIEquipmentMenu::OnShowMenuEquipment)
        .Message("ShowDevicesMenu", &UIEquipmentMenu::ShowDevicesMenu)
        .Message("RefreshDevices", &UIEquipmentMenu::RefreshDevices)
        .Message("StopScanAndCloseTap", &UIEquipmentMenu::StopScanAndCloseTap);
}

// ShowDevicesMenu puts this text in lower case inside a sentence, so Power becomes "Scanning for
// power meters...". The default branch also covers ServiceType::None.
std::string UIEquipmentMenu::ScanningLabel(ServiceType type) {
    switch (type) {
        case ServiceType::Power:
            return "Power Meters";
        case ServiceType::Speed:
            return "Speed Sensors";
        case ServiceType::Cadence:
            return "Cadence Sensors";
        case ServiceType::Controllable:
            return "Controllables";
        case ServiceType::Heartrate:
            return "Heart Rate Monitors";
        default:
            return "Devices";
    }
}

// Fills only handles that are still empty, so it can be called at the start of each entry point
// and picks up objects that were not there on an earlier call. The screen's own parts are looked
// up before the container test, so they are found even when the base container is missing.
void UIEquipmentMenu::LookUp() {
    if (!ui) {
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    }
    if (!categories) {
        if (Engine::Transform* found = transform->Find("Categories"))
            categories = found->gameObject->GetComponent<GameUI>();
    }
    if (!parentCg)
        parentCg = GetComponent<Engine::CanvasGroup>();
    GameUI* container = ui.Get();
    if (container == nullptr)
        return;
    Engine::Transform& root = *container->transform;
    if (!uiDevicesList) {
        if (Engine::Transform* found = root.Find(DevicesListPath))
            uiDevicesList = found->gameObject->GetComponent<UIList>();
    }
    if (!devicesLabel) {
        if (Engine::Transform* found = root.Find(DevicesLabelPath))
            devicesLabel = found->gameObject->GetComponent<Engine::Text>();
    }
    if (!connectingCoverScreen) {
        if (Engine::Transform* found = root.Find(ConnectingPath))
            connectingCoverScreen = found->gameObject->GetComponent<Engine::CanvasGroup>();
    }
}

// LookUp has to run first, because both the cover and the panel buttons are reached through
// handles it fills. The cover is hidden with a zero duration so that it does not fade out at
// start.
void UIEquipmentMenu::Start() {
    LookUp();
    if (Engine::CanvasGroup* cover = connectingCoverScreen.Get())
        GameUI::HideCanvasGroup(*cover, true, 0.0f);
    WirePanelButtons();
}

void UIEquipmentMenu::WirePanelButtons() {
    GameUI* container = ui.Get();
    if (container == nullptr)
        return;
    const Engine::Handle<UIEquipmentMenu> self = SelfAs<UIEquipmentMenu>();
    // Adds one listener and records its token with the button. A path without a Button is skipped,
    // and then there is nothing to remove later.
    const auto wire = [&](const char* path, void (UIEquipmentMenu::*action)()) {
        Engine::Transform* found = container->transform->Find(path);
        auto button =
            found != nullptr ? found->gameObject->GetComponent<Engine::Button>() : nullptr;
        if (!button)
            return;
        const int token = button->onClick.AddListener([self, action] {
            if (UIEquipmentMenu* screen = self.Get())
                (screen->*action)();
        });
        wired.push_back({button, token});
    };
    wire(ClosePath, &UIEquipmentMenu::StopScanAndCloseTap);
    wire(RefreshPath, &UIEquipmentMenu::RefreshDevices);
}

// The panel buttons belong to the base container and can outlive this screen, so its listeners are
// taken off here. A button that was destroyed first gives an empty handle and is skipped.
void UIEquipmentMenu::OnDestroy() {
    for (const Wired& entry : wired) {
        if (Engine::Button* button = entry.button.Get())
            button->onClick.RemoveListener(entry.token);
    }
    wired.clear();
}

void UIEquipmentMenu::Update() {
    // A fully transparent group counts as hidden, and then neither timer does any work. Both
    // timers keep their old times meanwhile, so a screen shown again after a long pause refreshes
    // on its first visible frame.
    const Engine::CanvasGroup* group = parentCg.Get();
    if (group == nullptr || group->alpha <= 0.0f)
        return;
    // The test is strict: after a rebuild at 10.0 seconds, the next comes on the first frame later
    // than 12.0.
    if (RealTime() - lastUpdateDeviceList > ListInterval) {
        RebuildList();
        lastUpdateDeviceList = RealTime();
    }
    if (RealTime() - lastUpdateDeviceData > DataInterval) {
        UpdateDeviceDataUI();
        lastUpdateDeviceData = RealTime();
    }
}

std::shared_ptr<Kelm::Bluetooth::Device> UIEquipmentMenu::ConnectedDevice() const {
    return Vendor::Bluetooth != nullptr ? Vendor::Bluetooth->GetConnectedDevice(currentServiceType)
                                        : nullptr;
}

void UIEquipmentMenu::OnShowMenuEquipment() {
    LookUp();
    if (GameUI* roles = categories.Get())
        roles->ShowDefault();
    SetupEquipmentUI();
}

void UIEquipmentMenu::ShowDevicesMenu(const std::string& type) {
    LookUp();
    GameUI* container = ui.Get();
    if (container != nullptr)
        container->Click();
    Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    if (manager != nullptr && !manager->Enabled)
        manager->Initialize();
    // Enabled is read a second time because Initialize above may have switched it on. If it is
    // still off, the user gets a notice and the panel stays closed.
    if (manager == nullptr || !manager->Enabled) {
        if (container != nullptr)
            container->Notice(
                "Bluetooth is not enabled. Please enable it or grant permission in your settings.");
        return;
    }
    // The role arrives as text and must match an enum name. An unknown name leaves
    // currentServiceType as it was and opens nothing.
    const std::optional<ServiceType> role = FindEnumByName<ServiceType>(type);
    if (!role) {
        Engine::Log::Error("Equipment: no sensor role named '{}'", type);
        return;
    }
    // Must be set before the next two calls: the scan, the list and the slot lookup all read it.
    currentServiceType = *role;
    RefreshDevices();
    RebuildList();
    if (Engine::Text* label = devicesLabel.Get())
        label->SetPlainText("Scanning for " +
                            Engine::AsciiText::ToLower(ScanningLabel(currentServiceType)) + "...");
    if (container != nullptr)
        container->ShowMenu("Devices", true);
}

// Only starts the scan. Devices it finds later reach the list through the timed rebuild in Update.
void UIEquipmentMenu::RefreshDevices() {
    if (BracBluetoothComponent* component = LinkComponent())
        component->Scan(currentServiceType);
}

void UIEquipmentMenu::StopScanAndCloseTap() {
    if (Vendor::Bluetooth != nullptr)
        Vendor::Bluetooth->StopScan();
    // The close button is on the device panel, which belongs to the base container.
    if (GameUI* container = ui.Get())
        container->HideMenuTap("Devices");
}

// Refreshes the list, the role slots and the live values together, so a change in pairing shows
// everywhere at once. With Bluetooth off the list is emptied, so no row offers a device that can't
// be paired.
void UIEquipmentMenu::RebuildList() {
    LookUp();
    UIList* list = uiDevicesList.Get();
    if (Vendor::Bluetooth == nullptr || !Vendor::Bluetooth->Enabled) {
        if (list != nullptr)
            list->Clear();
        return;
    }
    BuildList(currentServiceType);
    SetupEquipmentUI();
    UpdateDeviceDataUI();
    // Comes last, once the new rows exist; without it the timed rebuild could move the list under
    // the user's finger.
    if (list != nullptr)
        list->RestoreScrollPosition();
}

void UIEquipmentMenu::BuildList(ServiceType type) {
    UIList* list = uiDevicesList.Get();
    BracBluetoothComponent* component = LinkComponent();
    if (list == nullptr || component == nullptr)
        return;
    const std::vector<std::shared_ptr<Device>> devices =
        component->GetDevicesFor(type).GetDevices();
    // The tap handler for the row itself is empty on purpose: pairing goes through the row's own
    // two buttons, bound in DecorateRow.
    list->Build<std::shared_ptr<Device>>(
        devices, [](const std::shared_ptr<Device>&) {},
        [this](const std::shared_ptr<Device>& device, GameObject& row, int) {
            DecorateRow(device, row);
        });
}

// A missing path is skipped silently, here and in SetText. RequiredPaths names the expected
// children, so a new path used with either helper belongs there too.
void UIEquipmentMenu::Show(GameObject& root, const std::string& path, bool shown) {
    if (Engine::Transform* found = root.transform.Find(path))
        found->gameObject->SetActive(shown);
}

void UIEquipmentMenu::SetText(GameObject& root, const std::string& path,
                              const std::string& text) const {
    if (Engine::Transform* found = root.transform.Find(path)) {
        if (auto label = found->gameObject->GetComponent<Engine::Text>())
            label->SetPlainText(text);
    }
}

void UIEquipmentMenu::DecorateRow(const std::shared_ptr<Device>& device, GameObject& row) {
    const std::shared_ptr<Device> inSlot = ConnectedDevice();
    // Compares ids, not pointers, so a different Device object with the same id still counts as
    // paired.
    const bool paired = inSlot && inSlot->id == device->id;
    SetText(row, "Name", device->name);
    if (paired) {
        if (Engine::Transform* name = row.transform.Find("Name")) {
            Engine::RectTransform& rect = Engine::RectTransform::Ensure(*name->gameObject);
            // Changes only the x offset of a paired row's name; y keeps the value from the
            // template.
            rect.SetOffsetMin({80.0f, rect.OffsetMin().y});
        }
    }
    Show(row, "PairButton", !paired);
    Show(row, "UnpairButton", paired);
    const Engine::Handle<UIEquipmentMenu> self = SelfAs<UIEquipmentMenu>();
    // The listener holds its own shared pointer to the device, so the device stays alive as long
    // as the button can be tapped. The row reference is used only while binding and is not kept by
    // the listener.
    const auto bind = [&row, self, device](const char* path, bool pair) {
        Engine::Transform* found = row.transform.Find(path);
        auto button =
            found != nullptr ? found->gameObject->GetComponent<Engine::Button>() : nullptr;
        if (!button)
            return;
        button->onClick.AddListener([self, device, pair] {
            UIEquipmentMenu* screen = self.Get();
            if (screen == nullptr)
                return;
            if (GameUI* container = screen->ui.Get())
                container->Click();
            if (pair)
                screen->ConnectToDevice(device);
            else
                screen->DisconnectDevice(device);
        });
    };
    bind("PairButton", true);
    bind("UnpairButton", false);
    // A reading of exactly 127 is treated as -100, which lights no bar; left as it is, it would
    // light all four. The tests are strict, so -70 lights bars 1 and 2, and -100 lights none.
    const double rssi = device->rssi == 127.0 ? -100.0 : device->rssi;
    Show(row, "Image/Bar1", rssi > -100.0);
    Show(row, "Image/Bar2", rssi > -90.0);
    Show(row, "Image/Bar3", rssi > -60.0);
    Show(row, "Image/Bar4", rssi > -30.0);
    Show(row, "Tick", paired);
    SetText(row, "Status", paired ? "Connected" : "Not connected");
}

void UIEquipmentMenu::SetupEquipmentUI() {
    LookUp();
    Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    // Without a manager each role counts as empty, so names are cleared and question marks shown
    // instead of keeping old text.
    const auto holder = [manager](ServiceType role) {
        return manager != nullptr ? manager->GetConnectedDevice(role) : nullptr;
    };
    if (GameUI* roles = categories.Get()) {
        for (const RoleButton& button : RoleButtons) {
            const std::shared_ptr<Device> device = holder(button.role);
            SetText(*roles->gameObject, std::string(button.path) + "/Device",
                    device ? device->name : "");
        }
    }
    for (const RoleStatus& status : RoleStatuses) {
        bool held = false;
        for (ServiceType role : status.roles)
            held = held || holder(role) != nullptr;
        Show(*gameObject, std::string(status.path) + "/Tick", held);
        Show(*gameObject, std::string(status.path) + "/Question", !held);
    }
}

void UIEquipmentMenu::UpdateDeviceDataUI() {
    GameUI* roles = categories.Get();
    Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    const BracBluetoothComponent* component = LinkComponent();
    if (roles == nullptr || manager == nullptr || component == nullptr)
        return;
    const Kelm::Readings& readings = component->Readings;
    for (const RoleButton& button : RoleButtons) {
        // Starts empty and is written for each role, so the value of a device that has dropped out
        // is erased. A connected power source reading 250 shows "250w".
        std::string value;
        if (manager->IsDeviceConnected(button.role)) {
            switch (button.role) {
                case ServiceType::Power:
                    value = fmt::format("{}w", readings.Power);
                    break;
                case ServiceType::Speed:
                    value = Vendor::GetSpeedString(static_cast<float>(readings.Speed), Unit::Auto);
                    break;
                case ServiceType::Heartrate:
                    value = std::to_string(readings.Heartrate);
                    break;
                case ServiceType::Cadence:
                    value = std::to_string(readings.Cadence);
                    break;
                case ServiceType::Controllable:
                    // No live value; a trainer that will not be controlled says so.
                    value = component->ControlRefused() ? ControlRefusedText : "";
                    break;
                // No entry in RoleButtons has this role; the case completes the switch over the
                // enum.
                case ServiceType::None:
                    break;
            }
        }
        SetText(*roles->gameObject, std::string(button.path) + "/Value", value);
    }
}

void UIEquipmentMenu::ConnectToDevice(const std::shared_ptr<Device>& device) {
    if (!device)
        return;
    if (Engine::CanvasGroup* cover = connectingCoverScreen.Get()) {
        SetText(*cover->gameObject, "Label", "Connecting to " + device->name + "...");
        GameUI::ShowCanvasGroup(*cover, true);
    }
    // The role's slot is freed before the new attempt. If the attempt then fails, the earlier
    // device is not put back.
    if (const std::shared_ptr<Device> previous = ConnectedDevice())
        DisconnectDevice(previous);
    const Engine::Handle<UIEquipmentMenu> self = SelfAs<UIEquipmentMenu>();
    // May run at once or later from the Bluetooth component, so it reaches the screen through a
    // handle and keeps the device alive itself. The cover is hidden first, on success and failure
    // alike, so neither outcome leaves it over the panel.
    const auto completion = [self, device](bool success) {
        UIEquipmentMenu* screen = self.Get();
        if (screen == nullptr)
            return;
        if (Engine::CanvasGroup* cover = screen->connectingCoverScreen.Get())
            GameUI::HideCanvasGroup(*cover, true, 0.0f);
        if (success) {
            // The slot is filled before RebuildList, which reads it to show the row as paired.
            if (Vendor::Bluetooth != nullptr)
                Vendor::Bluetooth->SetConnectedDevice(screen->currentServiceType, device);
            screen->RebuildList();
        } else if (GameUI* container = screen->ui.Get()) {
            container->Notice("Pairing failed to " + device->name +
                              ". Is it still turned on and in range?");
        }
    };
    BracBluetoothComponent* component = LinkComponent();
    // A device that already has a link, for example a trainer paired for another role, goes
    // straight into the slot without connecting again. With no component to connect through, the
    // attempt is reported as failed, which also removes the cover.
    if (device->Connected)
        completion(true);
    else if (component != nullptr)
        component->ConnectToDevice(device, completion);
    else
        completion(false);
}

void UIEquipmentMenu::DisconnectDevice(const std::shared_ptr<Device>& device) {
    Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    if (!device || manager == nullptr)
        return;
    // Counts the slots this device fills, since one device can serve several roles and the link
    // may be cut only when no other role needs it.
    int held = 0;
    for (ServiceType role : {ServiceType::Power, ServiceType::Controllable, ServiceType::Heartrate,
                             ServiceType::Speed, ServiceType::Cadence}) {
        const std::shared_ptr<Device> inSlot = manager->GetConnectedDevice(role);
        held += inSlot && inSlot->id == device->id ? 1 : 0;
    }
    // Take a trainer in both the Power and Controllable slots, unpaired from Power: held is 2, so
    // only the characteristics unique to Power are unsubscribed and that slot is cleared, while
    // the link stays up for control. With held at 1, the whole device is disconnected and
    // unassociated.
    if (held >= 2) {
        const auto unique =
            BluetoothMeta::CharacteristicsForServiceTypeUnique.find(currentServiceType);
        for (Kelm::Bluetooth::Characteristic* characteristic :
             device->GetCharacteristicsSubscribed()) {
            // A role without an entry in the table has nothing of its own to unsubscribe; its slot
            // is still cleared below.
            if (unique == BluetoothMeta::CharacteristicsForServiceTypeUnique.end())
                break;
            for (const Kelm::Bluetooth::ServiceCharPair& pair : unique->second) {
                if (characteristic->FullUUID() == pair.characteristicUUID)
                    characteristic->Unsubscribe();
            }
        }
        manager->SetConnectedDevice(currentServiceType, nullptr);
    } else {
        manager->DisconnectDevice(device->id);
        manager->UnassociateConnectedDevice(*device);
    }
    RebuildList();
}

// Lists the children that the lookups and refresh methods depend on. Ticks, question marks and
// signal bars carry no component type, because the code only switches their objects on and off.
std::vector<ScreenPath> UIEquipmentMenu::RequiredPaths(const UIEquipmentMenu& screen) {
    std::vector<ScreenPath> paths{Requires<GameUI>("Categories")};
    for (const RoleButton& button : RoleButtons) {
        const std::string path = std::string("Categories/") + button.path;
        paths.push_back(Requires<Engine::Button>(path));
        paths.push_back(Requires<Engine::Text>(path + "/Device"));
        paths.push_back(Requires<Engine::Text>(path + "/Value"));
    }
    for (const RoleStatus& status : RoleStatuses) {
        paths.push_back({std::string(status.path) + "/Tick"});
        paths.push_back({std::string(status.path) + "/Question"});
    }
    // The device panel lives in the base scene; checked when it is loaded.
    if (const GameUI* container = GameUI::Instance()) {
        const GameObject* base = container->gameObject;
        paths.push_back(Requires<UIList>(DevicesListPath, base));
        paths.push_back(Requires<Engine::Text>(DevicesLabelPath, base));
        paths.push_back(Requires<Engine::CanvasGroup>(ConnectingPath, base));
        paths.push_back(Requires<Engine::Text>(std::string(ConnectingPath) + "/Label", base));
        paths.push_back(Requires<Engine::Button>(ClosePath, base));
        paths.push_back(Requires<Engine::Button>(RefreshPath, base));
        // The row template is reached through uiDevicesList, which LookUp fills, so its paths are
        // added only once the list has been found. They are relative to the row and match the
        // names DecorateRow uses.
        if (const UIList* list = screen.uiDevicesList.Get(); list != nullptr) {
            if (const GameObject* row = list->listItemTemplate.Get()) {
                paths.push_back(Requires<Engine::Text>("Name", row));
                paths.push_back(Requires<Engine::Button>("PairButton", row));
                paths.push_back(Requires<Engine::Button>("UnpairButton", row));
                for (const char* bar : {"Image/Bar1", "Image/Bar2", "Image/Bar3", "Image/Bar4"})
                    paths.push_back({bar, nullptr, row});
                paths.push_back({"Tick", nullptr, row});
                paths.push_back(Requires<Engine::Text>("Status", row));
            }
        }
    }
    return paths;
}

TAVRIN_REGISTER_COMPONENT(UIEquipmentMenu);
TAVRIN_SCREEN_CONTRACT(UIEquipmentMenu);

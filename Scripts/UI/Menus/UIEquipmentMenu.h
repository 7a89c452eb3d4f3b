#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/Device.h"
#include "Scripts/BracBluetooth/ServiceType.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/UIList.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class BracBluetoothComponent;
namespace Kelm::Bluetooth {
class BracBluetoothManager;
}

// The front-end screen "Equipment": pairs trainers and sensors by role. For the chosen role
// it scans, lists the suitable devices with their signal strength on the base container's
// "Devices" panel, connects and assigns a device to the role's slot, unpairs it again, and
// shows the live value of each paired role. Pairings last until the device disconnects, is
// unpaired or the program ends.
class UIEquipmentMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIEquipmentMenu, Engine::Component)
public:
    using Device = Kelm::Bluetooth::Device;
    using ServiceType = Kelm::Bluetooth::ServiceType;

    static void Reflect(Engine::TypeBuilder<UIEquipmentMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIEquipmentMenu& screen);

    static constexpr const char* DevicesListPath = "Devices/Panel/List";
    static constexpr const char* DevicesLabelPath = "Devices/Panel/Scanning/Label";
    static constexpr const char* ConnectingPath = "Devices/Panel/Connecting";
    static constexpr const char* ClosePath = "Devices/Panel/Close";
    static constexpr const char* RefreshPath = "Devices/Panel/Refresh";
    static constexpr const char* ControlRefusedText = "Trainer refused control";
    static constexpr double ListInterval = 2.0;
    static constexpr double DataInterval = 0.5;

    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> categories;
    Engine::Handle<UIList> uiDevicesList;
    Engine::Handle<Engine::Text> devicesLabel;
    Engine::Handle<Engine::CanvasGroup> connectingCoverScreen;
    Engine::Handle<Engine::CanvasGroup> parentCg;
    ServiceType currentServiceType = ServiceType::None;
    double lastUpdateDeviceList = 0.0;
    double lastUpdateDeviceData = 0.0;

    std::shared_ptr<Device> ConnectedDevice() const;

    void OnShowMenuEquipment();
    void ShowDevicesMenu(const std::string& type);
    void RefreshDevices();
    void StopScanAndCloseTap();
    void ConnectToDevice(const std::shared_ptr<Device>& device);
    void DisconnectDevice(const std::shared_ptr<Device>& device);
    void RebuildList();
    void BuildList(ServiceType type);
    void SetupEquipmentUI();
    void UpdateDeviceDataUI();

    // The role buttons under "Categories" and their roles, in the order the screen shows them.
    struct RoleButton {
        const char* path;
        ServiceType role;
    };
    static const std::vector<RoleButton> RoleButtons;
    // The status images under the screen: a tick when a device holds the roles, else a
    // question mark.
    struct RoleStatus {
        const char* path;
        std::vector<ServiceType> roles;
    };
    static const std::vector<RoleStatus> RoleStatuses;
    static std::string ScanningLabel(ServiceType type);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LookUp();
    void DecorateRow(const std::shared_ptr<Device>& device, Engine::GameObject& row);
    void SetText(Engine::GameObject& root, const std::string& path, const std::string& text) const;
    static void Show(Engine::GameObject& root, const std::string& path, bool shown);
    // The device panel's close and refresh buttons, in the base scene, answer this screen.
    void WirePanelButtons();

    struct Wired {
        Engine::Handle<Engine::Button> button;
        int token;
    };
    std::vector<Wired> wired;
};

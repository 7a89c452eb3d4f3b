#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/BracBluetooth/ControlPointResponse.h"
#include "Scripts/BracBluetooth/DeviceStore.h"
#include "Scripts/BracBluetooth/Readings.h"
#include "Scripts/BracBluetooth/RevolutionCounters.h"
#include "Scripts/BracBluetooth/ServiceType.h"
#include "Scripts/BracBluetooth/SupportedResistanceRange.h"
#include "engine/Bluetooth/BluetoothPlugin.h"
#include "engine/Engine.h"

namespace Kelm::Bluetooth {
class Characteristic;
}

// The scene component that brings the trainer link to life: it creates the Bluetooth
// manager and handles its events, scans by sensor role, connects with a time-out, subscribes
// a paired device to its role's characteristics, and once per frame decodes the latest
// packets into the one Readings record every reader takes power, speed, cadence and heart
// rate from. One exists in the base scene for the whole run.
class BracBluetoothComponent : public Engine::Component {
    TAVRIN_COMPONENT(BracBluetoothComponent, Engine::Component)
public:
    using Device = Kelm::Bluetooth::Device;
    using ServiceType = Kelm::Bluetooth::ServiceType;
    using PluginFactory = std::function<std::unique_ptr<Engine::BluetoothPlugin>()>;

    static void Reflect(Engine::TypeBuilder<BracBluetoothComponent>& t);

    static constexpr float nullReadingTimeout = 3.0f;
    static constexpr double WheelCircumference = 2.07;
    // Seconds between two log lines about malformed packets of one device.
    static constexpr double MalformedLogInterval = 60.0;
    // Seconds a resistance command may wait for the trainer's answer, the plug-in's own
    // bounded retries of the control request and of the command included, before the player
    // is told that the trainer does not answer.
    static constexpr double ControlAnswerTimeout = 15.0;
    // Fragments of one Indoor Bike Data record kept while its last one is awaited.
    static constexpr std::size_t MaxIndoorBikeFragments = 4;
    // What the player is told.
    static constexpr const char* TrainerSilentText =
        "The trainer does not answer. The ride goes on without resistance changes.";

    // Makes the plug-in when the component wakes; the platform's default unless a test or
    // tool sets another before the object becomes active.
    PluginFactory pluginFactory;
    // The rider's mass for the power estimate from speed when neither the ride nor the
    // profile gives one.
    float riderMassKg = 75.0f;

    std::shared_ptr<Device> connectingToDevice;
    std::function<void(bool)> connectCallback;
    double startConnectTime = 0.0;
    double lastNullPowerReading = 0.0, lastNullHeartrateReading = 0.0, lastNullSpeedReading = 0.0,
           lastNullCadenceReading = 0.0;
    Kelm::Readings Readings;
    Kelm::SupportedResistanceRange ResistanceRange;
    bool PowerReadingAvailable = false, CadenceReadingAvailable = false,
         HeartrateReadingAvailable = false, SpeedReadingAvailable = false;
    // The controllable trainer's latest control point response, none before the first.
    std::optional<Kelm::Bluetooth::ControlPointResponse> ControlResponse;
    // The trainer answered a request for control or a command with a failure.
    bool ControlRefused() const { return ControlResponse && !ControlResponse->Succeeded(); }
    // A resistance command went unanswered past ControlAnswerTimeout; cleared by the next
    // answer.
    bool TrainerUnresponsive = false;
    // The text shown while a paired device is lost; empty while none is.
    std::string LinkNotice;

    Kelm::Bluetooth::BracBluetoothManager* Manager() const { return manager.get(); }

    void Scan(ServiceType type);
    void ScanAll() { Scan(ServiceType::Power); }
    Kelm::Bluetooth::DeviceStore GetDevicesFor(ServiceType type) const;
    void ConnectToDevice(std::shared_ptr<Device> device, std::function<void(bool)> callback);
    void OnDeviceConnectionResolved(bool success, bool silent);
    void OnConnectedDevice(ServiceType type, const std::shared_ptr<Device>& device);
    void FindAndSubscribeToRelevantCharacteristics(ServiceType type, Device& device);
    void UpdateReadings();
    void Deinitialize();

    // Where the trainer coupling writes its resistance command: the control point of the
    // connected device in the Controllable slot, or nullptr.
    Kelm::Bluetooth::Characteristic* ControlPoint() const;
    // Writes Set Target Resistance Level for the level (clamped to ResistanceRange) to the
    // controllable trainer; false when there is none to write to. The level is remembered
    // and written again whenever the trainer comes back after its link was lost.
    bool WriteResistanceLevel(double level);
    std::optional<double> WantedResistanceLevel() const { return wantedLevel; }

    // The event handlers.
    void HandlePing(const std::string& message);
    void HandleDiscoverDevice(const std::string& id, const std::string& name,
                              const std::vector<std::string>& services, double rssi);
    void HandleStatus(bool enabled);
    void HandleConnect(const std::string& id);
    void HandleDisconnect(const std::string& id);
    void HandleFailConnect(const std::string& id);
    void HandleDiscoverServices(const std::string& id, const std::vector<std::string>& uuids);
    void HandleDiscoverCharacteristics(const std::string& id, const std::string& serviceUuid,
                                       const std::vector<std::string>& uuids);
    void HandleReceiveData(const std::string& id, const std::string& characteristicUuid,
                           const std::string& serviceUuid, const std::vector<std::uint8_t>& data);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override { Deinitialize(); }

private:
    Engine::Routine SubscribeOnceConnected(ServiceType type, std::shared_ptr<Device> device);
    // Holds a reading for nullReadingTimeout of real time after its source stops.
    template <typename T>
    void Hold(const std::optional<T>& value, T& reading, double& lastNull, double now);
    // True when the test override set the readings.
    bool ApplyTestOverride();
    // powerGiven: a source (or the override) gave the power this frame.
    void EstimatePowerFromSpeed(bool powerGiven);
    bool LogMalformed(const std::string& deviceId, double now);
    void SetIndoorBikeData(const std::string& deviceId,
                           Kelm::Bluetooth::Characteristic& characteristic,
                           const std::vector<std::uint8_t>& packet);
    void OnControlPointResponse(const Kelm::Bluetooth::ControlPointResponse& response);
    void WatchControl(double now);
    // Tells the player, through the ride's screens; only logged outside a ride.
    void TellPlayer(const std::string& message);
    Kelm::Bluetooth::RevolutionCounters& CountersOf(ServiceType slot);

    std::shared_ptr<Kelm::Bluetooth::BracBluetoothManager> manager;
    std::map<std::string, double> lastMalformedLog;
    // Per device id: the sensor's saved counters, and the fragments of its Indoor Bike Data
    // record in progress.
    std::map<std::string, Kelm::Bluetooth::RevolutionCounters> counters;
    struct IndoorBikeRecord {
        std::vector<std::vector<std::uint8_t>> pending;  // fragments of the record under way
        std::vector<std::uint8_t> complete;              // the last whole record
    };
    std::map<std::string, IndoorBikeRecord> indoorBikeFragments;
    // Roles whose device was lost, with that device's name, until a device fills them again.
    std::map<ServiceType, std::string> lostRoles;
    std::optional<double> wantedLevel;
    // Real time of the oldest resistance command not answered yet.
    std::optional<double> unansweredSince;
    bool controlPointWasThere = false;
};

#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Bluetooth/BluetoothPlugin.h"
#include "engine/Bluetooth/FitnessMachineControl.h"
#include "engine/Bluetooth/SimulatedTrainer.h"

namespace Engine {

// A Bluetooth back end with one simulated smart trainer (Fitness Machine, Cycling Power and
// Heart Rate services). It has no thread: requests are answered, and the trainer rides on
// and notifies, from Poll, on the caller's clock; so a run on a fixed clock is exact.
class SimulatedBluetoothPlugin : public BluetoothPlugin {
public:
    struct Options {
        std::string deviceId = "SIM-TRAINER-1";
        std::string name = "Simulated Trainer";
        SimulatedTrainer::Options trainer;
        double connectDelay = 0.2;
        // Seconds between notifications of the trainer's measurements.
        double notifyInterval = 0.25;
        double rssi = -55.0;
        // The machine answers its control point (else every write goes unanswered).
        bool answersControl = true;
        // Indoor Bike Data goes out in two notifications ("More Data").
        bool splitIndoorBikeData = false;
    };

    SimulatedBluetoothPlugin();
    explicit SimulatedBluetoothPlugin(Options options);

    void SetDelegates(BluetoothCallbacks callbacks) override {
        this->callbacks = std::move(callbacks);
    }
    void Initialize() override;
    void Deinitialize() override;
    void PingMe() override;
    void ScanForDevices() override { StartScan({}); }
    void ScanForDevicesByService(const std::vector<std::string>& serviceUUIDs) override {
        StartScan(serviceUUIDs);
    }
    void StopScan() override { scanning = false; }
    void ConnectToDevice(const std::string& deviceId) override;
    void DisconnectFromDevice(const std::string& deviceId) override;
    void SubscribeToCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                   const std::string& characteristicUUID,
                                   bool shouldSubscribe) override;
    void ReadCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                            const std::string& characteristicUUID) override;
    void WriteCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                             const std::string& characteristicUUID, const Bytes& data) override;
    void NotifyCharacteristic(const std::string&, const std::string&, const std::string&,
                              const Bytes&) override {}
    void Poll(double realTime) override;

    const SimulatedTrainer& Trainer() const { return trainer; }
    SimulatedTrainer& Trainer() { return trainer; }
    // The radio link is lost, as when the trainer is switched off: a disconnect report.
    void DropLink();
    void SetSplitIndoorBikeData(bool split) { options.splitIndoorBikeData = split; }
    bool IsConnected() const { return connected; }
    bool IsScanning() const { return scanning; }
    // Every control point write that reached the trainer, in order.
    const std::vector<Bytes>& ControlPointWrites() const { return controlWrites; }

private:
    struct Gatt {
        std::string service;
        std::vector<std::string> characteristics;
    };
    void StartScan(const std::vector<std::string>& serviceUUIDs);
    void Later(double delay, std::function<void()> report);
    void Report(const std::string& characteristicKey, const Bytes& data);
    bool Knows(const std::string& deviceId) const { return deviceId == options.deviceId; }
    std::string ServiceOf(const std::string& characteristicKey) const;
    void Discover();

    struct Due {
        double at;
        std::function<void()> report;
    };

    Options options;
    SimulatedTrainer trainer;
    FitnessMachineControl control;
    BluetoothCallbacks callbacks;
    std::vector<Gatt> gatt;
    std::deque<Due> due;
    double now = 0.0;
    bool started = false;
    bool initialized = false;
    bool scanning = false;
    std::vector<std::string> scanFilter;
    double nextAdvertisement = 0.0;
    double nextNotification = 0.0;
    double nextHeartbeat = 0.0;
    bool connected = false;
    bool discovered = false;
    // Characteristic keys with notifications on, and those asked for before discovery.
    std::set<std::string> notifying;
    std::set<std::string> wanted;
    std::vector<Bytes> controlWrites;
};

}  // namespace Engine

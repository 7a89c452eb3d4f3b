/*
 * Requests do not call back directly: Later queues a report with the time it is due, and Poll runs
 * it, so callbacks reach the owner from inside Poll. Poll moves the clock and the trainer first,
 * then runs due reports, control time-outs, advertising and notifications. Control point writes
 * pass through control to the trainer, and the answer comes back through the same queue. The link
 * state is read when a report runs, not when it was asked for.
 */
#include "engine/Bluetooth/SimulatedBluetoothPlugin.h"

#include <algorithm>

#include "engine/Bluetooth/GattUuid.h"

namespace Engine {

namespace {

// Keys are full and upper-cased, the form that incoming UUIDs are brought to before they are
// compared. Key needs only a constexpr suffix, so no other file's statics have to be ready first.
const std::string FitnessMachine = GattUuid::Key("1826");
const std::string CyclingPower = GattUuid::Key("1818");
const std::string HeartRate = GattUuid::Key("180D");
const std::string IndoorBikeData = GattUuid::Key("2AD2");
const std::string ResistanceRange = GattUuid::Key("2AD6");
const std::string ControlPoint = GattUuid::Key("2AD9");
const std::string PowerMeasurement = GattUuid::Key("2A63");
const std::string HeartRateMeasurement = GattUuid::Key("2A37");

}  // namespace

SimulatedBluetoothPlugin::SimulatedBluetoothPlugin() : SimulatedBluetoothPlugin(Options{}) {}

// The parameter has been moved from once the member is built, so the trainer reads this->options;
// that relies on options being declared before trainer. The write lambda keeps this, so the object
// has to stay at its address.
SimulatedBluetoothPlugin::SimulatedBluetoothPlugin(Options options)
    : options(std::move(options)),
      trainer(this->options.trainer),
      control(FitnessMachineControl::Link{
          [] {},  // indications of the simulated machine are always delivered
          [this](const Bytes& bytes) {
              // Recorded before the answersControl test, so writes that get no answer are listed
              // too, repeats included.
              controlWrites.push_back(bytes);
              if (!this->options.answersControl)
                  return;
              // The trainer acts on the command at once, but its response is queued, so control is
              // not entered again from within its own write. Control takes the response before the
              // owner hears of it.
              const Bytes response = trainer.HandleControlPoint(bytes);
              Later(0.0, [this, response] {
                  control.OnIndication(response);
                  Report(ControlPoint, response);
              });
          }}),
      gatt{{FitnessMachine, {IndoorBikeData, ResistanceRange, ControlPoint}},
           {CyclingPower, {PowerMeasurement}},
           {HeartRate, {HeartRateMeasurement}}} {}

void SimulatedBluetoothPlugin::Initialize() {
    initialized = true;
    Later(0.0, [this] {
        if (callbacks.OnBluetoothStatusUpdate)
            callbacks.OnBluetoothStatusUpdate(true);
    });
}

// Clearing due discards reports still waiting, and the link goes down without a disconnect report.
// The callbacks and the clock are kept.
void SimulatedBluetoothPlugin::Deinitialize() {
    initialized = false;
    scanning = false;
    connected = false;
    discovered = false;
    notifying.clear();
    wanted.clear();
    due.clear();
    control.Reset();
}

void SimulatedBluetoothPlugin::PingMe() {
    Later(0.0, [this] {
        if (callbacks.OnPing)
            callbacks.OnPing("Simulated Bluetooth back end");
    });
}

void SimulatedBluetoothPlugin::Later(double delay, std::function<void()> report) {
    // Times count from the last Poll, not from the moment of the call. The stable sort keeps
    // reports due at the same time in the order they were asked for: a connect asked for at 5.0 is
    // due at 5.2, after a ping asked for later at 5.0.
    due.push_back({now + delay, std::move(report)});
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.at < b.at; });
}

void SimulatedBluetoothPlugin::StartScan(const std::vector<std::string>& serviceUUIDs) {
    scanFilter.clear();
    for (const std::string& uuid : serviceUUIDs)
        scanFilter.push_back(GattUuid::Key(uuid));
    scanning = true;
    // Makes the next Poll advertise at once instead of waiting out an earlier scan's second.
    nextAdvertisement = now;
}

void SimulatedBluetoothPlugin::ConnectToDevice(const std::string& deviceId) {
    if (!Knows(deviceId)) {
        Later(options.connectDelay, [this, deviceId] {
            if (callbacks.OnFailConnectToDevice)
                callbacks.OnFailConnectToDevice(deviceId);
        });
        return;
    }
    Later(options.connectDelay, [this, deviceId] {
        // A connect always ends in a report; a link that is already up is only reported.
        const bool already = connected;
        connected = true;
        if (callbacks.OnConnectToDevice)
            callbacks.OnConnectToDevice(deviceId);
        if (!already)
            Discover();
    });
}

void SimulatedBluetoothPlugin::Discover() {
    std::vector<std::string> services;
    for (const Gatt& service : gatt)
        services.push_back(service.service);
    if (callbacks.OnDiscoverServices)
        callbacks.OnDiscoverServices(options.deviceId, services);
    for (const Gatt& service : gatt) {
        if (callbacks.OnDiscoverCharacteristics)
            callbacks.OnDiscoverCharacteristics(options.deviceId, service.service,
                                                service.characteristics);
    }
    // Set after the callbacks, so a subscription made inside one of them still goes to wanted and
    // is moved over here with the earlier ones.
    discovered = true;
    notifying.insert(wanted.begin(), wanted.end());
    wanted.clear();
}

void SimulatedBluetoothPlugin::DropLink() {
    DisconnectFromDevice(options.deviceId);
}

void SimulatedBluetoothPlugin::DisconnectFromDevice(const std::string& deviceId) {
    if (!Knows(deviceId))
        return;
    // The link is tested when this runs, so two queued disconnects give one report. Subscriptions
    // end with the link and must be made again after a reconnect. The callback comes last and sees
    // the state already down.
    Later(0.0, [this, deviceId] {
        if (!connected)
            return;
        connected = false;
        discovered = false;
        notifying.clear();
        control.Reset();
        // A machine whose link dropped forgets who controlled it.
        trainer.DropControl();
        if (callbacks.OnDisconnectFromDevice)
            callbacks.OnDisconnectFromDevice(deviceId);
    });
}

// Compares byte by byte, so the characteristic has to be given as a key.
std::string SimulatedBluetoothPlugin::ServiceOf(const std::string& characteristicKey) const {
    for (const Gatt& service : gatt) {
        if (std::find(service.characteristics.begin(), service.characteristics.end(),
                      characteristicKey) != service.characteristics.end())
            return service.service;
    }
    return {};
}

void SimulatedBluetoothPlugin::SubscribeToCharacteristic(const std::string& deviceId,
                                                         const std::string& serviceUUID,
                                                         const std::string& characteristicUUID,
                                                         bool shouldSubscribe) {
    const std::string key = GattUuid::Key(characteristicUUID);
    if (!Knows(deviceId) || ServiceOf(key) != GattUuid::Key(serviceUUID))
        return;
    // A key may sit in either set, depending on whether it was added before discovery, so turning
    // it off erases it from both.
    if (!shouldSubscribe) {
        notifying.erase(key);
        wanted.erase(key);
    } else {
        (discovered ? notifying : wanted).insert(key);
    }
    Later(0.0, [this, deviceId, key, shouldSubscribe] {
        if (callbacks.OnUpdateNotificationState)
            callbacks.OnUpdateNotificationState(deviceId, key, ServiceOf(key), shouldSubscribe);
    });
}

void SimulatedBluetoothPlugin::ReadCharacteristic(const std::string& deviceId,
                                                  const std::string& serviceUUID,
                                                  const std::string& characteristicUUID) {
    const std::string key = GattUuid::Key(characteristicUUID);
    if (!Knows(deviceId) || !connected || ServiceOf(key) != GattUuid::Key(serviceUUID))
        return;
    // The packet is built when the report runs, after the trainer has advanced, so it holds the
    // values of that moment. A characteristic without a branch here, such as the control point,
    // gives no report.
    Later(0.0, [this, key] {
        if (key == ResistanceRange)
            Report(key, trainer.SupportedResistanceLevelRange());
        else if (key == IndoorBikeData)
            Report(key, trainer.IndoorBikeData());
        else if (key == PowerMeasurement)
            Report(key, trainer.CyclingPowerMeasurement());
        else if (key == HeartRateMeasurement)
            Report(key, trainer.HeartRateMeasurement());
    });
}

void SimulatedBluetoothPlugin::WriteCharacteristic(const std::string& deviceId,
                                                   const std::string& serviceUUID,
                                                   const std::string& characteristicUUID,
                                                   const Bytes& data) {
    if (!Knows(deviceId) || !connected || GattUuid::Key(characteristicUUID) != ControlPoint ||
        GattUuid::Key(serviceUUID) != FitnessMachine)
        return;
    // Control decides when the bytes go out, and may ask for control first. Its time-outs start
    // from the time of the last Poll.
    control.Write(data, now);
}

void SimulatedBluetoothPlugin::Report(const std::string& characteristicKey, const Bytes& data) {
    if (connected && callbacks.OnReceiveData)
        callbacks.OnReceiveData(options.deviceId, characteristicKey, ServiceOf(characteristicKey),
                                data);
}

void SimulatedBluetoothPlugin::Poll(double realTime) {
    // The first call adopts the caller's clock, so a start at 1000 does not advance the ride by
    // 1000 seconds. Reports queued earlier were timed from 0 and are due at once.
    if (!started) {
        started = true;
        now = realTime;
        nextNotification = nextHeartbeat = realTime;
    }
    // A clock that steps back, say from 10 to 9, advances the ride by 0 and leaves now at 10.
    trainer.Advance(std::max(0.0, realTime - now));
    now = std::max(now, realTime);
    while (!due.empty() && due.front().at <= now) {
        // Taken out of the queue before it runs, because a report may add to due or clear it. One
        // that it queues without delay still runs in this loop.
        std::function<void()> report = std::move(due.front().report);
        due.pop_front();
        report();
    }
    // Comes after the due reports, so a response delivered in this Poll counts before its time-out
    // is judged.
    control.Poll(now);
    if (initialized && scanning && now >= nextAdvertisement) {
        nextAdvertisement = now + 1.0;
        std::vector<std::string> advertised{FitnessMachine, CyclingPower, HeartRate};
        const bool matches =
            scanFilter.empty() || std::any_of(scanFilter.begin(), scanFilter.end(), [&](auto& u) {
                return std::find(advertised.begin(), advertised.end(), u) != advertised.end();
            });
        if (matches && callbacks.OnDiscoverDevice)
            callbacks.OnDiscoverDevice(options.deviceId, options.name, advertised, options.rssi);
    }
    if (!connected)
        return;
    if (now >= nextNotification) {
        // Counted from now, not from the missed time, so a long gap between Polls gives one round
        // of notifications, not a burst: due at 10.0 but polled at 10.1, the next is due at 10.35.
        nextNotification = now + options.notifyInterval;
        if (notifying.contains(IndoorBikeData)) {
            if (options.splitIndoorBikeData) {
                for (const Bytes& fragment : trainer.IndoorBikeDataFragments())
                    Report(IndoorBikeData, fragment);
            } else {
                Report(IndoorBikeData, trainer.IndoorBikeData());
            }
        }
        if (notifying.contains(PowerMeasurement))
            Report(PowerMeasurement, trainer.CyclingPowerMeasurement());
    }
    if (now >= nextHeartbeat) {
        nextHeartbeat = now + 1.0;
        if (notifying.contains(HeartRateMeasurement))
            Report(HeartRateMeasurement, trainer.HeartRateMeasurement());
    }
}

}  // namespace Engine

/*
 * Connects Bluetooth sensors to the game: it collects discovered devices, connects them one at a
 * time, subscribes to what a role needs and turns the latest packets into rider readings. Awake
 * binds the Handle methods to the manager's events, and Update polls the manager before it checks
 * timeouts and decodes. Received packets are checked and stored on their characteristic, from
 * which UpdateReadings picks them up by role. Resistance commands go the other way, to the
 * trainer's control point, and their answers come back as received data. The manager exists
 * between Awake and Deinitialize.
 */
#include "Scripts/BracBluetooth/BracBluetoothComponent.h"

#include <cmath>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothData.h"
#include "Scripts/BracBluetooth/CyclingPowerCalculator.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Bluetooth/BluetoothPlugins.h"

using Engine::Log;
using Kelm::Bluetooth::BluetoothMeta;
using Kelm::Bluetooth::BracBluetoothData;
using Kelm::Bluetooth::BracBluetoothManager;
using Kelm::Bluetooth::Characteristic;
using Kelm::Bluetooth::Service;

namespace {

// One clock for the connection timeout, the control answers and the held readings, so time stamps
// taken in different methods can be subtracted from each other.
double RealTime() {
    return Engine::Time::UnscaledTime();
}

std::string RoleName(Kelm::Bluetooth::ServiceType type) {
    return EnumName(type).value_or("Unknown");
}

// A role as the player calls it.
std::string RoleWord(Kelm::Bluetooth::ServiceType type) {
    using Kelm::Bluetooth::ServiceType;
    switch (type) {
        case ServiceType::Controllable:
            return "trainer";
        case ServiceType::Power:
            return "power";
        case ServiceType::Heartrate:
            return "heart rate";
        case ServiceType::Speed:
            return "speed";
        case ServiceType::Cadence:
            return "cadence";
        case ServiceType::None:
            break;
    }
    // Reached for None and for a value outside the enum, since the switch has no default.
    return "sensor";
}

// Needs at least one entry to make sense; both callers see to that. A device that held two roles
// is named once with both roles after it, so "Bike A" losing power and cadence reads "Connection
// to Bike A lost" with the two roles in brackets, in the map's key order.
std::string LostText(const std::map<Kelm::Bluetooth::ServiceType, std::string>& lost) {
    std::string names, roles;
    for (const auto& [role, name] : lost) {
        if (names.find(name) == std::string::npos)
            names += (names.empty() ? "" : ", ") + name;
        roles += (roles.empty() ? "" : ", ") + RoleWord(role);
    }
    return "Connection to " + names + " lost (" + roles +
           "). Pair it again on the equipment screen; the ride goes on.";
}

}  // namespace

// Makes riderMassKg settable from outside; it is the mass EstimatePowerFromSpeed falls back on
// last.
void BracBluetoothComponent::Reflect(Engine::TypeBuilder<BracBluetoothComponent>& t) {
    t.Field("riderMassKg", &BracBluetoothComponent::riderMassKg);
}

// A pluginFactory set beforehand replaces the platform's default plug-in. The component shares
// ownership of the manager, while Vendor::Bluetooth is a plain pointer to it that Deinitialize has
// to clear.
void BracBluetoothComponent::Awake() {
    std::unique_ptr<Engine::BluetoothPlugin> plugin =
        pluginFactory ? pluginFactory() : Engine::BluetoothPlugins::CreateDefault();
    manager = std::make_shared<BracBluetoothManager>(std::move(plugin));
    Vendor::Bluetooth = manager.get();
    manager->Component = SelfAs<BracBluetoothComponent>();
    using This = BracBluetoothComponent;
    // Wraps a member function of any signature as an event handler. The wrapper holds a raw this,
    // so it may be called only while the component lives.
    const auto bind = [this](auto method) {
        return [this, method](const auto&... args) { (this->*method)(args...); };
    };
    manager->OnPing.push_back(bind(&This::HandlePing));
    manager->OnDiscoverDevice.push_back(bind(&This::HandleDiscoverDevice));
    manager->OnBluetoothStatusUpdate.push_back([this](bool enabled) { HandleStatus(enabled); });
    manager->OnConnectToDevice.push_back(bind(&This::HandleConnect));
    manager->OnDisconnectFromDevice.push_back(bind(&This::HandleDisconnect));
    manager->OnFailConnectToDevice.push_back(bind(&This::HandleFailConnect));
    manager->OnDiscoverServices.push_back(bind(&This::HandleDiscoverServices));
    manager->OnDiscoverCharacteristics.push_back(bind(&This::HandleDiscoverCharacteristics));
    manager->OnReceiveData.push_back(bind(&This::HandleReceiveData));
    // Comes after the handlers are in place, so that an event raised during start-up already finds
    // them.
    manager->Initialize();
}

// Dropping the manager turns later Update calls into no-ops, and a second call here returns at
// once.
void BracBluetoothComponent::Deinitialize() {
    if (!manager)
        return;
    manager->Deinitialize();
    // The pointer is cleared only if it still refers to this manager, so one put there by another
    // component stays.
    if (Vendor::Bluetooth == manager.get())
        Vendor::Bluetooth = nullptr;
    manager.reset();
}

void BracBluetoothComponent::Update() {
    if (!manager)
        return;
    // Polling comes first, so a connection reported during the poll ends the attempt before its
    // timeout is tested, and packets stored by then are decoded in this same frame.
    manager->Poll(RealTime());
    // With a timeout of 30 s, an attempt started at 100 s is given up in the first frame after 130
    // s, and its callback gets false.
    if (connectingToDevice && RealTime() - startConnectTime > BluetoothMeta::ConnectionTimeout)
        OnDeviceConnectionResolved(false, true);
    WatchControl(RealTime());
    UpdateReadings();
}

// --- Events ----------------------------------------------------------------------------

void BracBluetoothComponent::HandlePing(const std::string& message) {
    // Messages holding either text, in exactly this case and at any position, are kept out of the
    // log.
    if (message.find("Received data") == std::string::npos &&
        message.find("Discovered") == std::string::npos)
        Log::Info("[BracBT] {}", message);
}

void BracBluetoothComponent::HandleDiscoverDevice(const std::string& id, const std::string& name,
                                                  const std::vector<std::string>& services,
                                                  double rssi) {
    // A device that is reported again keeps its Device object, so the pointers held by roles and
    // by a connection attempt go on referring to the same one. Signal strength is refreshed and
    // services are added, while the name comes from the first report.
    std::shared_ptr<Device> device = manager->Devices.GetDevice(id);
    if (!device) {
        device = std::make_shared<Device>(id, name, rssi);
        manager->Devices.AddDevice(id, device);
    }
    device->rssi = rssi;
    for (const std::string& uuid : services)
        device->EnsureService(uuid);
}

void BracBluetoothComponent::HandleStatus(bool enabled) {
    manager->Enabled = enabled;
}

void BracBluetoothComponent::HandleConnect(const std::string& id) {
    std::shared_ptr<Device> device = manager->Devices.GetDevice(id);
    if (!device) {
        Log::Error("Connected to null device: This should never happen.");
        return;
    }
    Log::Info("Device connected: {}", id);
    // Set before the attempt is resolved, so the callback already sees a connected device. It is
    // also the flag SubscribeOnceConnected waits for.
    device->Connected = true;
    // Only the device the attempt was started for ends it.
    if (connectingToDevice && connectingToDevice->id == id)
        OnDeviceConnectionResolved(true, false);
}

// A failure for another device, or one that comes after the attempt has timed out, matches nothing
// and is ignored.
void BracBluetoothComponent::HandleFailConnect(const std::string& id) {
    if (connectingToDevice && connectingToDevice->id == id)
        OnDeviceConnectionResolved(false, false);
}

void BracBluetoothComponent::HandleDisconnect(const std::string& id) {
    std::shared_ptr<Device> device = manager->Devices.GetDevice(id);
    if (!device)
        return;
    // Subscriptions end with the link; SubscribeOnceConnected queues them anew when a role is
    // given again.
    for (const auto& [key, service] : device->services) {
        for (const auto& [charKey, characteristic] : service->characteristics)
            characteristic->Unsubscribe();
    }
    bool lost = false;
    // Has to run before UnassociateConnectedDevice, because the role map is what tells which roles
    // this device held. Entries add up in lostRoles, so a second sensor that drops out joins the
    // first in the notice.
    for (const auto& [role, held] : manager->ConnectedDevicesByService) {
        if (role != ServiceType::None && held && held->id == id) {
            lostRoles[role] = device->name;
            lost = true;
        }
    }
    manager->UnassociateConnectedDevice(*device);
    // A sensor that comes back starts counting from a new baseline.
    counters.erase(id);
    // Fragments from before the break must not be merged with a record that starts after it.
    indoorBikeFragments.erase(id);
    Log::Info("Device disconnected: {}", device->name);
    // A device that held no role goes with just the log line; the player is told only when a role
    // is lost.
    if (lost) {
        LinkNotice = LostText(lostRoles);
        TellPlayer(LinkNotice);
    }
}

void BracBluetoothComponent::HandleDiscoverServices(const std::string& id,
                                                    const std::vector<std::string>& uuids) {
    std::shared_ptr<Device> device = manager->Devices.GetDevice(id);
    if (!device) {
        Log::Warning("NULL device {} for discovering services", id);
        return;
    }
    // A service may be known already from the scan, where HandleDiscoverDevice enters it through
    // the same EnsureService call.
    for (const std::string& uuid : uuids) {
        const Service& service = device->EnsureService(uuid);
        Log::Info("Discovered service {} / {} for {}", service.Name(), service.uuid, device->name);
    }
}

void BracBluetoothComponent::HandleDiscoverCharacteristics(const std::string& id,
                                                           const std::string& serviceUuid,
                                                           const std::vector<std::string>& uuids) {
    // The plug-in may report short or full UUIDs. Both are brought to the full form before they
    // serve as keys, so "2a63" is stored under the same kind of key that HandleReceiveData looks
    // up later.
    const std::string fullService = BluetoothMeta::ConvertToFullUUID(serviceUuid);
    std::shared_ptr<Device> device = manager->Devices.GetDevice(id);
    if (!device) {
        Log::Error("NULL device device ID {}", id);
        return;
    }
    Service* service = &device->EnsureService(fullService);
    for (const std::string& uuid : uuids) {
        const std::string full = BluetoothMeta::ConvertToFullUUID(uuid);
        // A repeated report must not replace the object, which holds the stored data and the
        // subscription.
        if (service->GetCharacteristic(full) != nullptr)
            continue;
        auto characteristic = std::make_shared<Characteristic>(full, *service);
        service->SetCharacteristic(full, characteristic);
        if (characteristic->FullUUID() ==
            BluetoothMeta::CHARACTERISTIC_SUPPORTED_RESISTANCE_LEVEL_RANGE) {
            // The resistance range is read when it is first discovered instead of being subscribed
            // to. Its answer comes in through HandleReceiveData and ends up in ResistanceRange.
            characteristic->Read();
            Log::Info("READING SRR");
        }
    }
    // A separate loop, so that all reported characteristics are on the service before queued
    // subscriptions are matched against it.
    for (const std::string& uuid : uuids) {
        device->CheckSubscribeQueue(*service);
        if (const Characteristic* characteristic =
                service->GetCharacteristic(BluetoothMeta::ConvertToFullUUID(uuid)))
            Log::Info("Discovered characteristic {} / {} on service {} on device {}",
                      characteristic->Name(), characteristic->uuid, service->Name(), device->name);
    }
}

// Tells whether a malformed packet may be logged now. The time is stamped only when the answer is
// yes, so a steady stream of bad packets still gives one line per MalformedLogInterval instead of
// silencing itself; each device has its own stamp.
bool BracBluetoothComponent::LogMalformed(const std::string& deviceId, double now) {
    auto last = lastMalformedLog.find(deviceId);
    if (last != lastMalformedLog.end() && now - last->second < MalformedLogInterval)
        return false;
    lastMalformedLog[deviceId] = now;
    return true;
}

void BracBluetoothComponent::HandleReceiveData(const std::string& id,
                                               const std::string& characteristicUuid,
                                               const std::string& serviceUuid,
                                               const std::vector<std::uint8_t>& data) {
    const std::string fullCharacteristic = BluetoothMeta::ConvertToFullUUID(characteristicUuid);
    const std::string fullService = BluetoothMeta::ConvertToFullUUID(serviceUuid);
    std::shared_ptr<Device> device = manager->Devices.GetDevice(id);
    if (!device) {
        Log::Warning("Could not find device {}", id);
        return;
    }
    // Data is accepted only for a service and characteristic that were reported before; nothing is
    // created here.
    Service* service = device->GetService(fullService);
    if (service == nullptr) {
        Log::Warning("Could not find service {} on device {}", fullService, id);
        return;
    }
    Characteristic* characteristic = service->GetCharacteristic(fullCharacteristic);
    if (characteristic == nullptr) {
        Log::Warning("Could not find characteristic {} on service {} on device {}",
                     fullCharacteristic, fullService, id);
        return;
    }
    // Checked before anything is stored, since the parsers in UpdateReadings go over the stored
    // packet again in later frames. An empty text means that no problem was found.
    const std::string problem = BracBluetoothData::CheckPacket(characteristic->FullUUID(), data);
    if (!problem.empty()) {
        // Dropped, so the reading holds and then falls to 0 as for a silent sensor.
        characteristic->data.reset();
        if (LogMalformed(id, RealTime()))
            Log::Warning("Dropped a malformed {} packet from {}: {}", characteristic->Name(),
                         device->name, problem);
        return;
    }
    const std::string uuid = characteristic->FullUUID();
    // Kept apart from the plain path below because one record can be spread over several packets,
    // and storing each as it comes would hide the fields of the others.
    if (uuid == BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA) {
        SetIndoorBikeData(id, *characteristic, data);
        return;
    }
    characteristic->SetData(data);
    // The packet is stored whichever device sent it, but an answer changes the control state only
    // if it comes from the device that holds the Controllable role.
    const std::shared_ptr<Device> trainer = manager->GetConnectedDevice(ServiceType::Controllable);
    if (uuid == BluetoothMeta::CHARACTERISTIC_FITNESS_MACHINE_CONTROL_POINT && trainer &&
        trainer->id == id) {
        if (const auto response = BracBluetoothData::ParseControlPointResponse(data))
            OnControlPointResponse(*response);
    }
}

void BracBluetoothComponent::SetIndoorBikeData(const std::string& deviceId,
                                               Characteristic& characteristic,
                                               const std::vector<std::uint8_t>& packet) {
    // A record may come in several notifications; all but the last have "More Data" set.
    // Fragments of the record under way are decoded over the last whole record, so no field
    // is lost, whether they arrive in one frame or in several.
    IndoorBikeRecord& record = indoorBikeFragments[deviceId];
    // Needs a non-empty packet. Bit 0 of the first flag byte is "More Data": 0x44 has it clear, so
    // the record ends here, while 0x45 announces another fragment.
    const bool last = (packet[0] & 0x01) == 0;
    // A record that fits in one packet replaces the former one outright and needs no merging.
    if (last && record.pending.empty()) {
        record.complete = packet;
        characteristic.SetData(packet);
        return;
    }
    record.pending.push_back(packet);
    // The oldest fragment goes first, which bounds the list for a device that keeps announcing
    // more data and never ends the record.
    if (record.pending.size() > MaxIndoorBikeFragments)
        record.pending.erase(record.pending.begin());
    // The finished record is built from its own fragments alone. The former record is left out, so
    // a field the device has stopped sending disappears here.
    if (last) {
        record.complete = BracBluetoothData::MergeIndoorBikeData(record.pending);
        record.pending.clear();
        characteristic.SetData(record.complete);
        return;
    }
    // The record is still open, so the former whole one goes first and the new fragments after it.
    // With whole record R and fragments A and B, A gives R+A for now, and B as the last gives A+B,
    // which then takes the place of R. Before the first whole record there are just the fragments.
    std::vector<std::vector<std::uint8_t>> parts;
    if (!record.complete.empty())
        parts.push_back(record.complete);
    parts.insert(parts.end(), record.pending.begin(), record.pending.end());
    characteristic.SetData(BracBluetoothData::MergeIndoorBikeData(parts));
}

// Keeps the wait for the trainer in step with its answers. A resistance command sent at 10 s and
// turned down with NotPermitted at 11 s is waited for from 11 s on, since it will be repeated.
// With another result, even a failure, the trainer has answered and the wait ends.
void BracBluetoothComponent::OnControlPointResponse(
    const Kelm::Bluetooth::ControlPointResponse& response) {
    constexpr std::uint8_t NotPermitted = 0x05;
    // An answer counts only for the request whose op code it echoes.
    if (response.requestOpCode == BluetoothMeta::FITNESS_MACHINE_SET_TARGET_RESISTANCE) {
        // Control taken away: the plug-in asks for it again and repeats the command.
        if (response.result == NotPermitted)
            unansweredSince = RealTime();
        else
            unansweredSince.reset();
    } else if (response.requestOpCode == BluetoothMeta::FITNESS_MACHINE_REQUEST_CONTROL) {
        // Control granted leaves the wait running, because the resistance command itself is still
        // to be answered. Control refused ends it, as the trainer did reply.
        if (!response.Succeeded())
            unansweredSince.reset();
    } else {
        Log::Info("Ignored a control point answer to op code {}", response.requestOpCode);
        return;
    }
    // Kept until a later answer replaces it or UpdateReadings finds no device in the Controllable
    // role.
    ControlResponse = response;
    // A refusal counts as a sign of life too; what matters here is that the trainer replied to one
    // of the two known requests.
    if (TrainerUnresponsive) {
        TrainerUnresponsive = false;
        Log::Info("The trainer answers again");
    }
}

// Runs once per frame and compares the control point's presence with that of the frame before, so
// the wanted level goes out on the change from absent to present and not in every frame. This also
// covers a level chosen before the trainer was ready.
void BracBluetoothComponent::WatchControl(double now) {
    const bool there = ControlPoint() != nullptr;
    if (!there) {
        // With no control point there is nobody to answer, so a lost link must not be reported as
        // a silent trainer.
        unansweredSince.reset();
    } else if (!controlPointWasThere && wantedLevel) {
        // A trainer back after a lost link knows nothing of the level it had.
        Log::Info("Sending the resistance level {} again", *wantedLevel);
        WriteResistanceLevel(*wantedLevel);
    }
    controlPointWasThere = there;
    // Clearing the wait lets the next command start a new one. The flag holds back a second notice
    // until OnControlPointResponse has seen an answer.
    if (unansweredSince && now - *unansweredSince > ControlAnswerTimeout) {
        unansweredSince.reset();
        if (!TrainerUnresponsive) {
            TrainerUnresponsive = true;
            TellPlayer(TrainerSilentText);
        }
    }
}

// The message is logged in any case, but shown only during a game. The world's own screens come
// first, and MenuScreens::Main is the stand-by when it has none.
void BracBluetoothComponent::TellPlayer(const std::string& message) {
    Log::Warning("{}", message);
    World* world = World::Instance();
    if (world == nullptr || !world->InGame())
        return;
    MenuScreens* screens = world->ui ? world->ui.Get() : MenuScreens::Main();
    if (screens != nullptr)
        screens->Notice(message);
}

// Counters belong to the device and not to the role, so one sensor serving both Speed and Cadence
// uses a single entry, which HandleDisconnect can erase by device id. UpdateReadings calls this
// only for a role that has a device.
Kelm::Bluetooth::RevolutionCounters& BracBluetoothComponent::CountersOf(ServiceType slot) {
    const std::shared_ptr<Device> device = manager->GetConnectedDevice(slot);
    return counters[device ? device->id : std::string()];
}

// --- Scanning and connecting --------------------------------------------------------------

void BracBluetoothComponent::Scan(ServiceType type) {
    // Needs the manager, so it may be called only between Awake and Deinitialize.
    Log::Info("Scanning for devices with service {}", RoleName(type));
    manager->ScanningForService = type;
    std::vector<std::string> uuids;
    // Power, speed and cadence also look for the Fitness Machine service, because its Indoor Bike
    // Data can supply all three. GetDevicesFor applies the same choice of services, so the two
    // have to change together.
    switch (type) {
        case ServiceType::Power:
            uuids = {BluetoothMeta::SERVICE_CYCLING_POWER, BluetoothMeta::SERVICE_FITNESS_MACHINE};
            break;
        case ServiceType::Speed:
        case ServiceType::Cadence:
            uuids = {BluetoothMeta::SERVICE_SPEED_AND_CADENCE,
                     BluetoothMeta::SERVICE_FITNESS_MACHINE};
            break;
        case ServiceType::Controllable:
            uuids = {BluetoothMeta::SERVICE_FITNESS_MACHINE};
            break;
        case ServiceType::Heartrate:
            uuids = {BluetoothMeta::SERVICE_HEART_RATE};
            break;
        // The role is recorded above, but no scan is started.
        case ServiceType::None:
            return;
    }
    manager->ScanForDevicesByService(uuids);
}

// The result is a new store that shares its Device objects with the manager's, so changes to a
// device show in both. It is empty without a manager and for None.
Kelm::Bluetooth::DeviceStore BracBluetoothComponent::GetDevicesFor(ServiceType type) const {
    Kelm::Bluetooth::DeviceStore suitable;
    if (!manager)
        return suitable;
    // Compares the service's full UUID and not the map key, so the match does not depend on how
    // the key was written.
    const auto has = [](const Device& device, const std::string& uuid) {
        for (const auto& [key, service] : device.services) {
            if (service->FullUUID() == uuid)
                return true;
        }
        return false;
    };
    for (const std::shared_ptr<Device>& device : manager->Devices.GetDevices()) {
        const bool fitness = has(*device, BluetoothMeta::SERVICE_FITNESS_MACHINE);
        bool suits = false;
        switch (type) {
            case ServiceType::Power:
                suits = fitness || has(*device, BluetoothMeta::SERVICE_CYCLING_POWER);
                break;
            case ServiceType::Speed:
            case ServiceType::Cadence:
                suits = fitness || has(*device, BluetoothMeta::SERVICE_SPEED_AND_CADENCE);
                break;
            case ServiceType::Controllable:
                suits = fitness;
                break;
            case ServiceType::Heartrate:
                suits = has(*device, BluetoothMeta::SERVICE_HEART_RATE);
                break;
            case ServiceType::None:
                break;
        }
        if (suits)
            suitable.AddDevice(device->id, device);
    }
    return suitable;
}

// One attempt runs at a time. A null device or a second request is turned away, and the callback
// handed in is then not called.
void BracBluetoothComponent::ConnectToDevice(std::shared_ptr<Device> device,
                                             std::function<void(bool)> callback) {
    if (!device)
        return;
    if (connectingToDevice) {
        Log::Error("Already connecting to device: {}", device->name);
        return;
    }
    // The attempt is recorded before the manager is asked, so that a result arriving during that
    // very call is matched to it.
    connectingToDevice = device;
    connectCallback = std::move(callback);
    startConnectTime = RealTime();
    manager->ConnectToDevice(device->id);
}

// Ends the attempt for success, failure and timeout alike; silent marks the timeout, where no
// answer came at all.
void BracBluetoothComponent::OnDeviceConnectionResolved(bool success, bool silent) {
    if (silent && connectingToDevice)
        Log::Warning("Connecting to {} timed out", connectingToDevice->name);
    // The attempt ends before the callback runs, which may start the next one.
    std::function<void(bool)> callback = std::move(connectCallback);
    // A moved-from std::function may still hold something, so it is emptied by hand. Doing this
    // after the call would wipe out the callback of an attempt started from within it.
    connectCallback = nullptr;
    connectingToDevice = nullptr;
    startConnectTime = 0.0;
    if (callback)
        callback(success);
}

// The role may be given before the link is up, so the subscribing is left to a routine that waits
// over several frames.
void BracBluetoothComponent::OnConnectedDevice(ServiceType type,
                                               const std::shared_ptr<Device>& device) {
    if (device)
        StartRoutine(SubscribeOnceConnected(type, device));
}

// The device is taken by value so that the routine's own copy keeps it alive while it is
// suspended; a reference could dangle after the first wait.
Engine::Routine BracBluetoothComponent::SubscribeOnceConnected(ServiceType type,
                                                               std::shared_ptr<Device> device) {
    while (!device->Connected)
        co_await Engine::NextFrame{};
    FindAndSubscribeToRelevantCharacteristics(type, *device);
    // erase returns 1 only if this role had been lost, so a first pairing gives no message. With
    // power and cadence lost, pairing power shortens the notice to cadence, and pairing cadence
    // clears it and tells the player. Another device than the lost one may take the role.
    if (lostRoles.erase(type) > 0) {
        if (lostRoles.empty()) {
            LinkNotice.clear();
            TellPlayer(device->name + " is paired again.");
        } else {
            LinkNotice = LostText(lostRoles);
        }
    }
}

void BracBluetoothComponent::FindAndSubscribeToRelevantCharacteristics(ServiceType type,
                                                                       Device& device) {
    const auto pairs = BluetoothMeta::CharacteristicsForServiceType.find(type);
    // Controllable ends here because its list is empty; the trainer is reached through
    // ControlPoint instead.
    if (pairs == BluetoothMeta::CharacteristicsForServiceType.end() || pairs->second.empty()) {
        Log::Warning(
            "Could not find the relevant characteristic(s) for device {}. Service type: {}",
            device.id, RoleName(type));
        return;
    }
    // Every pair of the role is queued in table order, whether or not the device has reported that
    // service yet.
    for (const Kelm::Bluetooth::ServiceCharPair& pair : pairs->second) {
        Log::Info("Enqueuing subscribe attempt to characteristic UUID {} on service UUID {}",
                  pair.characteristicUUID, pair.serviceUUID);
        device.QueueSubscribeCharacteristic({pair.serviceUUID, pair.characteristicUUID});
    }
    // Characteristics reported before the role was given are served now, not dropped.
    device.CheckSubscribeQueue();
}

// Gives null unless the whole chain is there: manager, trainer in the role, live link, service and
// characteristic. Callers look it up afresh each time and do not keep the pointer, as the trainer
// can change between frames.
Characteristic* BracBluetoothComponent::ControlPoint() const {
    std::shared_ptr<Device> trainer =
        manager ? manager->GetConnectedDevice(ServiceType::Controllable) : nullptr;
    if (!trainer || !trainer->Connected)
        return nullptr;
    Service* service = trainer->GetService(BluetoothMeta::SERVICE_FITNESS_MACHINE);
    return service != nullptr ? service->GetCharacteristic(
                                    BluetoothMeta::CHARACTERISTIC_FITNESS_MACHINE_CONTROL_POINT)
                              : nullptr;
}

// The level is remembered before the look-up, so false means "not sent yet": WatchControl sends it
// when the control point appears.
bool BracBluetoothComponent::WriteResistanceLevel(double level) {
    wantedLevel = level;
    Characteristic* controlPoint = ControlPoint();
    if (controlPoint == nullptr)
        return false;
    // The level is encoded against the last range read from a trainer, or the initial one if none
    // has been read.
    const auto command = BracBluetoothData::SetTargetResistanceLevel(level, ResistanceRange);
    controlPoint->Write({command.begin(), command.end()});
    // The wait runs from the oldest unanswered command. Commands at 0, 1 and 2 s with no reply are
    // still measured from 0, so frequent changes of level cannot put off the notice.
    if (!unansweredSince)
        unansweredSince = RealTime();
    return true;
}

// --- Readings ------------------------------------------------------------------------------

template <typename T>
void BracBluetoothComponent::Hold(const std::optional<T>& value, T& reading, double& lastNull,
                                  double now) {
    // Bridges short gaps in a reading. A lastNull of 0 means that no gap is open, and a new value
    // closes one.
    if (value) {
        reading = *value;
        lastNull = 0.0;
        return;
    }
    // The first frame without a value just stamps the time. If that was at 12 s, the old reading
    // stays until now - 12 exceeds nullReadingTimeout, and then it falls to zero.
    if (lastNull <= 0.0)
        lastNull = now;
    else if (now - lastNull > nullReadingTimeout)
        reading = T{};
}

void BracBluetoothComponent::UpdateReadings() {
    using M = BluetoothMeta;
    using D = BracBluetoothData;
    // The lambda below returns a reference, so the empty packet for a role without a device has to
    // outlive the call.
    static const D::Packet none;
    const auto packet = [this](ServiceType slot, const std::string& service,
                               const std::string& characteristic) -> const D::Packet& {
        const std::shared_ptr<Device> device = manager->GetConnectedDevice(slot);
        return device ? device->DataOf(service, characteristic) : none;
    };
    // Tests for presence and not for size, so a measured 0 from the first source wins over the
    // second. Both arguments are evaluated before the call, which is why the sources that update
    // revolution counters are chained with if instead.
    const auto first = [](auto a, auto b) { return a ? a : b; };

    // Stays empty when no device holds the role; Hold then treats it as a gap. The other readings
    // follow the same pattern.
    std::optional<int> power;
    if (manager->GetConnectedDevice(ServiceType::Power))
        power =
            first(D::ParseIndoorBikeWattsData(packet(ServiceType::Power, M::SERVICE_FITNESS_MACHINE,
                                                     M::CHARACTERISTIC_INDOOR_BIKE_DATA)),
                  D::ParsePowerMeterWattsData(packet(ServiceType::Power, M::SERVICE_CYCLING_POWER,
                                                     M::CHARACTERISTIC_POWER_MEASUREMENT)));
    std::optional<int> heartrate;
    if (manager->GetConnectedDevice(ServiceType::Heartrate))
        heartrate = D::ParseHeartRateData(packet(ServiceType::Heartrate, M::SERVICE_HEART_RATE,
                                                 M::CHARACTERISTIC_HEART_RATE_MEASUREMENT));
    std::optional<double> speed;
    if (manager->GetConnectedDevice(ServiceType::Speed)) {
        speed = D::ParseIndoorBikeSpeedData(packet(ServiceType::Speed, M::SERVICE_FITNESS_MACHINE,
                                                   M::CHARACTERISTIC_INDOOR_BIKE_DATA));
        // The wheel counter is consulted only if the bike gave no speed of its own. It yields
        // revolutions, hence the need for WheelCircumference and for counters that last between
        // frames.
        if (!speed)
            speed = D::ParseCSCSpeedData(packet(ServiceType::Speed, M::SERVICE_SPEED_AND_CADENCE,
                                                M::CHARACTERISTIC_CYCLING_SPEED_CADENCE),
                                         WheelCircumference, CountersOf(ServiceType::Speed));
    }
    std::optional<int> cadence;
    if (manager->GetConnectedDevice(ServiceType::Cadence)) {
        // Here the dedicated sensor comes before the bike, the reverse of the order used for
        // speed.
        cadence = D::ParseCSCCadenceData(packet(ServiceType::Cadence, M::SERVICE_SPEED_AND_CADENCE,
                                                M::CHARACTERISTIC_CYCLING_SPEED_CADENCE),
                                         CountersOf(ServiceType::Cadence));
        if (!cadence)
            cadence = D::ParseIndoorBikeCadenceData(packet(ServiceType::Cadence,
                                                           M::SERVICE_FITNESS_MACHINE,
                                                           M::CHARACTERISTIC_INDOOR_BIKE_DATA));
        // The role table does not subscribe to power measurements for Cadence, so this last source
        // has data only when the same device was subscribed for another role, such as Power.
        if (!cadence)
            cadence =
                D::ParseCPMCadenceFrom2A63(packet(ServiceType::Cadence, M::SERVICE_CYCLING_POWER,
                                                  M::CHARACTERISTIC_POWER_MEASUREMENT),
                                           CountersOf(ServiceType::Cadence));
    }
    std::optional<Kelm::SupportedResistanceRange> range;
    // Once no device holds the role, the last control answer is dropped so that it does not
    // outlive its trainer.
    if (manager->GetConnectedDevice(ServiceType::Controllable))
        range =
            D::ParseControllableSRR(packet(ServiceType::Controllable, M::SERVICE_FITNESS_MACHINE,
                                           M::CHARACTERISTIC_SUPPORTED_RESISTANCE_LEVEL_RANGE));
    else
        ControlResponse.reset();

    // These flags tell whether this frame had a value, while the readings below may still show a
    // held one. A flag can thus be false next to a reading above 0.
    PowerReadingAvailable = power.has_value();
    HeartrateReadingAvailable = heartrate.has_value();
    SpeedReadingAvailable = speed.has_value();
    CadenceReadingAvailable = cadence.has_value();

    const double now = RealTime();
    Hold(power, Readings.Power, lastNullPowerReading, now);
    Hold(heartrate, Readings.Heartrate, lastNullHeartrateReading, now);
    Hold(speed, Readings.Speed, lastNullSpeedReading, now);
    // At a standstill an earlier estimate would otherwise linger until Hold times out, as
    // EstimatePowerFromSpeed returns early at speed 0. This needs the speed already updated by its
    // Hold above.
    if (speed && !power && Readings.Speed <= 0.0)
        Readings.Power = 0;
    Hold(cadence, Readings.Cadence, lastNullCadenceReading, now);

    // The range is kept when no packet is there, so resistance commands still have one to work
    // with.
    if (range)
        ResistanceRange = *range;
    // Comes after the Holds so that test values replace the measured ones, and before the
    // estimate, which takes an overridden power as given.
    const bool overridden = ApplyTestOverride();
    EstimatePowerFromSpeed(PowerReadingAvailable || overridden);
}

bool BracBluetoothComponent::ApplyTestOverride() {
    const World* world = World::Instance();
    if (world == nullptr || !world->TestReading.enabled)
        return false;
    Readings.Power = world->TestReading.Power;
    Readings.Heartrate = world->TestReading.Heartrate;
    Readings.Cadence = world->TestReading.Cadence;
    // The test speed is in mph and Readings.Speed in km/h: 20 mph becomes 32.18.
    // EstimatePowerFromSpeed divides by the same factor.
    Readings.Speed = world->TestReading.SpeedMph * 1.609;
    return true;
}

// Fills in Readings.Power from the speed when no power was measured. A given power of 1 or more is
// left alone, but a given 0 while the speed is above 0 gives way to the estimate.
void BracBluetoothComponent::EstimatePowerFromSpeed(bool powerGiven) {
    // Without a measured power this frame the estimate follows the speed at once, rather than
    // holding an earlier estimate as if it had been measured.
    if (Readings.Speed <= 0.0 || (powerGiven && Readings.Power >= 1))
        return;
    // The own rider's mass (body and bike) and the wind it rides against; outside a ride the
    // profile's weight and still air.
    double mass = 0.0;
    double headwindMph = 0.0;
    const World* world = World::Instance();
    const Kelm::Session* session = world != nullptr ? world->Session().get() : nullptr;
    // Both steps are optional: without a session or own rider the mass stays 0 and moves on to the
    // fallbacks, and without a controller the air counts as still.
    if (const Player* rider = session != nullptr ? session->myPlayer.Get() : nullptr) {
        mass = rider->weightKgTotal;
        if (const RiderController* controller = rider->riderController.Get())
            headwindMph = session->WindSpeedMph() * controller->windAngleDelta;
    }
    // Written as a negation so that a mass that is not a number fails the test as well and is
    // replaced. The stored profile is tried first, then riderMassKg.
    if (!(mass > 0.0))
        if (const Vendor* store = Vendor::Instance(); store != nullptr && store->myPlayerData)
            mass = store->myPlayerData->weight;
    if (!(mass > 0.0))
        mass = riderMassKg;
    // The calculator works per kilogram, so its result is multiplied by the mass and then by 0.95.
    // A result of 3 at 80 kg gives 3 * 80 * 0.95 = 228 W.
    const double watts = Kelm::Bluetooth::CyclingPowerCalculator::CalculateWattsPerKg(
                             Readings.Speed / 1.609, headwindMph, mass, 0.3, 0.005, 0.0) *
                         mass * 0.95;
    // Truncated toward zero; a value out of int's range, negative or not a number gives 0.
    const std::optional<int> whole =
        watts >= 0.0 ? BracBluetoothData::ToInt(std::trunc(watts)) : std::nullopt;
    Readings.Power = whole.value_or(0);
}

TAVRIN_REGISTER_COMPONENT(BracBluetoothComponent);

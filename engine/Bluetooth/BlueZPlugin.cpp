/*
 * Drives Bluetooth LE devices through BlueZ over D-Bus and reports to a set of callbacks. BlueZ's
 * objects are mirrored in maps keyed by object path: signals and the first GetManagedObjects reply
 * change the maps under one mutex and queue reports, while requests look devices up there and
 * queue D-Bus calls. Flush then gets the queue run, by the worker thread or, without a bus, by the
 * caller. Until Initialize has made the connection the maps are empty, so requests find no device.
 */
#include "engine/Bluetooth/BlueZPlugin.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/Bluetooth/FitnessMachineControl.h"
#include "engine/Bluetooth/GattUuid.h"
#include "engine/Core/Log.h"

namespace Engine {

namespace {

const std::string BlueZName = "org.bluez";
const std::string AdapterInterface = "org.bluez.Adapter1";
const std::string DeviceInterface = "org.bluez.Device1";
const std::string ServiceInterface = "org.bluez.GattService1";
const std::string CharacteristicInterface = "org.bluez.GattCharacteristic1";
const std::string ObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
// Writes to the characteristic with this key go through a FitnessMachineControl instead of
// straight to BlueZ, and its incoming values are shown to that control as well.
const std::string ControlPointKey = GattUuid::Key("2AD9");
constexpr auto ConnectTimeout = std::chrono::seconds(30);
constexpr auto CallTimeout = std::chrono::seconds(10);

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, Interfaces>;
using Action = std::function<void()>;

// Copies a property only when it is there and holds type T; otherwise into keeps its value.
// Callers lean on this, because a change signal carries just some of the properties and the other
// fields must stay as they were.
template <typename T>
bool Take(const Properties& properties, const std::string& name, T& into) {
    auto found = properties.find(name);
    if (found == properties.end() || !found->second.containsValueOfType<T>())
        return false;
    into = found->second.get<T>();
    return true;
}

}  // namespace

struct BlueZPlugin::Impl {
    struct DeviceState {
        std::string path, address, name;
        double rssi = -127.0;
        std::vector<std::string> uuids;
        bool connected = false, resolved = false;
        // Each is set when its report is queued and cleared by LinkDown, so one connection brings
        // one connect report and one round of service reports, whether the news came from a signal
        // or from the reply to Connect.
        bool connectReported = false, gattReported = false;
        // Subscriptions asked for before BlueZ resolved the characteristics.
        std::set<std::pair<std::string, std::string>> wanted;
        // Made by the first write to the control point and kept across disconnects, where LinkDown
        // only resets it.
        std::unique_ptr<FitnessMachineControl> control;
    };
    struct ServiceState {
        std::string uuid, devicePath;
    };
    struct CharacteristicState {
        std::string uuid, servicePath;
    };

    std::string busAddress;  // empty: the system bus
    std::unique_ptr<sdbus::IConnection> connection;
    std::vector<sdbus::Slot> matches;
    // Guards proxies alone, as queued work looks them up without holding mutex.
    std::mutex proxyMutex;
    std::map<std::string, std::shared_ptr<sdbus::IProxy>> proxies;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // Guards everything below. Never held while calling D-Bus or a callback: the work is
    // queued in `deferred` and run by Flush once the lock is released.
    std::mutex mutex;
    BluetoothCallbacks callbacks;
    std::vector<Action> deferred;
    // Empty means no adapter is known.
    std::string adapterPath;
    bool powered = false;
    bool scanning = false;
    // Holds GattUuid::Key forms, so a device's UUIDs must be brought to the same form before
    // comparing.
    std::vector<std::string> filter;
    std::map<std::string, DeviceState> devices;  // by object path
    std::map<std::string, ServiceState> services;
    std::map<std::string, CharacteristicState> characteristics;

    // Seconds on a clock that never jumps back. The control gets its times for both Write and Poll
    // from here, so they can be compared.
    double Now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    // The queued work (D-Bus calls and reports) runs on one thread of the plug-in's own, so
    // reports reach the callbacks one at a time and in the order they were queued, and
    // neither a caller's request nor the D-Bus thread ever waits for a callback. Without a
    // bus there is no such thread and the caller runs what it queued.
    std::thread worker;
    std::condition_variable queued;
    bool threaded = false;  // the worker runs the queue (from start to the end of Stop)
    bool stopping = false;
    bool flushing = false;  // a caller runs the queue (no worker)

    // Each action has its own try block, so one failure neither keeps the rest of the batch from
    // running nor escapes the worker thread, which would end the program. Call it without holding
    // mutex, because a callback may call the plug-in again and lock it.
    void RunAll(std::vector<Action>& run) {
        for (Action& action : run) {
            try {
                action();
            } catch (const std::exception& e) {
                Log::Warning("BlueZ: {}", e.what());
            } catch (...) {
                Log::Warning("BlueZ: a queued call failed");
            }
        }
        run.clear();
    }

    void Work() {
        std::vector<Action> run;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                queued.wait(lock, [&] { return stopping || !deferred.empty(); });
                if (stopping)
                    return;
                // Takes the whole batch and leaves an empty vector in its place. The lock ends
                // with this block, so actions can queue more work while they run; the wait
                // condition sees that work on the next round even if its notify came earlier.
                run.swap(deferred);
            }
            RunAll(run);
        }
    }

    void StartWorker() {
        // An earlier Stop leaves stopping true, and a new worker would end at once if it were not
        // cleared here.
        std::lock_guard lock(mutex);
        stopping = false;
        threaded = true;
        worker = std::thread([this] { Work(); });
    }

    // Lets the worker finish the action it is in, then ends it; what is still queued is dropped.
    void StopWorker() {
        if (!worker.joinable())
            return;
        {
            // Set under the lock so the worker cannot miss it between testing its condition and
            // going to sleep.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        queued.notify_all();
        // Waits for the running action, so this must not be reached from a callback on the worker:
        // a thread cannot join itself.
        worker.join();
    }

    // Hands the queued work to the worker. Without one the caller runs it, unless another
    // caller already does, which then takes whatever is queued until nothing is left.
    void Flush() {
        {
            std::lock_guard lock(mutex);
            if (threaded) {
                queued.notify_all();
                return;
            }
            // Reached when a callback run by the loop below calls the plug-in again, or from a
            // second thread. Returning instead of nesting keeps the order: the new work runs after
            // the present batch.
            if (flushing)
                return;
            flushing = true;
        }
        std::vector<Action> run;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                run.swap(deferred);
                // The empty test and the clearing of flushing share one lock, so work queued by
                // another caller is either found here or run by that caller itself.
                if (run.empty()) {
                    flushing = false;
                    return;
                }
            }
            RunAll(run);
        }
    }

    // Queues a report (under the lock).
    template <typename F, typename... Args>
    void Report(F BluetoothCallbacks::*callback, Args... args) {
        // The callback and its arguments are copied into the action, so the report still holds if
        // the device is gone or SetDelegates was called by the time it runs. An unset callback
        // queues nothing.
        if (auto& target = callbacks.*callback)
            deferred.push_back([target, args...] { target(args...); });
    }

    std::shared_ptr<sdbus::IProxy> Proxy(const std::string& path) {
        {
            std::lock_guard lock(proxyMutex);
            if (auto found = proxies.find(path); found != proxies.end())
                return found->second;
        }
        // Made without the lock, so two threads may both make a proxy for one path; emplace then
        // keeps the first and both callers get that one.
        std::shared_ptr<sdbus::IProxy> made = sdbus::createProxy(*connection, BlueZName, path);
        std::lock_guard lock(proxyMutex);
        return proxies.emplace(path, std::move(made)).first->second;
    }

    // Queues an asynchronous method call; errors are logged, replies go to `onReply`.
    template <typename... Args>
    void Call(const std::string& path, const std::string& interface, const std::string& method,
              std::function<void(const sdbus::Error*)> onReply, Args... args) {
        // The caller must hold mutex, since this adds to deferred. Everything is copied in because
        // the call goes out later, after the lock is gone.
        deferred.push_back([this, path, interface, method, onReply, args...] {
            if (!connection)
                return;
            auto proxy = Proxy(path);
            auto timeout = method == "Connect" ? ConnectTimeout : CallTimeout;
            (void)proxy->callMethodAsync(method)
                .onInterface(interface)
                .withTimeout(timeout)
                .withArguments(args...)
                .uponReplyInvoke([this, path, method, onReply](const sdbus::Error* error) {
                    // Replies are handled without mutex held. An onReply that touches shared state
                    // takes the lock itself and has to release it before returning, because Flush
                    // locks the same mutex and it is not recursive.
                    if (error != nullptr)
                        Log::Warning("BlueZ {} on {}: {}", method, path, error->getMessage());
                    if (onReply)
                        onReply(error);
                    Flush();
                });
        });
    }

    bool MatchesFilter(const DeviceState& device) const {
        if (filter.empty())
            return true;
        // One shared service is enough: a filter of A and B lets through a device that lists B and
        // C.
        return std::any_of(device.uuids.begin(), device.uuids.end(), [&](const std::string& uuid) {
            return std::find(filter.begin(), filter.end(), GattUuid::Key(uuid)) != filter.end();
        });
    }

    // Runs for every advertisement, so a scan can report the same device many times. A device
    // without an address is held back, since the address is the id that requests use to find it.
    void ReportDiscovered(const DeviceState& device) {
        if (scanning && !device.address.empty() && MatchesFilter(device))
            Report(&BluetoothCallbacks::OnDiscoverDevice, device.address,
                   device.name.empty() ? device.address : device.name, device.uuids, device.rssi);
    }

    // The match is exact, letter case included. The pointer is good only while mutex is held,
    // because RemoveObject may erase the entry afterwards.
    DeviceState* DeviceByAddress(const std::string& address) {
        for (auto& [path, device] : devices) {
            if (device.address == address)
                return &device;
        }
        return nullptr;
    }

    // The object path of a device's characteristic, or empty.
    std::string CharacteristicPath(const DeviceState& device, const std::string& serviceUuid,
                                   const std::string& characteristicUuid) const {
        const std::string serviceKey = GattUuid::Key(serviceUuid);
        const std::string key = GattUuid::Key(characteristicUuid);
        // The same characteristic UUID can occur in several services and on several devices, so a
        // path counts only when its service is known, belongs to this device and has the wanted
        // UUID. If two fit, the first in path order wins.
        for (const auto& [path, characteristic] : characteristics) {
            auto service = services.find(characteristic.servicePath);
            if (service != services.end() && service->second.devicePath == device.path &&
                GattUuid::Key(service->second.uuid) == serviceKey &&
                GattUuid::Key(characteristic.uuid) == key)
                return path;
        }
        return {};
    }

    void Notify(DeviceState& device, const std::string& path, bool on) {
        auto found = characteristics.find(path);
        if (found == characteristics.end())
            return;
        // Copied out because the reply comes later, when the device or the characteristic may have
        // left the maps.
        const std::string address = device.address;
        const std::string characteristicUuid = found->second.uuid;
        const std::string serviceUuid = services[found->second.servicePath].uuid;
        Call(path, CharacteristicInterface, on ? "StartNotify" : "StopNotify",
             [this, address, characteristicUuid, serviceUuid, on](const sdbus::Error* error) {
                 if (error != nullptr)
                     return;
                 std::lock_guard lock(mutex);
                 Report(&BluetoothCallbacks::OnUpdateNotificationState, address, characteristicUuid,
                        serviceUuid, on);
             });
    }

    // Needs mutex held. The service list is queued first, then the characteristics of each
    // service, and the waiting subscriptions last, so a listener hears of a characteristic before
    // its notification state.
    void ReportGatt(DeviceState& device) {
        std::vector<std::string> serviceUuids;
        for (const auto& [path, service] : services) {
            if (service.devicePath == device.path)
                serviceUuids.push_back(service.uuid);
        }
        Report(&BluetoothCallbacks::OnDiscoverServices, device.address, serviceUuids);
        for (const auto& [servicePath, service] : services) {
            if (service.devicePath != device.path)
                continue;
            std::vector<std::string> uuids;
            for (const auto& [path, characteristic] : characteristics) {
                if (characteristic.servicePath == servicePath)
                    uuids.push_back(characteristic.uuid);
            }
            Report(&BluetoothCallbacks::OnDiscoverCharacteristics, device.address, service.uuid,
                   uuids);
        }
        device.gattReported = true;
        for (const auto& [serviceUuid, characteristicUuid] : device.wanted) {
            const std::string path = CharacteristicPath(device, serviceUuid, characteristicUuid);
            if (!path.empty())
                Notify(device, path, true);
            else
                Log::Warning("BlueZ: {} has no characteristic {} on service {}", device.address,
                             characteristicUuid, serviceUuid);
        }
        // Emptied whether or not a characteristic was found, so the next connection does not
        // repeat these requests.
        device.wanted.clear();
    }

    void LinkDown(DeviceState& device) {
        // Clearing all four flags lets the next connection be reported from the start. Services
        // and characteristics stay in their maps until BlueZ removes the objects or Stop clears
        // them.
        device.connected = device.resolved = false;
        device.connectReported = device.gattReported = false;
        if (device.control)
            device.control->Reset();
        Report(&BluetoothCallbacks::OnDisconnectFromDevice, device.address);
    }

    // Takes the full set of properties from AddObject as well as the few in a change signal. The
    // order matters: the address is read before a report uses it, and the connection is settled
    // before the services are reported.
    void ApplyDevice(DeviceState& device, const Properties& properties) {
        bool advertised = false;
        Take(properties, "Address", device.address);
        std::string name;
        // The first name found sticks. Name is preferred, with Alias as the fallback.
        if (device.name.empty() &&
            (Take(properties, "Name", name) || Take(properties, "Alias", name)))
            device.name = name;
        std::int16_t rssi = 0;
        if (Take(properties, "RSSI", rssi)) {
            device.rssi = rssi;
            advertised = true;
        }
        if (Take(properties, "UUIDs", device.uuids))
            advertised = true;
        // Only a signal strength or a UUID list counts as an advertisement; a change of Connected
        // alone does not report the device as discovered again.
        if (advertised)
            ReportDiscovered(device);
        bool connected = device.connected;
        // Compared with the stored state, so a repeated value reports nothing. If the reply to
        // Connect came first, it has already set connected and this signal passes silently.
        if (Take(properties, "Connected", connected) && connected != device.connected) {
            if (!connected) {
                LinkDown(device);
            } else {
                device.connected = true;
                device.connectReported = true;
                Report(&BluetoothCallbacks::OnConnectToDevice, device.address);
            }
        }
        bool resolved = device.resolved;
        if (Take(properties, "ServicesResolved", resolved))
            device.resolved = resolved;
        // The two properties may come in separate messages. After Connected alone, resolved is
        // still false and nothing happens; when ServicesResolved follows, the test holds and
        // ReportGatt sets gattReported, which keeps later messages from repeating it.
        if (device.connected && device.resolved && !device.gattReported)
            ReportGatt(device);
    }

    void ApplyCharacteristic(const std::string& path, const Properties& properties) {
        auto found = characteristics.find(path);
        std::vector<std::uint8_t> value;
        if (found == characteristics.end() || !Take(properties, "Value", value))
            return;
        // Follows the paths from characteristic to service to device and gives up where one is
        // missing, since the report needs the address and both UUIDs.
        auto service = services.find(found->second.servicePath);
        if (service == services.end())
            return;
        auto device = devices.find(service->second.devicePath);
        if (device == devices.end() || !device->second.connected)
            return;
        // The control hears the value first, so whatever it queues through its link goes ahead of
        // the report. The value is still reported like any other.
        if (GattUuid::Key(found->second.uuid) == ControlPointKey && device->second.control)
            device->second.control->OnIndication(value);
        Report(&BluetoothCallbacks::OnReceiveData, device->second.address, found->second.uuid,
               service->second.uuid, value);
    }

    void AddObject(const std::string& path, const Interfaces& interfaces) {
        for (const auto& [interface, properties] : interfaces) {
            if (interface == AdapterInterface) {
                // The first adapter seen is kept: with hci0 known, hci1 is skipped, while hci0
                // arriving again refreshes powered.
                if (!adapterPath.empty() && adapterPath != path)
                    continue;
                adapterPath = path;
                Take(properties, "Powered", powered);
                Report(&BluetoothCallbacks::OnBluetoothStatusUpdate, powered);
            } else if (interface == ServiceInterface) {
                ServiceState& service = services[path];
                Take(properties, "UUID", service.uuid);
                sdbus::ObjectPath owner;
                if (Take(properties, "Device", owner))
                    service.devicePath = owner;
            } else if (interface == CharacteristicInterface) {
                CharacteristicState& characteristic = characteristics[path];
                Take(properties, "UUID", characteristic.uuid);
                sdbus::ObjectPath owner;
                if (Take(properties, "Service", owner))
                    characteristic.servicePath = owner;
            }
        }
        // Devices last: their resolved services must be known by then.
        if (auto device = interfaces.find(DeviceInterface); device != interfaces.end()) {
            DeviceState& state = devices[path];
            state.path = path;
            ApplyDevice(state, device->second);
        }
    }

    void RemoveObject(const std::string& path, const std::vector<std::string>& interfaces) {
        for (const std::string& interface : interfaces) {
            if (interface == DeviceInterface) {
                auto found = devices.find(path);
                // Comes before the erase, because LinkDown needs the entry to reset the control
                // and to copy the address into the disconnect report.
                if (found != devices.end() && found->second.connected)
                    LinkDown(found->second);
                if (found != devices.end())
                    devices.erase(found);
            } else if (interface == ServiceInterface) {
                services.erase(path);
            } else if (interface == CharacteristicInterface) {
                characteristics.erase(path);
            } else if (interface == AdapterInterface && path == adapterPath) {
                // With the path cleared, the next adapter added is accepted.
                adapterPath.clear();
                powered = false;
                Report(&BluetoothCallbacks::OnBluetoothStatusUpdate, false);
            }
        }
    }

    void OnPropertiesChanged(sdbus::Message& message) {
        std::string interface;
        Properties changed;
        std::vector<std::string> invalidated;
        // Unpacked in the order the signal carries its three parts, before the lock is taken.
        // Changes to a device or characteristic that AddObject has not seen are ignored below.
        message >> interface >> changed >> invalidated;
        const std::string path = message.getPath();
        std::lock_guard lock(mutex);
        if (interface == DeviceInterface) {
            if (auto found = devices.find(path); found != devices.end())
                ApplyDevice(found->second, changed);
        } else if (interface == CharacteristicInterface) {
            ApplyCharacteristic(path, changed);
        } else if (interface == AdapterInterface && path == adapterPath) {
            if (Take(changed, "Powered", powered))
                Report(&BluetoothCallbacks::OnBluetoothStatusUpdate, powered);
        }
    }

    void OnObjectManagerSignal(sdbus::Message& message) {
        sdbus::ObjectPath path;
        message >> path;
        std::lock_guard lock(mutex);
        // What follows the path depends on the signal: interfaces with their properties when
        // added, only interface names when removed.
        if (message.getMemberName() == "InterfacesAdded") {
            Interfaces interfaces;
            message >> interfaces;
            AddObject(path, interfaces);
        } else if (message.getMemberName() == "InterfacesRemoved") {
            std::vector<std::string> interfaces;
            message >> interfaces;
            RemoveObject(path, interfaces);
        }
    }

    void Start() {
        // The library keeps the half-made connection of a failed start to an address, so a
        // private bus whose socket is not there is not asked for at all.
        constexpr std::string_view UnixPath = "unix:path=";
        // For "unix:path=/run/bus" the prefix is 10 characters long, so "/run/bus" is what gets
        // looked for. Other kinds of address skip this test.
        if (busAddress.rfind(UnixPath, 0) == 0 &&
            !std::filesystem::exists(busAddress.substr(UnixPath.size()))) {
            Log::Warning("Bluetooth (BlueZ) is not available: no bus at {}", busAddress);
            std::lock_guard lock(mutex);
            Report(&BluetoothCallbacks::OnBluetoothStatusUpdate, false);
            return;
        }
        try {
            connection = busAddress.empty()
                             ? sdbus::createSystemBusConnection()
                             : sdbus::createSessionBusConnectionWithAddress(busAddress);
        } catch (const sdbus::Error& e) {
            Log::Warning("Bluetooth (BlueZ) is not available: {}", e.getMessage());
            std::lock_guard lock(mutex);
            // No worker exists at this point, so the Flush in Initialize delivers the report on
            // the caller's thread. As connection stays null, the next Initialize tries again.
            Report(&BluetoothCallbacks::OnBluetoothStatusUpdate, false);
            return;
        }
        // Started before the handlers are registered, so that signals and replies have a thread to
        // take their work. The handlers in turn come before GetManagedObjects, so changes made
        // while BlueZ prepares its answer are not missed.
        StartWorker();
        // Only BlueZ itself may move the picture: the bus checks the sender.
        matches.push_back(connection->addMatch(
            "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',"
            "member='PropertiesChanged'",
            [this](sdbus::Message& message) {
                OnPropertiesChanged(message);
                Flush();
            }));
        matches.push_back(connection->addMatch(
            "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager'",
            [this](sdbus::Message& message) {
                OnObjectManagerSignal(message);
                Flush();
            }));
        connection->enterEventLoopAsync();
        // Signals tell only of changes, so the objects that exist already have to be asked for.
        auto root = Proxy("/");
        (void)root->callMethodAsync("GetManagedObjects")
            .onInterface(ObjectManagerInterface)
            .withTimeout(CallTimeout)
            .uponReplyInvoke([this](const sdbus::Error* error, ManagedObjects objects) {
                {
                    std::lock_guard lock(mutex);
                    if (error != nullptr) {
                        Log::Warning("Bluetooth (BlueZ) does not answer: {}", error->getMessage());
                        Report(&BluetoothCallbacks::OnBluetoothStatusUpdate, false);
                    } else {
                        for (const auto& [path, interfaces] : objects)
                            AddObject(path, interfaces);
                        // Tested after the loop, because an adapter among the objects has had its
                        // state reported by AddObject.
                        if (adapterPath.empty()) {
                            Log::Warning("Bluetooth (BlueZ) has no adapter");
                            Report(&BluetoothCallbacks::OnBluetoothStatusUpdate, false);
                        }
                    }
                }
                Flush();
            });
    }

    void Stop() {
        if (!connection)
            return;
        // The worker goes first because its actions use the connection and the proxies, then the
        // event loop, whose handlers do too. Only then can matches, proxies and connection be
        // released.
        StopWorker();
        connection->leaveEventLoop();
        matches.clear();
        {
            std::lock_guard lock(proxyMutex);
            proxies.clear();
        }
        connection.reset();
        std::lock_guard lock(mutex);
        // Left true until now, so a Flush during the teardown merely notifies instead of running
        // D-Bus calls on a connection that is going away.
        threaded = false;
        deferred.clear();
        devices.clear();
        services.clear();
        characteristics.clear();
        adapterPath.clear();
        scanning = false;
    }
};

BlueZPlugin::BlueZPlugin() : impl(std::make_unique<Impl>()) {}

BlueZPlugin::BlueZPlugin(std::string busAddress) : impl(std::make_unique<Impl>()) {
    impl->busAddress = std::move(busAddress);
}

BlueZPlugin::~BlueZPlugin() {
    // The worker and the D-Bus handlers hold plain pointers to Impl, so both have to end before it
    // is destroyed.
    impl->Stop();
}

// Belongs before Initialize, since a report whose callback is unset is not queued at all. Reports
// already queued keep the callbacks they were made with.
void BlueZPlugin::SetDelegates(BluetoothCallbacks callbacks) {
    std::lock_guard lock(impl->mutex);
    impl->callbacks = std::move(callbacks);
}

void BlueZPlugin::Initialize() {
    // On a running connection only the known state is repeated; a first start reports it once
    // BlueZ has answered.
    if (!impl->connection)
        impl->Start();
    else {
        std::lock_guard lock(impl->mutex);
        impl->Report(&BluetoothCallbacks::OnBluetoothStatusUpdate,
                     impl->powered && !impl->adapterPath.empty());
    }
    impl->Flush();
}

void BlueZPlugin::Deinitialize() {
    impl->Stop();
}

void BlueZPlugin::Poll(double /*realTime*/) {
    {
        std::lock_guard lock(impl->mutex);
        for (auto& [path, device] : impl->devices) {
            // The control runs under the lock, and its link functions only queue work, which the
            // Flush below gets run. It is given Now instead of the caller's time, to match the
            // times passed to Write.
            if (device.control)
                device.control->Poll(impl->Now());
        }
    }
    impl->Flush();
}

void BlueZPlugin::PingMe() {
    {
        std::lock_guard lock(impl->mutex);
        impl->Report(&BluetoothCallbacks::OnPing, std::string("BlueZ back end"));
    }
    impl->Flush();
}

void BlueZPlugin::ScanForDevices() {
    ScanForDevicesByService({});
}

void BlueZPlugin::ScanForDevicesByService(const std::vector<std::string>& serviceUUIDs) {
    {
        std::lock_guard lock(impl->mutex);
        impl->filter.clear();
        for (const std::string& uuid : serviceUUIDs)
            impl->filter.push_back(GattUuid::Key(uuid));
        // Set before the loop, because ReportDiscovered stays silent while no scan is on.
        impl->scanning = true;
        // BlueZ keeps devices it saw earlier: they are reported at once.
        for (const auto& [path, device] : impl->devices)
            impl->ReportDiscovered(device);
        if (impl->adapterPath.empty()) {
            Log::Warning("Bluetooth (BlueZ): no adapter to scan with");
        } else {
            std::vector<std::string> uuids;
            for (const std::string& uuid : serviceUUIDs)
                uuids.push_back(GattUuid::Full(uuid));
            std::map<std::string, sdbus::Variant> discoveryFilter{
                {"UUIDs", sdbus::Variant(uuids)}, {"Transport", sdbus::Variant(std::string("le"))}};
            // Copied for the reply, as adapterPath may have changed by then. StartDiscovery is
            // queued only from that reply, so discovery does not begin before the filter has been
            // answered; an error is logged by Call and discovery starts all the same.
            const std::string adapter = impl->adapterPath;
            impl->Call(
                adapter, AdapterInterface, "SetDiscoveryFilter",
                [this, adapter](const sdbus::Error*) {
                    std::lock_guard lock(impl->mutex);
                    // StopScan may have run while the filter was on its way, and then discovery
                    // must not start.
                    if (impl->scanning)
                        impl->Call(adapter, AdapterInterface, "StartDiscovery", {});
                },
                discoveryFilter);
        }
    }
    impl->Flush();
}

void BlueZPlugin::StopScan() {
    {
        std::lock_guard lock(impl->mutex);
        if (impl->scanning && !impl->adapterPath.empty())
            impl->Call(impl->adapterPath, AdapterInterface, "StopDiscovery", {});
        // Also silences ReportDiscovered at once, without waiting for BlueZ to answer.
        impl->scanning = false;
    }
    impl->Flush();
}

void BlueZPlugin::ConnectToDevice(const std::string& deviceId) {
    {
        std::lock_guard lock(impl->mutex);
        Impl::DeviceState* device = impl->DeviceByAddress(deviceId);
        // Only devices BlueZ has told of can be connected; an unknown id fails without any D-Bus
        // call.
        if (device == nullptr) {
            impl->Report(&BluetoothCallbacks::OnFailConnectToDevice, deviceId);
        } else {
            const std::string path = device->path;
            impl->Call(path, DeviceInterface, "Connect",
                       [this, path, deviceId](const sdbus::Error* error) {
                           std::lock_guard lock(impl->mutex);
                           // Looked up afresh by path, because the device may have been removed
                           // during the wait, which counts as a failure.
                           auto found = impl->devices.find(path);
                           if (error != nullptr || found == impl->devices.end()) {
                               impl->Report(&BluetoothCallbacks::OnFailConnectToDevice, deviceId);
                               return;
                           }
                           // Already connected before the call: no property change will tell.
                           Impl::DeviceState& state = found->second;
                           if (!state.connectReported) {
                               // Setting connected as well keeps a Connected signal that arrives
                               // after this reply from reporting the connection twice.
                               state.connected = state.connectReported = true;
                               impl->Report(&BluetoothCallbacks::OnConnectToDevice, deviceId);
                               if (state.resolved && !state.gattReported)
                                   impl->ReportGatt(state);
                           }
                       });
        }
    }
    impl->Flush();
}

void BlueZPlugin::DisconnectFromDevice(const std::string& deviceId) {
    {
        std::lock_guard lock(impl->mutex);
        // No reply handler is needed: the disconnect is reported through LinkDown when the
        // Connected property changes.
        if (Impl::DeviceState* device = impl->DeviceByAddress(deviceId))
            impl->Call(device->path, DeviceInterface, "Disconnect", {});
    }
    impl->Flush();
}

void BlueZPlugin::SubscribeToCharacteristic(const std::string& deviceId,
                                            const std::string& serviceUUID,
                                            const std::string& characteristicUUID,
                                            bool shouldSubscribe) {
    {
        std::lock_guard lock(impl->mutex);
        Impl::DeviceState* device = impl->DeviceByAddress(deviceId);
        if (device != nullptr) {
            // The path is looked up only after the services were reported; before that it stays
            // empty and the request waits in wanted.
            const std::string path =
                device->gattReported
                    ? impl->CharacteristicPath(*device, serviceUUID, characteristicUUID)
                    : std::string();
            const auto request = std::pair{serviceUUID, characteristicUUID};
            // Before the services are known, subscribing adds to wanted and unsubscribing takes
            // the same pair out again, so subscribe followed by unsubscribe sends nothing to
            // BlueZ.
            if (!path.empty())
                impl->Notify(*device, path, shouldSubscribe);
            else if (shouldSubscribe && !device->gattReported)
                device->wanted.insert(request);
            else
                device->wanted.erase(request);
        }
    }
    impl->Flush();
}

void BlueZPlugin::ReadCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                     const std::string& characteristicUUID) {
    {
        std::lock_guard lock(impl->mutex);
        Impl::DeviceState* device = impl->DeviceByAddress(deviceId);
        const std::string path =
            device != nullptr ? impl->CharacteristicPath(*device, serviceUUID, characteristicUUID)
                              : std::string();
        if (!path.empty()) {
            // Built by hand instead of with Call, whose reply handler receives no value. The
            // report carries the id and UUIDs as the caller spelled them, while notifications
            // carry BlueZ's spelling.
            impl->deferred.push_back([this, path, deviceId, serviceUUID, characteristicUUID] {
                auto proxy = impl->Proxy(path);
                (void)proxy->callMethodAsync("ReadValue")
                    .onInterface(CharacteristicInterface)
                    .withTimeout(CallTimeout)
                    .withArguments(std::map<std::string, sdbus::Variant>{})
                    .uponReplyInvoke(
                        [this, deviceId, serviceUUID, characteristicUUID](
                            const sdbus::Error* error, std::vector<std::uint8_t> value) {
                            {
                                std::lock_guard lock(impl->mutex);
                                if (error != nullptr)
                                    Log::Warning("BlueZ ReadValue of {}: {}", characteristicUUID,
                                                 error->getMessage());
                                else
                                    impl->Report(&BluetoothCallbacks::OnReceiveData, deviceId,
                                                 characteristicUUID, serviceUUID, value);
                            }
                            impl->Flush();
                        });
            });
        }
    }
    impl->Flush();
}

void BlueZPlugin::WriteCharacteristic(const std::string& deviceId, const std::string& serviceUUID,
                                      const std::string& characteristicUUID, const Bytes& data) {
    {
        std::lock_guard lock(impl->mutex);
        Impl::DeviceState* device = impl->DeviceByAddress(deviceId);
        // An empty path stands for an unknown device, one that is not connected or a missing
        // characteristic; each ends in the same warning and nothing is sent.
        const std::string path =
            device != nullptr && device->connected
                ? impl->CharacteristicPath(*device, serviceUUID, characteristicUUID)
                : std::string();
        const std::map<std::string, sdbus::Variant> request{
            {"type", sdbus::Variant(std::string("request"))}};
        if (path.empty()) {
            Log::Warning("BlueZ: no characteristic {} to write on {}", characteristicUUID,
                         deviceId);
        } else if (GattUuid::Key(characteristicUUID) == ControlPointKey) {
            if (!device->control) {
                // The link functions run while mutex is already held, by Write, Poll or a signal
                // handler, so they must queue work and not lock. The plain state pointer holds
                // because std::map never moves its elements and the entry owns the control.
                Impl* owner = impl.get();
                Impl::DeviceState* state = device;
                device->control =
                    std::make_unique<FitnessMachineControl>(FitnessMachineControl::Link{
                        [owner, state, path] { owner->Notify(*state, path, true); },
                        [owner, path, request](const Bytes& bytes) {
                            owner->Call(path, CharacteristicInterface, "WriteValue", {}, bytes,
                                        request);
                        }});
            }
            // The control does the sending through its link, so the bytes are not queued here
            // directly.
            device->control->Write(data, impl->Now());
        } else {
            impl->Call(path, CharacteristicInterface, "WriteValue", {}, data, request);
        }
    }
    impl->Flush();
}

}  // namespace Engine

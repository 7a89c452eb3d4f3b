/*
 * Keeps a device's services and holds back subscriptions until the characteristic they name is
 * known. Requests enter through QueueSubscribeCharacteristic, and a CheckSubscribeQueue call made
 * after services or characteristics were added sends those that now match. Lookups upper-case the
 * UUID but do not expand a short form. Reading goes through DataOf, which finds the service, then
 * the characteristic, then its latest value.
 */
#include "Scripts/BracBluetooth/Device.h"

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "engine/Core/Log.h"

namespace Kelm::Bluetooth {

Service* Device::GetService(std::string_view uuid) const {
    return services.Get(BluetoothMeta::Upper(uuid)).get();
}

void Device::SetService(std::string_view uuid, std::shared_ptr<Service> service) {
    services.Set(BluetoothMeta::Upper(uuid), std::move(service));
}

void Device::RemoveService(std::string_view uuid) {
    services.Remove(BluetoothMeta::Upper(uuid));
}

// The key is upper-cased but the service keeps the text it was given: "180d" is stored under
// "180D" with uuid "180d".
Service& Device::EnsureService(std::string_view uuid) {
    if (Service* found = GetService(uuid))
        return *found;
    auto made = std::make_shared<Service>(std::string(uuid), *this);
    // Taken before the move below leaves made empty; the table's pointer keeps the object alive
    // for the returned reference.
    Service& service = *made;
    SetService(uuid, std::move(made));
    return service;
}

void Device::QueueSubscribeCharacteristic(SubscribeRequest request) {
    subscribeQueue.push_back(std::move(request));
}

// The service's UUID is expanded to its full form, while the request's is only upper-cased, so a
// queued request has to name the service by its full UUID to match.
void Device::CheckSubscribeQueue(Service& service) {
    const std::string serviceUuid = service.FullUUID();
    Engine::Log::Info("Check subscribe queue for {}", serviceUuid);
    for (auto request = subscribeQueue.begin(); request != subscribeQueue.end();) {
        if (BluetoothMeta::Upper(request->service_uuid) != serviceUuid) {
            ++request;
            continue;
        }
        Engine::Log::Info("Subscribe request -> Service UUID: {} || Characteristic UUID: {}",
                          request->service_uuid, request->charactieristic_uuid);
        const std::string wanted = BluetoothMeta::Upper(request->charactieristic_uuid);
        Characteristic* found = nullptr;
        // Compares each characteristic's own UUID, not the table key, which is whatever text it
        // was stored under.
        for (const auto& [key, characteristic] : service.characteristics) {
            if (BluetoothMeta::Upper(characteristic->uuid) == wanted) {
                found = characteristic.get();
                break;
            }
        }
        if (found == nullptr) {
            ++request;  // waits for a later report of this service
            continue;
        }
        Engine::Log::Info("Queue: Subscribing to {} on service {}", found->Name(), service.Name());
        // erase returns the entry after the removed one, so this path must not advance the
        // iterator again.
        request = subscribeQueue.erase(request);
        found->Subscribe();
    }
}

void Device::CheckSubscribeQueue() {
    // Copies: a subscription may come back into the model through the plug-in.
    std::vector<std::shared_ptr<Service>> known;
    for (const auto& [key, service] : services)
        known.push_back(service);
    for (const auto& service : known) {
        // Once the queue is empty, the remaining services have nothing to match.
        if (subscribeQueue.empty())
            return;
        CheckSubscribeQueue(*service);
    }
}

// The pointers are borrowed: the services keep ownership, so a pointer must not outlive its
// characteristic's entry.
std::vector<Characteristic*> Device::GetCharacteristicsSubscribed() const {
    std::vector<Characteristic*> found;
    for (const auto& [key, service] : services) {
        for (const auto& [charKey, characteristic] : service->characteristics) {
            if (characteristic->subscribed)
                found.push_back(characteristic.get());
        }
    }
    return found;
}

std::optional<Characteristic::Bytes> Device::GetData(std::string_view serviceUUID,
                                                     std::string_view characteristicUUID) const {
    return DataOf(serviceUUID, characteristicUUID);
}

const std::optional<Characteristic::Bytes>& Device::DataOf(
    std::string_view serviceUUID, std::string_view characteristicUUID) const {
    // Static, so that the reference returned for a missing service or characteristic stays valid
    // after the call.
    static const std::optional<Characteristic::Bytes> none;
    const std::string serviceKey = BluetoothMeta::Upper(serviceUUID);
    const Service* service = GetService(serviceKey);
    if (service == nullptr) {
        Engine::Log::Warning("Service not found on this device {}: {}", name, serviceKey);
        return none;
    }
    const Characteristic* characteristic = service->GetCharacteristic(characteristicUUID);
    // Both arms are lvalues, so the result refers to the stored value without a copy, and a later
    // report shows through it.
    return characteristic != nullptr ? characteristic->data : none;
}

}  // namespace Kelm::Bluetooth

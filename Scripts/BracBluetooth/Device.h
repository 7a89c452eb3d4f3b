#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/BracBluetooth/Service.h"
#include "Scripts/BracBluetooth/SubscribeRequest.h"
#include "Scripts/Core/OrderedTable.h"

namespace Kelm::Bluetooth {

// One device found by scanning, with its services and the subscriptions that wait for their
// characteristics. Devices stay in the store for the life of the manager.
class Device {
public:
    Device(std::string id, std::string name, double rssi)
        : id(std::move(id)), name(std::move(name)), rssi(rssi) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::string id;
    // As first reported.
    std::string name;
    // dBm of the latest discovery report.
    double rssi;
    // Keyed by the upper-cased UUID text (a short and a full form are different keys).
    OrderedTable<std::string, std::shared_ptr<Service>> services;
    std::vector<SubscribeRequest> subscribeQueue;
    bool Connected = false;

    Service* GetService(std::string_view uuid) const;
    void SetService(std::string_view uuid, std::shared_ptr<Service> service);
    void RemoveService(std::string_view uuid);
    // The service stored under the UUID, made and stored first when missing.
    Service& EnsureService(std::string_view uuid);

    void QueueSubscribeCharacteristic(SubscribeRequest request);
    // Sends every queued request for this service whose characteristic the service already
    // has; the others stay queued, in order, without holding up the rest.
    void CheckSubscribeQueue(Service& service);
    // Tries the queue against every service known so far.
    void CheckSubscribeQueue();

    std::vector<Characteristic*> GetCharacteristicsSubscribed() const;
    // The latest value of a characteristic; none (with a warning when the service is
    // missing) when there is no such service, characteristic or value.
    std::optional<Characteristic::Bytes> GetData(std::string_view serviceUUID,
                                                 std::string_view characteristicUUID) const;
    // The same without a copy: the stored value, or an empty one.
    const std::optional<Characteristic::Bytes>& DataOf(std::string_view serviceUUID,
                                                       std::string_view characteristicUUID) const;
};

}  // namespace Kelm::Bluetooth

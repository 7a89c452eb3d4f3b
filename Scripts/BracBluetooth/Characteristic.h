#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kelm::Bluetooth {

class Device;
class Service;

// One GATT characteristic of a service, with the latest value the plug-in reported on it.
class Characteristic {
public:
    using Bytes = std::vector<std::uint8_t>;

    Characteristic(std::string uuid, Service& service) : uuid(std::move(uuid)), service(&service) {}

    // The latest value received (notification or read); each report replaces it.
    std::optional<Bytes> data;
    // Always the full form.
    std::string uuid;
    bool subscribed = false;

    Service& GetService() const { return *service; }
    Device& device() const;
    std::string FullUUID() const;
    // For log lines.
    std::string Name() const;

    // These go to the Bluetooth manager with the device id, the service's UUID as stored and
    // this characteristic's UUID; they do nothing while there is no manager.
    void Subscribe();
    // Also drops the latest value.
    void Unsubscribe();
    void Read();
    void Write(const Bytes& bytes);
    void Notify(const Bytes& bytes);

    void SetData(Bytes bytes) { data = std::move(bytes); }
    const std::optional<Bytes>& GetData() const { return data; }

private:
    Service* service;  // the owner, which outlives it
};

}  // namespace Kelm::Bluetooth

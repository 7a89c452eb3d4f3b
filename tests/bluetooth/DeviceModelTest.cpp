/*
 * Checks the in-memory model of a Bluetooth device without a back end. Its tests cover how UUID
 * strings are expanded and matched, how names are made for logs, how queued subscriptions are
 * served once a service is known, how a received value is kept and dropped, and how the store
 * orders devices. Several tests share DeviceWith, which builds a small device, service and
 * characteristic tree, and then look things up in it by UUID.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/Device.h"
#include "Scripts/BracBluetooth/DeviceStore.h"
#include "Scripts/Core/Vendor.h"

using namespace Kelm::Bluetooth;

namespace {

// A device with one service holding the given characteristics (short forms).
std::shared_ptr<Device> DeviceWith(const std::string& serviceUuid,
                                   const std::vector<std::string>& characteristics) {
    // Parents are built first because each child's constructor takes its parent. The caller must
    // keep the returned pointer for as long as it uses raw pointers obtained from the device.
    auto device = std::make_shared<Device>("AA:BB", "Trainer", -60);
    auto service = std::make_shared<Service>(serviceUuid, *device);
    for (const std::string& uuid : characteristics) {
        // Characteristics are stored under the full form, so "2A37" can be found through the
        // full-length constants. The service UUID is passed on as given, which lets a test store a
        // service under a short key.
        const std::string full = BluetoothMeta::ConvertToFullUUID(uuid);
        service->SetCharacteristic(full, std::make_shared<Characteristic>(full, *service));
    }
    device->SetService(serviceUuid, service);
    return device;
}

}  // namespace

TEST(DeviceModel, UuidForms) {
    // Expansion keeps the case of the four digits it is given: "2a63" stays lower case in front of
    // the fixed tail.
    EXPECT_EQ(BluetoothMeta::ConvertToFullUUID("2a63"), "00002a63-0000-1000-8000-00805F9B34FB");
    // Five characters are not a short form, so the text comes back unchanged.
    EXPECT_EQ(BluetoothMeta::ConvertToFullUUID("12345"), "12345");
    auto device = DeviceWith("1818", {"2a63"});
    Service* service = device->GetService("1818");
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->FullUUID(), BluetoothMeta::SERVICE_CYCLING_POWER);
    // The characteristic was created with lower-case "2a63", so the upper case seen here comes
    // from the model and not from ConvertToFullUUID.
    EXPECT_EQ(service->characteristics.begin()->second->FullUUID(),
              "00002A63-0000-1000-8000-00805F9B34FB");
    // CBUUID fills the tail with zeros, so its result never equals the expanded form of the same
    // short number.
    EXPECT_EQ(BluetoothMeta::CBUUID(0x1818), "00001818-0000-0000-0000-000000000000");
}

TEST(DeviceModel, KeysAreUpperCasedButShortAndFullFormsDiffer) {
    auto device = DeviceWith("00001826-0000-1000-8000-00805f9b34fb", {});
    EXPECT_NE(device->GetService(BluetoothMeta::SERVICE_FITNESS_MACHINE), nullptr);
    // A lookup does not expand its argument: a service stored under the full form is not found by
    // "1826".
    EXPECT_EQ(device->GetService("1826"), nullptr);
    EXPECT_EQ(device->GetService(BluetoothMeta::SERVICE_FITNESS_MACHINE)->Name(),
              "Unknown (" + BluetoothMeta::SERVICE_FITNESS_MACHINE + ")");  // named as stored
}

TEST(DeviceModel, NamesForLogs) {
    auto device = DeviceWith(BluetoothMeta::SERVICE_HEART_RATE, {"2A37", "2A38"});
    Service* service = device->GetService(BluetoothMeta::SERVICE_HEART_RATE);
    EXPECT_EQ(service->Name(), "Heart rate monitor");
    EXPECT_EQ(
        service->GetCharacteristic(BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT)->Name(),
        "Heart rate measurement");
    EXPECT_EQ(service->GetCharacteristic("00002A38-0000-1000-8000-00805F9B34FB")->Name(),
              "Unknown (00002A38-0000-1000-8000-00805F9B34FB)");
}

TEST(DeviceModel, TheSubscribeQueueServesEveryKnownCharacteristicAndKeepsTheRest) {
    auto device = DeviceWith(BluetoothMeta::SERVICE_FITNESS_MACHINE, {"2AD2", "2AD9"});
    // The first entry cannot be served, so a pass that stopped at the first miss would leave the
    // two servable entries behind it waiting.
    device->QueueSubscribeCharacteristic(
        {BluetoothMeta::SERVICE_FITNESS_MACHINE, "00002ADA-0000-1000-8000-00805F9B34FB"});
    device->QueueSubscribeCharacteristic(
        {BluetoothMeta::SERVICE_FITNESS_MACHINE, BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA});
    device->QueueSubscribeCharacteristic(
        {BluetoothMeta::SERVICE_HEART_RATE, BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT});
    // Lower-case UUIDs in a request must still match the characteristic that was stored as "2AD9".
    device->QueueSubscribeCharacteristic(
        {"00001826-0000-1000-8000-00805f9b34fb", "00002ad9-0000-1000-8000-00805f9b34fb"});
    device->CheckSubscribeQueue(*device->GetService(BluetoothMeta::SERVICE_FITNESS_MACHINE));

    std::vector<std::string> subscribed;
    for (const Characteristic* c : device->GetCharacteristicsSubscribed())
        subscribed.push_back(c->FullUUID());
    EXPECT_EQ(subscribed, (std::vector<std::string>{
                              BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA,
                              BluetoothMeta::CHARACTERISTIC_FITNESS_MACHINE_CONTROL_POINT}));
    // The status characteristic was never reported and the heart-rate service is not there:
    // both wait, in order, for a later report.
    ASSERT_EQ(device->subscribeQueue.size(), 2u);
    EXPECT_EQ(device->subscribeQueue[0].charactieristic_uuid,
              "00002ADA-0000-1000-8000-00805F9B34FB");
    EXPECT_EQ(device->subscribeQueue[1].service_uuid, BluetoothMeta::SERVICE_HEART_RATE);
}

TEST(DeviceModel, UnsubscribeDropsTheLatestValue) {
    auto device = DeviceWith(BluetoothMeta::SERVICE_HEART_RATE, {"2A37"});
    EXPECT_TRUE(device->GetCharacteristicsSubscribed().empty());
    Characteristic* hr =
        device->GetService(BluetoothMeta::SERVICE_HEART_RATE)
            ->GetCharacteristic(BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT);
    hr->Subscribe();
    // The same two bytes are expected back from GetData, which hands out the raw value without
    // decoding it.
    hr->SetData({0x00, 0x48});
    EXPECT_EQ(device->GetData(BluetoothMeta::SERVICE_HEART_RATE,
                              BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT),
              (std::vector<std::uint8_t>{0x00, 0x48}));
    // Unsubscribing clears the flag and the stored bytes together, so an old reading cannot pass
    // for a current one.
    hr->Unsubscribe();
    EXPECT_FALSE(hr->subscribed);
    EXPECT_FALSE(device->GetData(BluetoothMeta::SERVICE_HEART_RATE,
                                 BluetoothMeta::CHARACTERISTIC_HEART_RATE_MEASUREMENT));
}

TEST(DeviceModel, GetDataWarnsOnlyForAMissingService) {
    auto device = DeviceWith(BluetoothMeta::SERVICE_HEART_RATE, {"2A37"});
    Engine::LogCapture log;
    EXPECT_FALSE(device->GetData(BluetoothMeta::SERVICE_HEART_RATE,
                                 BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA));
    // The service exists and only the characteristic is missing: the result is empty, but no
    // warning is logged.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
    EXPECT_FALSE(device->GetData(BluetoothMeta::SERVICE_FITNESS_MACHINE,
                                 BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Service not found on this device Trainer: " +
                                                       BluetoothMeta::SERVICE_FITNESS_MACHINE),
              1);
}

TEST(DeviceModel, TheStoreKeepsTheOrderOfAdding) {
    DeviceStore store;
    // "b" goes in before "a" so that a store sorted by id would fail the check on the first
    // element.
    store.AddDevice("b", std::make_shared<Device>("b", "B", 0));
    store.AddDevice("a", std::make_shared<Device>("a", "A", 0));
    // A second device with a known id is refused with an exception, and the size stays at two.
    EXPECT_THROW(store.AddDevice("a", std::make_shared<Device>("a", "A2", 0)),
                 std::invalid_argument);
    ASSERT_EQ(store.GetDevices().size(), 2u);
    EXPECT_EQ(store.GetDevices()[0]->id, "b");
    EXPECT_EQ(store.GetDevice("missing"), nullptr);
    // Removal closes the gap, so "a" moves from index 1 to index 0.
    store.RemoveDevice("b");
    EXPECT_EQ(store.GetDevices()[0]->id, "a");
}

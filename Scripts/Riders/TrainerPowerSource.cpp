#include "Scripts/Riders/TrainerPowerSource.h"

#include <algorithm>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/BracBluetooth/Readings.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"

namespace {

// Before roll-out a trainer gives at most this many watts per kilogram of the player.
constexpr float RollOutWpkgLimit = 3.0f;
// Shown while power comes in without a cadence sensor.
constexpr float AssumedCadence = 80.0f;

Kelm::Readings LinkReadings() {
    const Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    const BracBluetoothComponent* link = manager != nullptr ? manager->Component.Get() : nullptr;
    return link != nullptr ? link->Readings : Kelm::Readings{};
}

// The body weight of the signed-in player; the rider's own without an account.
float SignedInWeightKg(const Player* player) {
    if (const Vendor* store = Vendor::Instance(); store != nullptr && store->myPlayerData)
        return static_cast<float>(store->myPlayerData->weight);
    return player != nullptr && player->rider ? player->rider->weight : 0.0f;
}

}  // namespace

void TrainerPowerSource::TakeLatePower(RiderController& rider) const {
    ReadReadings(rider);
    rider.ApplyPowerOverrides();
}

float TrainerPowerSource::Cadence(const RiderController& rider) const {
    return rider.cadence;
}

float TrainerPowerSource::ForceWpkg(const RiderController& rider, float wpkg) const {
    return DraftedWpkg(rider, wpkg);
}

void TrainerPowerSource::ReadReadings(RiderController& rider) {
    const Kelm::Readings readings = LinkReadings();
    const float bonus = rider.session ? rider.session->selfPowerMult : 0.0f;
    float power = (1.0f + bonus) * static_cast<float>(readings.Power);
    rider.bpm = readings.Heartrate;
    rider.cadence = static_cast<float>(readings.Cadence);
    // Before the start nobody rides away on a hard effort.
    if (const RiderAI* tactics = rider.riderAI.Get(); tactics == nullptr || !tactics->rolledOut)
        power = std::clamp(power, 0.0f,
                           std::max(0.0f, RollOutWpkgLimit * SignedInWeightKg(rider.player.Get())));
    rider.watts = power;
    if (power > 10.0f && readings.Cadence <= 1)
        rider.cadence = AssumedCadence;
}

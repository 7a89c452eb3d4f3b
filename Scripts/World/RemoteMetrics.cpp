/*
 * Carries trainer readings between the local rider and the game server. On the session's own
 * rider, Update calls Transmit at intervals, which packs LocalReadings and hands them to the
 * current sender. In the other direction, Receive writes relayed values into the online record
 * reached through the rider's RemotePlayer. RemotePlayer reads its power, cadence and heart rate
 * from that same record.
 */
#include "Scripts/World/RemoteMetrics.h"

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemotePlayer.h"

void RemoteMetrics::Start() {
    player = GetComponent<Player>();
}

void RemoteMetrics::Update() {
    if (!Self())
        return;
    const auto now = static_cast<float>(Engine::Time::TimeSinceStart());
    // The test runs once a frame, so the real gap is rounded up to a whole frame: with 0.02 s
    // frames it sends after 13 frames, at 0.26 s. The time is stored even when Transmit sent
    // nothing, so the next try also waits.
    if (now - lastTransmit > transmitRate) {
        Transmit();
        lastTransmit = now;
    }
}

Kelm::Readings RemoteMetrics::LocalReadings() {
    const Kelm::Bluetooth::BracBluetoothManager* manager = Vendor::Bluetooth;
    const BracBluetoothComponent* link = manager != nullptr ? manager->Component.Get() : nullptr;
    return link != nullptr ? link->Readings : Kelm::Readings{};
}

void RemoteMetrics::Transmit() {
    OnlineRideSender* sender = OnlineRideSender::Current();
    // The link is gone (the ride is being left, or the server was lost) and its ticket with
    // it: there is nothing to send on until the next ride.
    if (sender != nullptr && !sender->GameClientConnected())
        return;
    const Kelm::Readings readings = LocalReadings();
    Kelm::RemoteMetricsReading reading;
    reading.Power = readings.Power;
    reading.Cadence = readings.Cadence;
    reading.Heartrate = readings.Heartrate;
    reading.Speed = static_cast<float>(readings.Speed);
    if (sender != nullptr)
        sender->SendMetricReading(reading);
    else
        Engine::Log::Error("{}", NoTicketError);
}

void RemoteMetrics::Receive(const Kelm::RemoteMetricsReading& reading) {
    if (!player)
        return;
    if (const std::shared_ptr<Kelm::OnlinePlayer> record = onlinePlayer()) {
        record->power = reading.Power;
        record->cadence = reading.Cadence;
        record->bpm = reading.Heartrate;
    }
}

// Each link may be absent, as when the Player has no RemotePlayer yet; the result is then null and
// Receive drops the reading.
std::shared_ptr<Kelm::OnlinePlayer> RemoteMetrics::onlinePlayer() const {
    const Player* p = player.Get();
    const RemotePlayer* remote = p != nullptr ? p->remotePlayer.Get() : nullptr;
    return remote != nullptr ? remote->onlinePlayer : nullptr;
}

// The rider is recognised by its object's name, so renaming that object stops the sending.
bool RemoteMetrics::Self() const {
    return gameObject->name == Player::MyPlayerName;
}

TAVRIN_REGISTER_COMPONENT(RemoteMetrics);

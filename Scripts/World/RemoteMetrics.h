#pragma once

#include <memory>

#include "engine/Engine.h"

class Player;
namespace Kelm {
struct OnlinePlayer;
struct Readings;
struct RemoteMetricsReading;
}  // namespace Kelm

// The readings exchange of an online rider: the player's own rider ("MyPlayer") sends its
// trainer values to the game server four times a second; every rider keeps the values the
// server relays for it in its online record, where its RemotePlayer shows them.
class RemoteMetrics : public Engine::Component {
    TAVRIN_COMPONENT(RemoteMetrics, Engine::Component)
public:
    // Seconds between two sends.
    static constexpr float transmitRate = 0.25f;
    // Logged for each reading dropped while nothing can carry it.
    static constexpr const char* NoTicketError =
        "Can not send a UDP game message without a ticket.";

    Engine::Handle<Player> player;
    // Frame-clock time of the last send; 0 before the first.
    float lastTransmit = 0;

    // Stores the relayed power, cadence and heart rate in the rider's online record; the
    // speed is not taken. Nothing before the rider is set up.
    void Receive(const Kelm::RemoteMetricsReading& reading);
    std::shared_ptr<Kelm::OnlinePlayer> onlinePlayer() const;
    // The rider is the session's own online rider, the only one that sends.
    bool Self() const;
    // This frame's values of the local trainer and sensors; zeros without the link.
    static Kelm::Readings LocalReadings();

protected:
    void Start() override;
    void Update() override;

private:
    void Transmit();
};

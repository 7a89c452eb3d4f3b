#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Kelm {
class Rider;
}

// What the world needs of the online hub during a ride: the player's own online rider and
// the messages a client sends the game server while a ride loads, runs and ends. The online
// hub implements it; without one the world rides offline only.
class WorldOnlineLink {
public:
    virtual ~WorldOnlineLink() = default;
    // The rider of the player's own online profile; null when there is none.
    virtual std::shared_ptr<Kelm::Rider> OwnOnlineRider() const = 0;
    // This client has released its loading screen.
    virtual void SendReady() = 0;

    // The game connection is up. A hub that does not say so is taken as down, so leaving a
    // ride never waits on it.
    virtual bool GameConnected() const { return false; }
    // A chat text to one user, or to everybody for recipient 0.
    virtual void SendChatMessage(const std::string& /*text*/, std::int32_t /*toUser*/) {}
    // The player leaves the online session.
    virtual void SendQuitOnlineSession() {}
    virtual void DisconnectGame() {}
    // Runs `listener` once, on the main thread, when the server's "QuitStats" event arrives.
    virtual void OnQuitStats(std::function<void()> /*listener*/) {}
};

#pragma once

#include <memory>

class GameSpline;
namespace Kelm {
class Rider;
}

// What the world needs of the online hub during a ride: the player's own online rider and
// the messages a client sends the game server while a ride loads. The online hub implements
// it; without one the world rides offline only.
class WorldOnlineLink {
public:
    virtual ~WorldOnlineLink() = default;
    // The rider of the player's own online profile; null when there is none.
    virtual std::shared_ptr<Kelm::Rider> OwnOnlineRider() const = 0;
    // This client has released its loading screen.
    virtual void SendReady() = 0;
    // The route spline of an online ride that has loaded.
    virtual void SendSplineData(const GameSpline& spline) = 0;
};

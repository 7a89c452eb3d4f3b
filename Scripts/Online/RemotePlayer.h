#pragma once

#include <memory>

#include "engine/Engine.h"

class GameSpline;
namespace Kelm {
class JunctionOption;
struct OnlinePlayer;
}  // namespace Kelm

// STAND-IN for an online rider moved by the game server's updates: a registered type that the
// session can list and templates can name. It keeps the route changes it is asked for until
// the online link that carries them to the server and moves the rider exists.
class RemotePlayer : public Engine::Component {
    TAVRIN_COMPONENT(RemotePlayer, Engine::Component)
public:
    // Asks for the online rider to ride another spline.
    void SetNewSpline(Engine::Handle<GameSpline> spline) { requestedSpline = std::move(spline); }
    // Asks for the own online rider to take a junction branch.
    void DoJunctionTurn(Engine::Handle<Kelm::JunctionOption> option) {
        requestedTurn = std::move(option);
    }

    // The online profile riding this rider; none until the server has described it.
    std::shared_ptr<Kelm::OnlinePlayer> onlinePlayer;
    Engine::Handle<GameSpline> requestedSpline;
    Engine::Handle<Kelm::JunctionOption> requestedTurn;
};

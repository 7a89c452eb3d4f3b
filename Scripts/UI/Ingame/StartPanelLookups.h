#pragma once

#include <memory>

#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/UI/UI.h"

// What the start and time-trial panels ask of the running ride, and how they fade.
namespace StartPanelLookups {

inline std::shared_ptr<Kelm::Session> CurrentSession() {
    const World* w = World::Instance();
    return w ? w->session : nullptr;
}

// The session when it is a race (type Racing); else null.
inline std::shared_ptr<Kelm::SessionRacing> CurrentRace() {
    std::shared_ptr<Kelm::Session> session = CurrentSession();
    if (!session || session->type != Kelm::SessionType::Racing)
        return nullptr;
    return std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
}

// The rider the panels follow: the watched rider, else the front of the course order.
inline Engine::Handle<Player> FollowedRider(const Kelm::Session& session) {
    Engine::Handle<Player> active = session.ActivePlayer();
    return active.Get() != nullptr ? active : session.FrontPlayer();
}

// A panel's group shown (when it is below half visible) or hidden (when above `hiddenAbove`),
// so a fade that is under way elsewhere is not cut short every frame.
inline void Show(Engine::CanvasGroup* group) {
    if (group != nullptr && group->alpha < 0.5f)
        MenuScreens::ShowCanvasGroup(*group, true);
}
inline void Hide(Engine::CanvasGroup* group, float hiddenAbove = 0.5f) {
    if (group != nullptr && group->alpha > hiddenAbove)
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

}  // namespace StartPanelLookups

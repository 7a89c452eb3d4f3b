#pragma once

#include "engine/Engine.h"

class Player;

// A rider's name tag as its rider and the world see it: the rider it follows, whether it may
// show, and the once-a-frame fade step the world runs over all tags in course order. The
// in-race screens draw it.
class RiderNametag : public Engine::Component {
    TAVRIN_COMPONENT(RiderNametag, Engine::Component)
public:
    bool visible = true;
    Engine::Handle<Player> player;

    virtual void SetPlayer(Engine::Handle<Player> value) { player = std::move(value); }
    // Fades and shrinks the tag by its distance from the active camera and counts it into
    // World::NametagsShowing when it shows.
    virtual void UpdateGraphics() {}
};

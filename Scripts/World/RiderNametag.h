#pragma once

#include "engine/Engine.h"

class Player;

// A rider's name tag as its rider sees it: the rider it follows and whether it may show. The
// in-race screens draw it.
class RiderNametag : public Engine::Component {
    TAVRIN_COMPONENT(RiderNametag, Engine::Component)
public:
    bool visible = true;
    Engine::Handle<Player> player;

    void SetPlayer(Engine::Handle<Player> value) { player = std::move(value); }
};

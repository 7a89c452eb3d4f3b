#pragma once

#include "engine/Engine.h"

class Player;

// STAND-IN for a rider's name tag: the rider it follows and whether it may show. The name
// tags replace it.
class UINametag : public Engine::Component {
    TAVRIN_COMPONENT(UINametag, Engine::Component)
public:
    bool visible = true;
    Engine::Handle<Player> player;
    void SetPlayer(Engine::Handle<Player> value) { player = std::move(value); }
};

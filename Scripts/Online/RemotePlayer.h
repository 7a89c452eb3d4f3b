#pragma once

#include "engine/Engine.h"

// STAND-IN for an online rider moved by the game server's updates: a registered type with no
// behaviour yet, so that the session can list it and templates can name it.
class RemotePlayer : public Engine::Component {
    TAVRIN_COMPONENT(RemotePlayer, Engine::Component)
};

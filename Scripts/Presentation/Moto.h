#pragma once

#include "engine/Engine.h"

// STAND-IN for a camera motorbike of the convoy: a registered type with no behaviour yet, so that
// the session can list it and templates can name it.
class Moto : public Engine::Component {
    TAVRIN_COMPONENT(Moto, Engine::Component)
};

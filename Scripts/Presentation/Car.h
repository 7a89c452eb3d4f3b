#pragma once

#include "engine/Engine.h"

// STAND-IN for a team car of the convoy: a registered type with no behaviour yet, so that the
// session can list it and templates can name it.
class Car : public Engine::Component {
    TAVRIN_COMPONENT(Car, Engine::Component)
};

#pragma once

#include "engine/Engine.h"

// STAND-IN for a rider's race-number display: the number it shows, 0 for none. The bikes
// and race numbers replace it.
class RaceNumber : public Engine::Component {
    TAVRIN_COMPONENT(RaceNumber, Engine::Component)
public:
    int number = 0;
};

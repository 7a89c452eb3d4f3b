#pragma once

#include <map>
#include <string>

#include "engine/Engine.h"

// STAND-IN for a rider's body shapes: keeps the morph values it was given. The body morphs
// replace it.
class RiderMorphs : public Engine::Component {
    TAVRIN_COMPONENT(RiderMorphs, Engine::Component)
public:
    std::map<std::string, float> morphs;
    void SetMorphs(std::map<std::string, float> values) { morphs = std::move(values); }
};

#pragma once

#include "engine/Engine.h"

// Starts its object's animation clip at a random point, so repeated animations are not in
// step.
class RandomClipStart : public Engine::Component {
    TAVRIN_COMPONENT(RandomClipStart, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RandomClipStart>&) {}

protected:
    void Start() override;
};

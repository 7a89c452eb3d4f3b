#pragma once

#include "engine/Engine.h"

// Starts its audio source at a random point of its clip, so repeated road-side sounds are
// not heard in step.
class RandomAudioOffset : public Engine::Component {
    TAVRIN_COMPONENT(RandomAudioOffset, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RandomAudioOffset>&) {}

protected:
    void Start() override;
};

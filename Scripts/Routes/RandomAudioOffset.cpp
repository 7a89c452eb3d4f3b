/*
 * Moves the audio source to a random time between 0 and its clip's length; without a source or
 * clip it does nothing.
 */
#include "Scripts/Routes/RandomAudioOffset.h"

#include "Scripts/Core/GameRandom.h"
#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioSource.h"

void RandomAudioOffset::Start() {
    auto source = GetComponent<Engine::AudioSource>();
    if (source && source->clip)
        source->time = GameRandom::Range(0.0f, source->clip->Length());
}

TAVRIN_REGISTER_COMPONENT(RandomAudioOffset);

#pragma once

#include <memory>
#include <string>

#include "Scripts/Core/AudioClip.h"
#include "engine/Engine.h"

// Where interface sounds are played. No audio output exists yet: a one-shot is recorded
// (the last clip and a count) and not heard.
class AudioSource : public Engine::Component {
    TAVRIN_COMPONENT(AudioSource, Engine::Component)
public:
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip) {
        if (clip) {
            lastClip = clip->name;
            ++oneShots;
        }
    }
    std::string lastClip;
    int oneShots = 0;
};

#pragma once

#include <memory>
#include <string>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

// Where sounds are played. Headless, a one-shot is kept as state (the last clip and a
// count); a desktop audio back end plays it.
class AudioSource : public Component {
    TAVRIN_COMPONENT(AudioSource, Component)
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

}  // namespace Engine

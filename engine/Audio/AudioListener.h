#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

// The ears of the scene, following the active camera. volume is the global output level
// (0..1) that every sound is multiplied by; pause silences everything.
class AudioListener : public Component {
    TAVRIN_COMPONENT(AudioListener, Component)
public:
    static inline float volume = 1.0f;
    static inline bool pause = false;
};

}  // namespace Engine

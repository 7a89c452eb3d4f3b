#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"

namespace Engine {

// The ears of the scene, following the active camera. volume is the global output level
// (0..1) that every sound is multiplied by; pause silences everything. Sounds placed in the
// world fade with their distance from the listener that went live last.
class AudioListener : public Component {
    TAVRIN_COMPONENT(AudioListener, Component)
public:
    static inline float volume = 1.0f;
    static inline bool pause = false;

    // The listener that went live last and still is, or nullptr.
    static AudioListener* Current();

protected:
    void OnEnable() override;

private:
    static inline Handle<AudioListener> current;
};

}  // namespace Engine

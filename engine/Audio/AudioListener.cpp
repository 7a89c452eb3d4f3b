/*
 * Shares one handle to the listener enabled last and hands it out only while it is active.
 */
#include "engine/Audio/AudioListener.h"

namespace Engine {

AudioListener* AudioListener::Current() {
    AudioListener* listener = current.Get();
    return listener != nullptr && listener->IsActiveAndEnabled() ? listener : nullptr;
}

void AudioListener::OnEnable() {
    current = SelfAs<AudioListener>();
}

TAVRIN_REGISTER_COMPONENT(AudioListener);

}  // namespace Engine

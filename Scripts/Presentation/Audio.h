#pragma once

#include <memory>

#include "engine/Audio/AudioMixer.h"
#include "engine/Engine.h"

// The game's volume levels. Volume and VolumeMusic are plain stores the settings write;
// every frame the listener's level follows Volume and the music mixer's "Volume"
// parameter follows VolumeMusic.
class Audio : public Engine::Component {
    TAVRIN_COMPONENT(Audio, Engine::Component)
public:
    static inline float Volume = 1.0f;
    static inline float VolumeMusic = 0.0f;

    // The mix bus music sources play through.
    static const std::shared_ptr<Engine::AudioMixer>& MusicMixer();
    // Silence below 0.05, else -36 dB at 0 up to 0 dB at 1.
    static float MusicDecibels(float volumeMusic);
    // The listener and the music mixer take the stored levels.
    static void ApplyLevels();
    // Silences the listener (a paused ride) until ResetVolume gives it the stored level back.
    static void Mute();
    static void ResetVolume();

protected:
    void Update() override { ApplyLevels(); }
};

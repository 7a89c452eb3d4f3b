#pragma once

#include <memory>

#include "engine/Audio/AudioMixer.h"
#include "engine/Engine.h"

// The game's volume levels, a singleton of the base scene (a second copy destroys its own
// object when it wakes). Volume and VolumeMusic are plain stores the settings write; when
// either changes, the listener's level takes Volume and the music mixer's "Volume" parameter
// the music level in decibels. The music mixer is scene data.
class Audio : public Engine::Component {
    TAVRIN_COMPONENT(Audio, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Audio>& t);
    static Audio* Instance() { return instance.Get(); }

    static inline float Volume = 1.0f;
    static inline float VolumeMusic = 0.0f;

    // The scene's music mixer; {"name": "Music"} in data.
    std::shared_ptr<Engine::AudioMixer> musicMixer;

    // The mix bus music sources play through: the scene's, else one of the process's own (a
    // program without the base scene).
    static std::shared_ptr<Engine::AudioMixer> MusicMixer();
    // Silence below 0.05, else -36 dB at 0 up to 0 dB at 1.
    static float MusicDecibels(float volumeMusic);
    // Applies whichever stored level differs from the one last applied.
    void ApplyChanges();
    // Silences the listener (a paused ride) until ResetVolume gives it the stored level back.
    static void Mute();
    // Forgets the applied master volume and applies both levels at once.
    static void ResetVolume();
    // How many times a level has been handed on, for checks that nothing is re-applied.
    int Applications() const { return applications; }

protected:
    void Awake() override;
    void Update() override { ApplyChanges(); }

private:
    static inline Engine::Handle<Audio> instance;
    float lastVolume = -1.0f, lastMusicVolume = -1.0f;
    int applications = 0;
};

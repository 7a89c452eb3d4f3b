/*
 * Keeps the wanted volumes in static values that settings can change at any time, and passes them
 * to the engine only when ApplyChanges runs. The master volume goes to the audio listener, the
 * music volume as decibels to a mixer.
 */
#include "Scripts/Presentation/Audio.h"

#include "Scripts/Core/GameSetting.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioMixerCodec.h"
#include "engine/Core/Singleton.h"

namespace {
// Initialised for its side effect: the subscriptions are made before any Audio component exists,
// which works because they write static values only.
[[maybe_unused]] const bool volumesFollowSettings = [] {
    GameSetting::Subscribe("volume", [](const SettingValue& v, GameSetting::Source) {
        Audio::Volume = SettingAs<float>(v);
    });
    GameSetting::Subscribe("music_volume", [](const SettingValue& v, GameSetting::Source) {
        Audio::VolumeMusic = SettingAs<float>(v);
    });
    return true;
}();

// The music bus of a program that has no base scene (tools, tests of single parts).
const std::shared_ptr<Engine::AudioMixer>& LooseMusicMixer() {
    // Made on the first call and then shared, so all callers without a scene mixer set the same
    // bus.
    static const std::shared_ptr<Engine::AudioMixer> mixer = [] {
        auto made = std::make_shared<Engine::AudioMixer>();
        made->name = "Music";
        return made;
    }();
    return mixer;
}
}  // namespace

void Audio::Reflect(Engine::TypeBuilder<Audio>& t) {
    t.Field("musicMixer", &Audio::musicMixer);
}

void Audio::Awake() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    if (!musicMixer)
        musicMixer = LooseMusicMixer();
}

std::shared_ptr<Engine::AudioMixer> Audio::MusicMixer() {
    if (const Audio* audio = Instance(); audio != nullptr && audio->musicMixer)
        return audio->musicMixer;
    return LooseMusicMixer();
}

float Audio::MusicDecibels(float volumeMusic) {
    // Full volume gives 0 dB, 0.5 gives -18 dB and 0.05 gives -34.2 dB; anything lower is silenced
    // outright.
    return volumeMusic < 0.05f ? Engine::AudioMixer::SilenceDecibels
                               : -36.0f * (1.0f - volumeMusic);
}

void Audio::ApplyChanges() {
    if (Volume != lastVolume) {
        Engine::AudioListener::volume = Volume;
        lastVolume = Volume;
        ++applications;
    }
    const float level = MusicDecibels(VolumeMusic);
    // Compared as decibels, so moving between 0.04 and 0.01 changes nothing: both are silence.
    if (level != lastMusicVolume) {
        MusicMixer()->SetFloat(Engine::AudioMixer::VolumeParameter, level);
        lastMusicVolume = level;
        ++applications;
    }
}

void Audio::Mute() {
    Engine::AudioListener::pause = true;
}

void Audio::ResetVolume() {
    Engine::AudioListener::pause = false;
    if (Audio* audio = Instance()) {
        // No volume from 0 to 1 equals -1, so ApplyChanges writes the listener volume again even
        // if it has not changed.
        audio->lastVolume = -1.0f;
        audio->ApplyChanges();
        return;
    }
    Engine::AudioListener::volume = Volume;
    MusicMixer()->SetFloat(Engine::AudioMixer::VolumeParameter, MusicDecibels(VolumeMusic));
}

TAVRIN_REGISTER_COMPONENT(Audio);

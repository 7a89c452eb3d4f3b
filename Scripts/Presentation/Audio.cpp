#include "Scripts/Presentation/Audio.h"

#include "Scripts/Core/GameSetting.h"
#include "engine/Audio/AudioListener.h"

namespace {
[[maybe_unused]] const bool volumesFollowSettings = [] {
    GameSetting::Subscribe("volume", [](const SettingValue& v, GameSetting::Source) {
        Audio::Volume = SettingAs<float>(v);
    });
    GameSetting::Subscribe("music_volume", [](const SettingValue& v, GameSetting::Source) {
        Audio::VolumeMusic = SettingAs<float>(v);
    });
    return true;
}();
}  // namespace

const std::shared_ptr<Engine::AudioMixer>& Audio::MusicMixer() {
    static const std::shared_ptr<Engine::AudioMixer> mixer = [] {
        auto made = std::make_shared<Engine::AudioMixer>();
        made->name = "Music";
        return made;
    }();
    return mixer;
}

float Audio::MusicDecibels(float volumeMusic) {
    return volumeMusic < 0.05f ? Engine::AudioMixer::SilenceDecibels
                               : -36.0f * (1.0f - volumeMusic);
}

void Audio::ApplyLevels() {
    Engine::AudioListener::volume = Volume;
    MusicMixer()->SetFloat(Engine::AudioMixer::VolumeParameter, MusicDecibels(VolumeMusic));
}

void Audio::Mute() {
    Engine::AudioListener::pause = true;
}

void Audio::ResetVolume() {
    Engine::AudioListener::pause = false;
    ApplyLevels();
}

TAVRIN_REGISTER_COMPONENT(Audio);

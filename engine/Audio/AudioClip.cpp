/*
 * Holds one sound and decodes it when its samples or properties are first asked for. Length,
 * Channels, Frequency and Sound all go through LoadAudioData, which makes a single attempt and
 * remembers the outcome in tried and sound.
 */
#include "engine/Audio/AudioClip.h"

#include "engine/Core/Log.h"
#include "engine/Services/FileSystem.h"

namespace Engine {

// Checks only that the file exists; reading and decoding wait for LoadAudioData.
std::shared_ptr<AudioClip> AudioClip::LoadResource(const std::filesystem::path& path,
                                                   const std::string& name) {
    if (!FileSystem::IsFile(path))
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->file = path;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSound(std::string name, PcmSound pcm) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // There is no file to read, so the attempt counts as done. A sound without channels or
    // frequency leaves the clip silent.
    clip->tried = true;
    if (pcm.channels > 0 && pcm.frequency > 0)
        clip->TakeSound(std::make_shared<const PcmSound>(std::move(pcm)));
    return clip;
}

void AudioClip::TakeSound(std::shared_ptr<const PcmSound> decoded) {
    sound = std::move(decoded);
    // Samples are interleaved, so 96000 samples in 2 channels at 48000 per second are 48000
    // frames, or 1 second.
    length = sound->channels == 0 || sound->frequency == 0
                 ? 0.0f
                 : static_cast<float>(sound->samples.size() /
                                      static_cast<std::size_t>(sound->channels)) /
                       static_cast<float>(sound->frequency);
}

bool AudioClip::LoadAudioData() {
    if (!tried) {
        // Set before anything can fail, so a broken file is not read and logged again on later
        // calls.
        tried = true;
        auto bytes = FileSystem::ReadFile(file, 64u * 1024 * 1024);
        if (!bytes) {
            Log::Warning("Sound {} cannot be read: {}", name, bytes.Error());
            return false;
        }
        if (decoder == nullptr) {
            Log::Warning("Sound {} cannot be played: this program decodes no sound", name);
            return false;
        }
        auto decoded = decoder(bytes.Value());
        if (!decoded) {
            Log::Warning("Sound {} cannot be played: {}", name, decoded.Error());
            return false;
        }
        TakeSound(std::make_shared<const PcmSound>(std::move(decoded).Value()));
    }
    return sound != nullptr;
}

float AudioClip::Length() {
    return LoadAudioData() ? length : 0.0f;
}

int AudioClip::Channels() {
    return LoadAudioData() ? sound->channels : 0;
}

int AudioClip::Frequency() {
    return LoadAudioData() ? sound->frequency : 0;
}

std::shared_ptr<const PcmSound> AudioClip::Sound() {
    return LoadAudioData() ? sound : nullptr;
}

}  // namespace Engine

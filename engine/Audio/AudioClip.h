#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Audio/PcmSound.h"
#include "engine/Services/Result.h"

namespace Engine {

// A sound of the built-in content or of a content bundle, a WAV or Ogg Vorbis file. It is
// decoded on first use; a file that does not decode is logged once and plays as silence.
class AudioClip {
public:
    std::string name;
    std::filesystem::path file;

    // nullptr when there is no such file.
    static std::shared_ptr<AudioClip> LoadResource(const std::filesystem::path& path,
                                                   const std::string& name);
    static std::shared_ptr<AudioClip> FromSound(std::string name, PcmSound sound);

    // Decodes now when not done yet; false when the clip has no usable sound.
    bool LoadAudioData();
    // Seconds; 0 for a clip without a usable sound. Worked out once, when the sound is decoded.
    float Length();
    int Channels();
    int Frequency();
    // The decoded samples, shared read-only with the audio thread; nullptr without a sound.
    std::shared_ptr<const PcmSound> Sound();

    // What turns a sound file's bytes into samples. The decoding library (SDL and Ogg Vorbis)
    // hands itself in when it loads, so programs without sound link neither.
    using Decoder = Result<PcmSound> (*)(std::span<const std::uint8_t> bytes);
    static inline Decoder decoder = nullptr;

private:
    void TakeSound(std::shared_ptr<const PcmSound> decoded);

    bool tried = false;
    std::shared_ptr<const PcmSound> sound;
    float length = 0.0f;
};

}  // namespace Engine

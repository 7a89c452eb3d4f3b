#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

struct PcmSound;

// Plays the audio model through SDL2: once per frame, on the main thread, Update reads every
// live audio source (its clip, loop, pitch and volume through the mixer and the listener, and
// its one-shots) and hands the voices to the sound card's thread, which mixes them.
class AudioOutput {
public:
    static constexpr std::size_t MaximumVoices = 64;

    // nullptr and the reason when there is no sound device.
    static std::unique_ptr<AudioOutput> Open(std::string& error);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void Update();
    std::size_t VoiceCount() const;

private:
    AudioOutput() = default;
    struct Voice {
        std::shared_ptr<const PcmSound> sound;
        double position = 0.0;  // in frames of the sound
        double step = 1.0;      // sound frames per device frame
        float gain = 1.0f;
        bool loop = false;
        bool oneShot = false;
        const void* source = nullptr;
        std::uint64_t serial = 0;
    };
    static void Callback(void* self, std::uint8_t* stream, int length);
    void Mix(float* out, int frames);

    std::uint32_t device = 0;
    int frequency = 48000;
    mutable std::mutex mutex;
    std::vector<Voice> voices;  // guarded by mutex
};

}  // namespace Engine

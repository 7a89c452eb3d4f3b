/*
 * Turns the state of the audio sources into a list of voices and mixes these into the device's
 * stereo float stream. Update runs once per frame and matches voices to the playing sources; SDL
 * calls Callback on its own thread, which clears the buffer and lets Mix add each voice to it. The
 * two sides share only the voice list, under the mutex. Update sets gain, step and loop, while Mix
 * alone moves a voice's position once it has started.
 */
#include "engine/Desktop/AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/Audio/AudioSource.h"
#include "engine/Audio/PcmSound.h"
#include "engine/Core/Runtime.h"

namespace Engine {

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<AudioOutput> output(new AudioOutput());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    // The callback gets a raw pointer to this object. It stays valid when the unique_ptr moves,
    // and the destructor closes the device before the members go.
    want.userdata = output.get();
    SDL_AudioSpec have{};
    output->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->device == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        // The destructor does nothing while device is 0, so the subsystem is released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->frequency = have.freq;
    // SDL opens devices paused. Callbacks start from here, once frequency is set.
    SDL_PauseAudioDevice(output->device, 0);
    return output;
}

AudioOutput::~AudioOutput() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::size_t AudioOutput::VoiceCount() const {
    std::lock_guard lock(mutex);
    return voices.size();
}

void AudioOutput::Update() {
    struct Wanted {
        // Used only to recognise the source and never dereferenced, so a voice may outlast its
        // source. The serial tells one start of the same source from the next.
        const void* source;
        std::uint64_t serial;
        std::shared_ptr<const PcmSound> sound;
        double start;
        double step;
        float gain;
        bool loop;
    };
    std::vector<Wanted> playing;
    std::vector<Voice> shots;
    for (auto& handle : Runtime::Current().FindObjectsOfType<AudioSource>()) {
        AudioSource& source = *handle;
        const float gain = source.EffectiveVolume();
        // One-shots are taken before the source is checked, so those of an inactive or inaudible
        // source are dropped rather than kept for later.
        for (auto& shot : source.TakeOneShots()) {
            auto sound = shot.clip ? shot.clip->Sound() : nullptr;
            if (!sound || !source.IsActiveAndEnabled() || gain * shot.volumeScale <= 0.0f)
                continue;
            Voice v;
            v.sound = sound;
            v.step = static_cast<double>(sound->frequency) / frequency;
            v.gain = gain * shot.volumeScale;
            v.oneShot = true;
            shots.push_back(std::move(v));
        }
        // A source out of hearing takes no voice, so the near ones always find one.
        if (!source.IsActiveAndEnabled() || !source.IsPlaying() || !source.clip || gain <= 0.0f)
            continue;
        auto sound = source.clip->Sound();
        if (!sound)
            continue;
        // Start is in frames of the sound and step in sound frames per device frame. A 24000 Hz
        // sound at 1.5 s on a 48000 Hz device starts at frame 36000 with step 0.5, or step 1 at
        // pitch 2. A negative pitch counts as 0, which holds the position.
        playing.push_back(
            {&source, source.PlaySerial(), sound,
             static_cast<double>(source.time) * sound->frequency,
             static_cast<double>(sound->frequency) / frequency * std::max(0.0f, source.pitch), gain,
             source.loop});
    }
    // Locked only now, so the sound thread can keep mixing while the sources are read.
    std::lock_guard lock(mutex);
    // Sources that stopped or restarted lose their voice; the rest follow their settings.
    std::erase_if(voices, [&](const Voice& v) {
        if (v.oneShot)
            return false;
        return std::none_of(playing.begin(), playing.end(), [&](const Wanted& w) {
            return w.source == v.source && w.serial == v.serial;
        });
    });
    for (const Wanted& w : playing) {
        auto it = std::find_if(voices.begin(), voices.end(), [&](const Voice& v) {
            return !v.oneShot && v.source == w.source && v.serial == w.serial;
        });
        // A running voice keeps its position; w.start serves new voices only.
        if (it != voices.end()) {
            it->gain = w.gain;
            it->step = w.step;
            it->loop = w.loop;
        } else if (voices.size() < MaximumVoices) {
            voices.push_back({w.sound, w.start, w.step, w.gain, w.loop, false, w.source, w.serial});
        }
    }
    for (auto& shot : shots) {
        if (voices.size() < MaximumVoices)
            voices.push_back(std::move(shot));
    }
}

void AudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    std::memset(stream, 0, static_cast<std::size_t>(length));
    static_cast<AudioOutput*>(self)->Mix(reinterpret_cast<float*>(stream),
                                         length / static_cast<int>(2 * sizeof(float)));
}

void AudioOutput::Mix(float* out, int frames) {
    std::lock_guard lock(mutex);
    for (Voice& v : voices) {
        // A source's finished voice stays in the list at -1. Update still finds it by source and
        // serial, and so doesn't start the sound again.
        if (v.position < 0.0)
            continue;
        const PcmSound& s = *v.sound;
        const std::size_t soundFrames = s.samples.size() / static_cast<std::size_t>(s.channels);
        if (soundFrames == 0) {
            v.position = -1.0;
            continue;
        }
        for (int f = 0; f < frames; ++f) {
            if (v.position >= static_cast<double>(soundFrames)) {
                if (!v.loop) {
                    v.position = -1.0;
                    break;
                }
                // The overshoot is kept so that loops stay in time: position 1000.5 in a sound of
                // 1000 frames becomes 0.5.
                v.position = std::fmod(v.position, static_cast<double>(soundFrames));
            }
            // The fraction is cut off, without interpolation. Samples are interleaved: frame 10 of
            // a stereo sound is samples 20 and 21.
            const auto i = static_cast<std::size_t>(v.position);
            const float left = s.samples[i * static_cast<std::size_t>(s.channels)];
            const float right =
                s.channels > 1 ? s.samples[i * static_cast<std::size_t>(s.channels) + 1] : left;
            out[f * 2] += left * v.gain;
            out[f * 2 + 1] += right * v.gain;
            v.position += v.step;
        }
    }
    // Finished voices go; a source's voice that ends is simply silent until it stops.
    std::erase_if(voices, [](const Voice& v) { return v.position < 0.0 && v.oneShot; });
    for (Voice& v : voices) {
        if (v.position < 0.0)
            v.gain = 0.0f;
    }
    // Clamped only after all voices are summed: two at 0.8 give 1.6, which becomes 1.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace Engine

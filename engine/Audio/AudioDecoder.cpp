/*
 * Turns the bytes of a WAV or Ogg Vorbis sound into interleaved float samples. Decode picks the
 * format by the first four bytes, not by a file name. WAV data goes through SDL, which loads it
 * and converts its sample format; Ogg Vorbis is pulled block by block by libvorbisfile through the
 * memory callbacks. Both paths accept one or two channels, keep the sound's own rate and refuse
 * sounds longer than MaximumFrames.
 */
#include "engine/Audio/AudioDecoder.h"

#include <SDL2/SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <memory>

#include "engine/Audio/AudioClip.h"

namespace Engine {

namespace {
// Every clip decodes through this library once it is loaded.
[[maybe_unused]] const bool clipsDecodeHere = [] {
    AudioClip::decoder = &AudioDecoder::Decode;
    return true;
}();
}  // namespace

namespace {

// The size is compared first, so input shorter than the magic is never read past its end.
bool StartsWith(std::span<const std::uint8_t> bytes, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// libvorbisfile reads through these from a memory buffer.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// Works like fread: it hands out whole items and returns how many. With 10 bytes left, a request
// for 5 items of 4 bytes gives 2 items and moves on by 8. Zero means the end of the data.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0)
        return 0;
    const std::size_t left = reader->bytes.size() - reader->position;
    const std::size_t items = std::min(count, left / size);
    std::memcpy(out, reader->bytes.data() + reader->position, items * size);
    reader->position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader->position)
                                            : static_cast<ogg_int64_t>(reader->bytes.size());
    ogg_int64_t target = base + offset;
    // The position may equal the size, which is the end, but never pass it; ReadMemory relies on
    // this when it subtracts the two. A refused seek leaves the position where it was.
    if (target < 0 || target > static_cast<ogg_int64_t>(reader->bytes.size()))
        return -1;
    reader->position = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->position);
}

}  // namespace

Result<PcmSound> AudioDecoder::Decode(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "RIFF"))
        return DecodeWav(bytes);
    if (StartsWith(bytes, "OggS"))
        return DecodeOggVorbis(bytes);
    return Result<PcmSound>::Failure("not a WAV or Ogg Vorbis sound");
}

Result<PcmSound> AudioDecoder::DecodeWav(std::span<const std::uint8_t> bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr)
        return Result<PcmSound>::Failure(SDL_GetError());
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw itself, also when loading fails, so it must not be freed here.
    if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr)
        return Result<PcmSound>::Failure(std::string("broken WAV: ") + SDL_GetError());
    // Gives SDL's buffer back on every return below.
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(buffer, SDL_FreeWAV);
    if (spec.channels < 1 || spec.channels > 2 || spec.freq <= 0)
        return Result<PcmSound>::Failure("WAV of an unsupported channel count or rate");
    SDL_AudioCVT cvt;
    // Channels and rate are the same on both sides, so only the sample format changes, to 32-bit
    // floats.
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels,
                          spec.freq) < 0)
        return Result<PcmSound>::Failure(SDL_GetError());
    const std::size_t bytesPerFrame = (SDL_AUDIO_BITSIZE(spec.format) / 8u) * spec.channels;
    if (bytesPerFrame == 0 || length / bytesPerFrame > MaximumFrames)
        return Result<PcmSound>::Failure("WAV too long");
    // SDL converts in place, so the buffer has to hold the data at its largest, which is len_mult
    // times the source.
    std::vector<Uint8> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), buffer, length);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
        return Result<PcmSound>::Failure(SDL_GetError());
    // 1000 bytes of 16-bit samples become 2000 bytes of floats, which is 500 samples. Data that is
    // already float needs no conversion and keeps its length.
    const std::size_t converted = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
    PcmSound sound;
    sound.channels = spec.channels;
    sound.frequency = spec.freq;
    sound.samples.resize(converted / sizeof(float));
    std::memcpy(sound.samples.data(), work.data(), sound.samples.size() * sizeof(float));
    return Result<PcmSound>::Success(std::move(sound));
}

Result<PcmSound> AudioDecoder::DecodeOggVorbis(std::span<const std::uint8_t> bytes) {
    MemoryReader reader{bytes};
    // The close callback is null because the bytes belong to the caller.
    ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return Result<PcmSound>::Failure("broken Ogg Vorbis stream");
    // Set up only after a successful open; from here every return clears the decoder state.
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> owned(&file, ov_clear);
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0)
        return Result<PcmSound>::Failure("Ogg Vorbis of an unsupported channel count or rate");
    PcmSound sound;
    sound.channels = info->channels;
    sound.frequency = static_cast<int>(info->rate);
    // Counted in samples over all channels, to compare directly with the vector's size.
    const std::size_t limit = MaximumFrames * static_cast<std::size_t>(sound.channels);
    for (;;) {
        float** channels = nullptr;
        int section = 0;
        // Returns frames per channel, at most 4096 and often fewer; 0 is the end of the stream and
        // a negative number an error.
        long frames = ov_read_float(&file, &channels, 4096, &section);
        if (frames == 0)
            break;
        if (frames < 0)
            return Result<PcmSound>::Failure("broken Ogg Vorbis data");
        if (sound.samples.size() + static_cast<std::size_t>(frames) * sound.channels > limit)
            return Result<PcmSound>::Failure("Ogg Vorbis sound too long");
        // The library keeps each channel in its own array; the samples are stored frame by frame,
        // so stereo becomes left, right, left, right.
        for (long f = 0; f < frames; ++f) {
            for (int c = 0; c < sound.channels; ++c)
                sound.samples.push_back(channels[c][f]);
        }
    }
    return Result<PcmSound>::Success(std::move(sound));
}

}  // namespace Engine

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Audio/PcmSound.h"
#include "engine/Services/Result.h"

namespace Engine {

// Turns WAV and Ogg Vorbis files into samples (SDL for WAV, libvorbisfile for Ogg). Refuses
// anything else, broken files, more than two channels and sounds longer than MaximumFrames.
class AudioDecoder {
public:
    static constexpr std::size_t MaximumFrames = std::size_t{48000} * 60 * 10;

    static Result<PcmSound> Decode(std::span<const std::uint8_t> bytes);
    static Result<PcmSound> DecodeWav(std::span<const std::uint8_t> bytes);
    static Result<PcmSound> DecodeOggVorbis(std::span<const std::uint8_t> bytes);
};

}  // namespace Engine

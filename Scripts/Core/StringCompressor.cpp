/*
 * Hands both directions to the engine's gzip service; Decompress turns its error result into an
 * exception, so callers get either the text or a throw.
 */
#include "Scripts/Core/StringCompressor.h"

#include <stdexcept>

#include "engine/Services/Gzip.h"

namespace CompressString {

std::vector<std::uint8_t> StringCompressor::Compress(std::string_view text) {
    return Engine::Gzip::Compress(text);
}

std::string StringCompressor::Decompress(std::span<const std::uint8_t> bytes) {
    auto text = Engine::Gzip::DecompressText(bytes);
    if (!text) {
        throw std::runtime_error(text.Error());
    }
    return std::move(text).Value();
}

}  // namespace CompressString

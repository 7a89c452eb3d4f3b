#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Services/Result.h"

namespace Engine {

// gzip (RFC 1952) through zlib. Compression is deterministic: one member, no file name,
// time stamp 0, OS byte 3 and level 6, so the same input always gives the same bytes (with
// the same zlib). Decompression refuses output beyond a cap, corrupt or truncated streams and
// anything after the first member, each with a clear error.
class Gzip {
public:
    static constexpr std::size_t DefaultMaxOutput = std::size_t{128} * 1024 * 1024;

    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);
    // The UTF-8 bytes of the text as they stand (no byte-order mark is added).
    static std::vector<std::uint8_t> Compress(std::string_view text);

    static Result<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> data,
                                                        std::size_t maxOutput = DefaultMaxOutput);
    static Result<std::string> DecompressText(std::span<const std::uint8_t> data,
                                              std::size_t maxOutput = DefaultMaxOutput);
};

}  // namespace Engine

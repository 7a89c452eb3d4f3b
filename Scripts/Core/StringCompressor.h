#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CompressString {

// gzip of a text's UTF-8 bytes and back; the same text always gives the same bytes.
class StringCompressor {
public:
    static std::vector<std::uint8_t> Compress(std::string_view text);
    // Throws std::runtime_error for data that is not a whole gzip stream.
    static std::string Decompress(std::span<const std::uint8_t> bytes);
};

}  // namespace CompressString

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding).
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> data);
    static std::string Encode(std::string_view bytes);
    // Strict: only the alphabet, a length that is a multiple of four, padding of one or two
    // "=" only at the end, and unused bits of the last character zero. No white space.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace Engine

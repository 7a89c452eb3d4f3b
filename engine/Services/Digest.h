#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

// MD5, SHA-1 and SHA-256 through OpenSSL, as raw digests or as lower-case hexadecimal text.
class Digest {
public:
    using Md5Bytes = std::array<std::uint8_t, 16>;
    using Sha1Bytes = std::array<std::uint8_t, 20>;
    using Sha256Bytes = std::array<std::uint8_t, 32>;

    static Md5Bytes Md5(std::span<const std::uint8_t> data);
    static Md5Bytes Md5(std::string_view text);  // over the text's bytes as they stand
    static Sha1Bytes Sha1(std::span<const std::uint8_t> data);
    static Sha1Bytes Sha1(std::string_view text);
    static Sha256Bytes Sha256(std::span<const std::uint8_t> data);
    static Sha256Bytes Sha256(std::string_view text);

    static std::string Md5Hex(std::span<const std::uint8_t> data) { return ToHex(Md5(data)); }
    static std::string Md5Hex(std::string_view text) { return ToHex(Md5(text)); }
    static std::string Sha1Hex(std::span<const std::uint8_t> data) { return ToHex(Sha1(data)); }
    static std::string Sha1Hex(std::string_view text) { return ToHex(Sha1(text)); }
    static std::string Sha256Hex(std::span<const std::uint8_t> data) { return ToHex(Sha256(data)); }
    static std::string Sha256Hex(std::string_view text) { return ToHex(Sha256(text)); }

    // Two lower-case hexadecimal digits per byte.
    static std::string ToHex(std::span<const std::uint8_t> bytes);
};

}  // namespace Engine

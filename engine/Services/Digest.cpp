/*
 * Computes digests through OpenSSL's one-shot call and turns bytes into hexadecimal text. The
 * public overloads differ only in algorithm and input type; all of them pass a pointer and a byte
 * count to one template, which returns a fixed-size array or throws.
 */
#include "engine/Services/Digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Engine {

namespace {

// N must equal the algorithm's digest size, since OpenSSL writes that many bytes into the array
// before the length is compared.
template <std::size_t N>
std::array<std::uint8_t, N> Compute(const EVP_MD* algorithm, const void* data, std::size_t size) {
    std::array<std::uint8_t, N> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, algorithm, nullptr) != 1 || length != N) {
        throw std::runtime_error("digest: OpenSSL could not compute the digest");
    }
    return digest;
}

}  // namespace

Digest::Md5Bytes Digest::Md5(std::span<const std::uint8_t> data) {
    return Compute<16>(EVP_md5(), data.data(), data.size());
}

Digest::Md5Bytes Digest::Md5(std::string_view text) {
    return Compute<16>(EVP_md5(), text.data(), text.size());
}

Digest::Sha1Bytes Digest::Sha1(std::span<const std::uint8_t> data) {
    return Compute<20>(EVP_sha1(), data.data(), data.size());
}

Digest::Sha1Bytes Digest::Sha1(std::string_view text) {
    return Compute<20>(EVP_sha1(), text.data(), text.size());
}

Digest::Sha256Bytes Digest::Sha256(std::span<const std::uint8_t> data) {
    return Compute<32>(EVP_sha256(), data.data(), data.size());
}

Digest::Sha256Bytes Digest::Sha256(std::string_view text) {
    return Compute<32>(EVP_sha256(), text.data(), text.size());
}

std::string Digest::ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high half goes first, so 0x3c becomes "3c"; empty input gives empty text.
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

}  // namespace Engine

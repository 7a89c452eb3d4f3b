#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Engine {

// Whether two values of plain floats (vectors, matrices, boxes) are equal bit for bit: a kept
// result is used again only where working it out afresh would give the same, so -0 is not 0
// and a NaN never matches.
template <typename T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(std::uint32_t) == 0,
                  "a value made of 32-bit words");
    constexpr std::size_t words = sizeof(T) / sizeof(std::uint32_t);
    const auto x = std::bit_cast<std::array<std::uint32_t, words>>(a);
    const auto y = std::bit_cast<std::array<std::uint32_t, words>>(b);
    std::uint32_t differ = 0;
    for (std::size_t i = 0; i < words; ++i)
        differ |= x[i] ^ y[i];
    return differ == 0;
}

}  // namespace Engine

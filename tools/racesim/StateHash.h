#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

// A 64-bit FNV-1a hash over values fed one by one. Floating-point values are hashed by their
// bits, so two states hash alike only when they are equal to the bit.
class StateHash {
public:
    void Add(std::string_view text) {
        Add(static_cast<std::uint64_t>(text.size()));
        for (char c : text)
            Byte(static_cast<unsigned char>(c));
    }
    void Add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<unsigned char>(value >> (8 * i)));
    }
    void Add(int value) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
    void Add(bool value) { Byte(value ? 1 : 0); }
    void Add(float value) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
    void Add(double value) { Add(std::bit_cast<std::uint64_t>(value)); }

    std::uint64_t Value() const { return hash; }
    // Sixteen lower-case hex digits.
    std::string Hex() const;

private:
    void Byte(unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001B3ULL;
    }
    std::uint64_t hash = 0xCBF29CE484222325ULL;
};

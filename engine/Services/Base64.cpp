/*
 * Converts between bytes and Base64 text, three bytes to four characters. Encode writes the whole
 * groups and then a padded tail, while Decode looks each character up in a reverse table built at
 * compile time from the same alphabet and returns nothing at the first fault.
 */
#include "engine/Services/Base64.h"

#include <array>

namespace Engine {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte value to its 6-bit value, or to -1 outside the alphabet; "=" is therefore -1 too.
constexpr std::array<int, 256> MakeValues() {
    std::array<int, 256> values{};
    for (int& v : values) {
        v = -1;
    }
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(Alphabet[i])] = i;
    }
    return values;
}

constexpr std::array<int, 256> Values = MakeValues();

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> data) {
    std::string text;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // The bytes 77, 97, 110 ("Man") join into 24 bits that split into 19, 22, 5, 46, giving
        // "TWFu".
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        text.push_back(Alphabet[(n >> 18) & 63]);
        text.push_back(Alphabet[(n >> 12) & 63]);
        text.push_back(Alphabet[(n >> 6) & 63]);
        text.push_back(Alphabet[n & 63]);
    }
    const std::size_t rest = data.size() - i;
    if (rest == 1) {
        // One byte fills 8 of the 12 bits two characters carry, and the rest stay zero: 77 gives
        // 19 and 16, "TQ==".
        const std::uint32_t n = data[i] << 16;
        text.push_back(Alphabet[(n >> 18) & 63]);
        text.push_back(Alphabet[(n >> 12) & 63]);
        text += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
        text.push_back(Alphabet[(n >> 18) & 63]);
        text.push_back(Alphabet[(n >> 12) & 63]);
        text.push_back(Alphabet[(n >> 6) & 63]);
        text += '=';
    }
    return text;
}

std::string Base64::Encode(std::string_view bytes) {
    return Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // Looks at the last two characters only; an "=" further forward fails the table lookup
        // below.
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        const std::size_t pad = lastGroup ? padding : 0;
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int value = 0;
            if (k < 4 - pad) {
                value = Values[static_cast<unsigned char>(text[i + k])];
                if (value < 0) {
                    return std::nullopt;  // outside the alphabet, or "=" before the end
                }
            }
            // Padded places shift in zeros, which keeps the real bytes at the same bit positions
            // in every group.
            n = (n << 6) | static_cast<std::uint32_t>(value);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad == 2) {
            // Refuses stray bits, so each byte string has one accepted spelling: "TQ==" passes,
            // but "TR==" leaves 0x1000 and fails.
            if ((n & 0xffff) != 0) {
                return std::nullopt;
            }
            break;
        }
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad == 1) {
            // Likewise "TWE=" passes, while "TWF=" leaves 0x40.
            if ((n & 0xff) != 0) {
                return std::nullopt;
            }
            break;
        }
        out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}  // namespace Engine

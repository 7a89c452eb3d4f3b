#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Kelm {

// Text from outside (a server, another player) cut to at most `maxChars` characters, never
// inside a UTF-8 sequence, with "..." in place of what was cut.
inline std::string CapText(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte that does not continue a sequence starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (chars == maxChars)
            return std::string(text.substr(0, i)) + "...";
        ++chars;
    }
    return std::string(text);
}

}  // namespace Kelm

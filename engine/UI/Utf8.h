#pragma once

#include <string>
#include <string_view>

namespace Engine {

// UTF-8 text to code points and back. A malformed sequence becomes U+FFFD, one per bad byte.
struct Utf8 {
    static std::u32string Decode(std::string_view text);
    static std::string Encode(std::u32string_view text);
    static void Append(std::string& out, char32_t codePoint);
    static std::size_t CodePointCount(std::string_view text) { return Decode(text).size(); }
};

}  // namespace Engine

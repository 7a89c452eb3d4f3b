#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Locale-independent ASCII text helpers for names, codes and digits read from data: only
// 'A'..'Z' and 'a'..'z' have a case; every other byte stands for itself.
class AsciiText {
public:
    static constexpr char ToLower(char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    static std::string ToLower(std::string_view text) {
        std::string lower(text);
        for (char& c : lower) {
            c = ToLower(c);
        }
        return lower;
    }

    static constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (ToLower(a[i]) != ToLower(b[i])) {
                return false;
            }
        }
        return true;
    }

    // The value of a hexadecimal digit in either case; none for any other character.
    static constexpr std::optional<int> HexDigitValue(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return std::nullopt;
    }
};

}  // namespace Engine

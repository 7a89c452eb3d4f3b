/*
 * Upper-cases UTF-8 text in one pass. One-byte and well-formed two-byte sequences become a code
 * point, pass through UpperOf and are encoded again by AppendUtf8; other bytes are copied one by
 * one.
 */
#include "Scripts/Content/TextCase.h"

namespace Kelm {

namespace {

char32_t UpperOf(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return c - 0x20;
    }
    // 0xF7 is the division sign, which sits among the small letters and has no capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return c - 0x20;
    }
    // The capital of this letter lies outside Latin-1, so the fixed offset cannot reach it.
    if (c == 0xFF) {
        return 0x178;
    }
    // Latin Extended-A pairs its letters upper, lower; the two middle runs start one later.
    const bool evenPairs = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenPairs && c % 2 == 1) {
        return c - 1;
    }
    // Here the small letter is the even one: 0x13A becomes 0x139.
    if (oddPairs && c % 2 == 0) {
        return c - 1;
    }
    return c;
}

// Two bytes hold at most 0x7FF, so larger code points must not be passed in.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ToUpperText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            AppendUtf8(out, UpperOf(lead));
            continue;
        }
        // Two-byte sequences cover every letter handled here; anything else is copied.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // Bytes C3 A9 give 3 * 64 + 0x29 = 0xE9, which UpperOf turns into 0xC9.
            const char32_t c =
                ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            AppendUtf8(out, UpperOf(c));
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace Kelm

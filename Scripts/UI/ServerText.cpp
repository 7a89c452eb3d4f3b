/*
 * Cleans and shortens text as decoded code points, so a cut never splits a UTF-8 sequence.
 */
#include "Scripts/UI/ServerText.h"

#include "engine/UI/Utf8.h"

namespace ServerText {

std::string Capped(std::string_view text, std::size_t maxCharacters, bool keepLineBreaks) {
    std::u32string kept;
    for (const char32_t c : Engine::Utf8::Decode(text)) {
        if (c == U'\n' && keepLineBreaks)
            kept.push_back(c);
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            kept.push_back(U' ');
        else
            kept.push_back(c);
    }
    // The ellipsis counts towards the limit: with 5, "abcdefg" becomes "abcd…". A limit of 0 cuts
    // nothing.
    if (kept.size() > maxCharacters && maxCharacters > 0) {
        kept.resize(maxCharacters - 1);
        kept.push_back(U'\u2026');
    }
    return Engine::Utf8::Encode(kept);
}

}  // namespace ServerText

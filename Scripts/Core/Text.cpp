/*
 * Strips accents by splitting letters into base and marks, dropping the marks and composing what
 * is left; when ICU reports a failure, the caller gets its input back unchanged.
 */
#include "Scripts/Core/Text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "engine/Core/Log.h"

namespace Kelm {

std::string Text::RemoveDiacritics(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        Engine::Log::Error("Unicode normalisation is not available: {}", u_errorName(status));
        return std::string(text);
    }
    const icu::UnicodeString decomposed =
        nfd->normalize(icu::UnicodeString::fromUTF8(
                           icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                       status);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // "é" decomposes to U+0065 and U+0301, and only the second is a non-spacing mark, so "e"
        // is kept.
        if (u_charType(c) != U_NON_SPACING_MARK) {
            kept.append(c);
        }
        // A code point above U+FFFF takes two UTF-16 units, so the step is 1 or 2.
        i += U16_LENGTH(c);
    }
    // ICU functions return early when handed a failed status, so one check after this call covers
    // both normalisations.
    const icu::UnicodeString recomposed = nfc->normalize(kept, status);
    if (U_FAILURE(status)) {
        Engine::Log::Error("Unicode normalisation failed: {}", u_errorName(status));
        return std::string(text);
    }
    std::string out;
    recomposed.toUTF8String(out);
    return out;
}

}  // namespace Kelm

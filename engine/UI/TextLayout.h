#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Font;

// What a text does with lines that do not fit its rectangle.
enum class TextOverflow {
    Overflow = 0,  // shown anyway, past the rectangle
    Ellipsis = 1,  // cut, the last shown line ending in "…"
    Truncate = 2,  // cut without a mark
};

struct TextLine {
    std::u32string text;
    float width = 0.0f;
};

// Line breaking and fitting of plain text with one font and size.
class TextLayout {
public:
    static constexpr char32_t EllipsisCharacter = U'\u2026';

    struct Settings {
        float fontSize = 14.0f;
        bool wordWrapping = true;
        float width = 0.0f;
        float height = 0.0f;
        TextOverflow overflow = TextOverflow::Overflow;
        float lineSpacing = 1.0f;
    };

    struct Result {
        std::vector<TextLine> lines;  // the lines shown
        bool truncated = false;       // something did not fit and was cut
        float lineHeight = 0.0f;
        float height = 0.0f;  // of the lines shown
    };

    // Splits at '\n'; with wrapping, breaks lines at spaces to fit `width` (a word longer than
    // the width is broken between characters). Spaces at a wrapped line's end are dropped.
    static std::vector<TextLine> BreakLines(const Font& font, std::u32string_view text,
                                            float fontSize, bool wordWrapping, float width);
    // The longest start of the line that, followed by "…", fits the width; empty when not
    // even "…" fits.
    static std::u32string FitWithEllipsis(const Font& font, std::u32string_view line,
                                          float fontSize, float width);
    static Result Arrange(const Font& font, std::u32string_view text, const Settings& settings);
};

}  // namespace Engine

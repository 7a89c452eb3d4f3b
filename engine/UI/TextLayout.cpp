/*
 * Breaks text into measured lines and cuts them to a rectangle. Arrange first calls BreakLines,
 * which splits at newlines and wraps each paragraph, then drops the lines that exceed the height,
 * and last shortens the lines that exceed the width. Every comparison of widths goes through Fits,
 * so breaking and cutting agree on what fits.
 */
#include "engine/UI/TextLayout.h"

#include <cmath>

#include "engine/UI/Font.h"

namespace Engine {

namespace {

// Tolerance for float rounding in summed widths: a line measured at 100.0005 still fits a width of
// 100.
constexpr float kSlack = 1e-3f;

bool Fits(float measured, float width) {
    return measured <= width + kSlack;
}

void TrimTrailingSpaces(std::u32string& s) {
    while (!s.empty() && s.back() == U' ')
        s.pop_back();
}

void WrapParagraph(const Font& font, std::u32string_view paragraph, float size, float width,
                   std::vector<TextLine>& out) {
    std::u32string line;
    auto emit = [&](std::u32string text) {
        // Trimmed before measuring, so the stored width is that of the stored text.
        TrimTrailingSpaces(text);
        out.push_back({text, font.MeasureWidth(text, size)});
    };
    std::size_t start = 0;
    bool lineHasWord = false;
    // Equality is allowed so that a paragraph that is empty or ends in a space still yields its
    // last, empty word.
    while (start <= paragraph.size()) {
        std::size_t space = paragraph.find(U' ', start);
        std::size_t end = space == std::u32string_view::npos ? paragraph.size() : space;
        std::u32string word(paragraph.substr(start, end - start));
        std::u32string candidate = line + word;
        // The first word of a line is taken whatever its width; if it is too wide, the loop below
        // splits it. At a width of five equal characters, "aa bb cc" gives "aa bb" and then "cc".
        if (!lineHasWord || Fits(font.MeasureWidth(candidate, size), width)) {
            line = std::move(candidate);
        } else {
            emit(line);
            line = word;
        }
        lineHasWord = lineHasWord || !word.empty();
        // A word wider than the line breaks between characters.
        while (!line.empty() && !Fits(font.MeasureWidth(line, size), width)) {
            // At least one character goes out each round, even if it is too wide by itself;
            // otherwise the loop would not end.
            std::size_t keep = 1;
            while (
                keep < line.size() &&
                Fits(font.MeasureWidth(std::u32string_view(line).substr(0, keep + 1), size), width))
                ++keep;
            emit(line.substr(0, keep));
            // The rest stays as the open line, so following words can join it: at three
            // characters, "abcdefgh" emits "abc" and "def" and goes on with "gh".
            line.erase(0, keep);
        }
        if (space == std::u32string_view::npos)
            break;
        // No space is added to an empty line, so a wrapped line does not start with one. Spaces at
        // the start of a paragraph vanish for the same reason.
        if (line.empty())
            lineHasWord = false;
        else
            line.push_back(U' ');
        start = space + 1;
    }
    emit(line);
}

}  // namespace

std::vector<TextLine> TextLayout::BreakLines(const Font& font, std::u32string_view text,
                                             float fontSize, bool wordWrapping, float width) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t newline = text.find(U'\n', start);
        std::u32string_view paragraph =
            text.substr(start, newline == std::u32string_view::npos ? std::u32string_view::npos
                                                                    : newline - start);
        // Drops the carriage return of a CRLF line end, which would otherwise be measured as a
        // character.
        if (!paragraph.empty() && paragraph.back() == U'\r')
            paragraph.remove_suffix(1);
        // A width of 0 or less turns wrapping off. Unwrapped lines keep their trailing spaces.
        if (wordWrapping && width > 0.0f) {
            WrapParagraph(font, paragraph, fontSize, width, lines);
        } else {
            lines.push_back({std::u32string(paragraph), font.MeasureWidth(paragraph, fontSize)});
        }
        if (newline == std::u32string_view::npos)
            break;
        // A newline at the very end leaves start at the text's size, which gives one more, empty
        // line.
        start = newline + 1;
    }
    return lines;
}

std::u32string TextLayout::FitWithEllipsis(const Font& font, std::u32string_view line,
                                           float fontSize, float width) {
    std::u32string candidate(line);
    while (true) {
        std::u32string trimmed = candidate;
        // Spaces go before the mark is added: at six equal characters, "hello world" becomes
        // "hello…", not "hello …".
        TrimTrailingSpaces(trimmed);
        trimmed.push_back(EllipsisCharacter);
        if (Fits(font.MeasureWidth(trimmed, fontSize), width))
            return trimmed;
        // Tested only after the mark alone was tried, so an empty result means that not even the
        // mark fits.
        if (candidate.empty())
            return {};
        candidate.pop_back();
    }
}

TextLayout::Result TextLayout::Arrange(const Font& font, std::u32string_view text,
                                       const Settings& s) {
    Result result;
    result.lineHeight = font.LineHeight(s.fontSize) * s.lineSpacing;
    std::vector<TextLine> lines = BreakLines(font, text, s.fontSize, s.wordWrapping, s.width);
    bool cuts = s.overflow != TextOverflow::Overflow;
    // The line height is a divisor below; when it is not positive, no lines are dropped for
    // height.
    if (cuts && result.lineHeight > 0.0f) {
        // Whole lines only: a height of 50 with lines of 20 gives floor(2.5) = 2, so a third line
        // is dropped. If not even one fits, nothing is shown.
        auto fitting = static_cast<std::size_t>(
            std::max(0.0f, std::floor((s.height + kSlack) / result.lineHeight)));
        if (lines.size() > fitting) {
            result.truncated = true;
            std::u32string last = fitting > 0 ? lines[fitting - 1].text : std::u32string();
            lines.resize(fitting);
            if (fitting > 0 && s.overflow == TextOverflow::Ellipsis) {
                // The last shown line always ends in the mark, even when it was short.
                lines.back().text = FitWithEllipsis(font, last, s.fontSize, s.width);
                lines.back().width = font.MeasureWidth(lines.back().text, s.fontSize);
            }
        }
    }
    if (cuts) {
        // Width comes second, so dropped lines cost no work here. This matters mostly for
        // unwrapped text, since wrapping has already fitted its lines apart from single characters
        // wider than the rectangle.
        for (TextLine& line : lines) {
            if (Fits(line.width, s.width))
                continue;
            result.truncated = true;
            if (s.overflow == TextOverflow::Ellipsis) {
                line.text = FitWithEllipsis(font, line.text, s.fontSize, s.width);
            } else {
                while (!line.text.empty() &&
                       !Fits(font.MeasureWidth(line.text, s.fontSize), s.width))
                    line.text.pop_back();
            }
            line.width = font.MeasureWidth(line.text, s.fontSize);
        }
    }
    // Counts the lines left after cutting, so it can be less than the full text needs.
    result.height = static_cast<float>(lines.size()) * result.lineHeight;
    result.lines = std::move(lines);
    return result;
}

}  // namespace Engine

/*
 * Prepares the text and settings for TextLayout and hands out the results. The path is the same
 * throughout: resolve the font, strip markup if richText is on, decode UTF-8, then break or
 * arrange lines. Arrange and the queries built on it lay the text out anew at each call, while the
 * two preferred sizes keep their last measurement and repeat the work only when an input differs.
 */
#include "engine/UI/Text.h"

#include <algorithm>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/UI/Font.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/RichText.h"
#include "engine/UI/Utf8.h"

namespace Engine {

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wordWrapping", &Text::wordWrapping)
        .Field("overflow", &Text::overflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("richText", &Text::richText);
}
TAVRIN_REGISTER_COMPONENT(Text);

void Text::SetPlainText(std::string_view value) {
    // Escaping follows richText as it is now. Switching richText later does not rewrite the stored
    // text, so set the flag first.
    text = richText ? RichText::Escape(value) : std::string(value);
}

std::string Text::DisplayString() const {
    return richText ? RichText::Strip(text) : text;
}

std::shared_ptr<const Font> Text::ResolvedFont() const {
    // An empty or default name skips the lookup; a name that Font::Get does not find falls through
    // to the default as well.
    if (font != Font::DefaultName && !font.empty()) {
        if (auto named = Font::Get(font))
            return named;
    }
    return Font::Default();
}

TextLayout::Result Text::Arrange() const {
    auto resolved = ResolvedFont();
    // Without a font the result has no lines and is not marked as truncated.
    if (!resolved)
        return {};
    Rect r = CanvasRect();
    RectTransform* own = GetRectTransform();
    TextLayout::Settings s;
    // A negative font size is treated as 0, here and in the measurements below.
    s.fontSize = std::max(0.0f, fontSize);
    s.wordWrapping = wordWrapping;
    // Local size, so a scaled object wraps the same as an unscaled one.
    s.width = own != nullptr ? own->Width() : r.width;
    s.height = own != nullptr ? own->Height() : r.height;
    s.overflow = overflow;
    s.lineSpacing = lineSpacing;
    return TextLayout::Arrange(*resolved, Utf8::Decode(DisplayString()), s);
}

std::vector<std::string> Text::ShownLines() const {
    std::vector<std::string> lines;
    for (const TextLine& line : Arrange().lines)
        lines.push_back(Utf8::Encode(line.text));
    return lines;
}

std::string Text::ShownText() const {
    std::string joined;
    std::vector<std::string> lines = ShownLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += lines[i];
    }
    return joined;
}

bool Text::IsTruncated() const {
    return Arrange().truncated;
}

float Text::LineHeight() const {
    auto resolved = ResolvedFont();
    return resolved ? resolved->LineHeight(std::max(0.0f, fontSize)) * lineSpacing : 0.0f;
}

float Text::PreferredTextWidth() const {
    auto resolved = ResolvedFont();
    if (!resolved)
        return 0.0f;
    const float size = std::max(0.0f, fontSize);
    std::string shown = DisplayString();
    // Measured as if wrapping were off, so the key holds false and 0 for wrap and width, and
    // resizing the rectangle does not cause a new measurement.
    if (!widestLine.Matches(shown, resolved.get(), size, false, 0.0f)) {
        float widest = 0.0f;
        for (const TextLine& line :
             TextLayout::BreakLines(*resolved, Utf8::Decode(shown), size, false, 0.0f))
            widest = std::max(widest, line.width);
        // The key takes over the string, so shown must not be read after this.
        widestLine = {std::move(shown), resolved, size, false, 0.0f, widest, true};
    }
    return widestLine.result;
}

float Text::PreferredTextHeight() const {
    auto resolved = ResolvedFont();
    if (!resolved)
        return 0.0f;
    RectTransform* own = GetRectTransform();
    // The height depends on the current width when wrapping, so the width has to be settled before
    // this is asked.
    const float width = own != nullptr ? own->Width() : CanvasRect().width;
    const float size = std::max(0.0f, fontSize);
    std::string shown = DisplayString();
    if (!lineCount.Matches(shown, resolved.get(), size, wordWrapping, width)) {
        auto lines =
            TextLayout::BreakLines(*resolved, Utf8::Decode(shown), size, wordWrapping, width);
        // The cache holds the number of lines, not the height. Line spacing is therefore no part
        // of the key and takes effect at once through LineHeight.
        lineCount = {std::move(shown),
                     resolved,
                     size,
                     wordWrapping,
                     width,
                     static_cast<float>(lines.size()),
                     true};
    }
    // An empty text still breaks into one empty line, so it prefers the height of one line.
    return lineCount.result * LineHeight();
}

}  // namespace Engine

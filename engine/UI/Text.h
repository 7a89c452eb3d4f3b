#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/UI/Graphic.h"
#include "engine/UI/LayoutInterfaces.h"
#include "engine/UI/TextAnchor.h"
#include "engine/UI/TextLayout.h"

namespace Engine {

class Font;

// A text in an interface, measured with a real font.
//
// Markup is off by default and only a layout turns it on (richText); then the tags of
// RichText are styles, not characters. Text from players or servers must stay plain: put it
// into a rich text only through RichText::Escape (SetPlainText does that).
//
// The text is laid out in the object's rectangle: with wordWrapping, lines break at spaces to
// fit the width; overflow says what happens to what does not fit (Ellipsis ends the last shown
// line with "…").
class Text : public Graphic, public ILayoutElement {
    TAVRIN_COMPONENT(Text, Graphic)
public:
    static void Reflect(TypeBuilder<Text>& t);

    std::string text;
    // A font of the font folder by name; unknown names fall back to DejaVu Sans.
    std::string font = "DejaVuSans";
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrapping = true;
    TextOverflow overflow = TextOverflow::Overflow;
    float lineSpacing = 1.0f;
    bool richText = false;

    void SetText(std::string value) { text = std::move(value); }
    // Sets text that must show exactly as given, whatever richText says.
    void SetPlainText(std::string_view value);

    // The characters to lay out: the text without markup when richText is on.
    std::string DisplayString() const;
    // The lines shown in the current rectangle, after wrapping and cutting, UTF-8.
    std::vector<std::string> ShownLines() const;
    // The shown lines joined with "\n".
    std::string ShownText() const;
    // Whether anything did not fit and was cut.
    bool IsTruncated() const;
    float LineHeight() const;
    // The width of the widest line when nothing wraps.
    float PreferredTextWidth() const;
    // The height of every line, wrapped to the current width when wrapping is on.
    float PreferredTextHeight() const;
    TextLayout::Result Arrange() const;
    // The font in use; nullptr when no font could be loaded (then everything measures 0).
    std::shared_ptr<const Font> ResolvedFont() const;

    // Layout.
    float MinWidth() const override { return 0.0f; }
    float PreferredWidth() const override { return PreferredTextWidth(); }
    float MinHeight() const override { return 0.0f; }
    float PreferredHeight() const override { return PreferredTextHeight(); }

private:
    // Layout asks for the same measurements every frame; breaking the lines again is only
    // needed when something they depend on differs from the last time.
    struct Measure {
        std::string text;
        std::shared_ptr<const Font> font;  // held, so a new font never shares its address
        float fontSize = 0.0f;
        bool wrap = false;
        float width = 0.0f;
        float result = 0.0f;
        bool valid = false;

        bool Matches(const std::string& t, const Font* f, float size, bool w, float wd) const {
            return valid && font.get() == f && fontSize == size && wrap == w && width == wd &&
                   text == t;
        }
    };
    mutable Measure widestLine, lineCount;
};

}  // namespace Engine

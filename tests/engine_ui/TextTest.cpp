/*
 * Checks text measuring, wrapping, cutting, markup and UTF-8 decoding against a real font. Label
 * puts a Text component under the fixture's canvas, and Width measures a string directly through
 * the default font, so a component's layout can be compared with the font's own numbers. The tests
 * change a field and read the result back at once: no frame is run in between, so layout has to
 * follow the current fields. The last test calls the markup parser alone and needs no runtime.
 */
#include "UIFixture.h"

using namespace Engine;

namespace {

struct Texts : UIFixture {
    // The object belongs to the fixture's runtime, so the returned reference lasts as long as the
    // test. The null parent makes Make use the canvas.
    Text& Label(const std::string& value, Vector2 size, float fontSize = 20.0f) {
        GameObject& object = Make("Label", nullptr, size);
        Text& text = *object.AddComponent<Text>();
        text.text = value;
        text.fontSize = fontSize;
        return text;
    }
    static float Width(std::string_view s, float size = 20.0f) {
        return Font::Default()->MeasureWidth(Utf8::Decode(s), size);
    }
};

TEST_F(Texts, DejaVuSansMeasuresExactly) {
    // ASSERT leaves the test here when the font is missing, before Width dereferences the same
    // pointer without a check.
    std::shared_ptr<const Font> font = Font::Default();
    ASSERT_TRUE(font) << "DejaVu Sans (fonts-dejavu-core) is needed";
    // Widths in font units (2048 per em) scaled to 20 units.
    EXPECT_NEAR(Width("Hello"), 50.693359f, 1e-4f);
    // 11711 font units: 11711 * 20 / 2048 = 114.365234.
    EXPECT_NEAR(Width("Hello World"), 114.365234f, 1e-4f);
    EXPECT_NEAR(Width("\u2026"), 20.0f, 1e-4f);
    EXPECT_NEAR(font->LineHeight(20.0f), 23.28125f, 1e-4f);
    // Kerning pulls A and V together.
    EXPECT_LT(Width("AV"), Width("A") + Width("V") - 1.0f);
    // Multi-byte characters measure as themselves.
    EXPECT_FLOAT_EQ(Width("Z\u00fcrich"), Width("Z") + Width("\u00fc") + Width("rich") +
                                              font->Kerning(U'Z', U'\u00fc', 20) +
                                              font->Kerning(U'\u00fc', U'r', 20));
    // Twice the size, twice the width.
    EXPECT_NEAR(Width("Hello", 40.0f), 2 * Width("Hello"), 1e-4f);
}

TEST_F(Texts, PreferredSizeAndWrapping) {
    Text& text = Label("Hello World", {80, 100});
    EXPECT_NEAR(text.PreferredWidth(), 114.365234f, 1e-4f);
    // Wrapping is on by default. The text is 114.4 wide and the label 80, so it breaks at the
    // space, which belongs to neither line.
    EXPECT_EQ(text.ShownLines(), (std::vector<std::string>{"Hello", "World"}));
    EXPECT_NEAR(text.PreferredHeight(), 2 * 23.28125f, 1e-4f);
    text.wordWrapping = false;
    EXPECT_EQ(text.ShownText(), "Hello World");
    EXPECT_NEAR(text.PreferredHeight(), 23.28125f, 1e-4f);
    // Line breaks in the text are kept; the preferred width is the widest line.
    text.text = "Hello\nHello World";
    // Wrapping is still off, so the second line comes from the line break alone.
    EXPECT_EQ(text.ShownLines().size(), 2u);
    EXPECT_NEAR(text.PreferredWidth(), 114.365234f, 1e-4f);
}

TEST_F(Texts, WordsLongerThanTheLineBreakBetweenCharacters) {
    Text& text = Label("Supercalifragilistic", {60, 200});
    std::vector<std::string> lines = text.ShownLines();
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(Width(line), 60.0f + 1e-3f) << line;
        joined += line;
    }
    // Joining the pieces gives the word back, so breaking neither loses a character nor adds a
    // hyphen.
    EXPECT_EQ(joined, "Supercalifragilistic");
}

TEST_F(Texts, EllipsisFitsTheWidthAndEndsWithTheMark) {
    struct Case {
        const char* text;
        float width;
        const char* expected;
    };
    // The mark is 20 wide at this size. A width of 100 leaves 80 for letters, 75 leaves 55, which
    // holds "Hello" at 50.7, and 120 holds the whole 114.4 without a mark.
    const Case cases[] = {
        {"Hello World", 100.0f, "Hello W\u2026"},
        {"Hello World", 120.0f, "Hello World"},
        {"Hello World", 75.0f, "Hello\u2026"},  // the space before the mark is dropped
        {"Hello", 15.0f, ""},                   // not even the mark fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" in ") + std::to_string(c.width));
        Text& text = Label(c.text, {c.width, 30});
        // With wrapping on, the text would break into two lines instead of being cut at the width.
        text.wordWrapping = false;
        text.overflow = TextOverflow::Ellipsis;
        std::string shown = text.ShownText();
        EXPECT_EQ(shown, c.expected);
        EXPECT_LE(Width(shown), c.width + 1e-3f);
        // An empty result counts as truncated too, although it carries no mark.
        EXPECT_EQ(text.IsTruncated(), std::string(c.expected) != c.text);
    }
}

TEST_F(Texts, EllipsisMarksTheLastLineThatFitsTheHeight) {
    // Two lines take 46.6 of the 50 and a third would need 69.8, so "again" is dropped and the
    // mark joins "World".
    Text& text = Label("Hello World again", {80, 50});  // two lines of 23.3 fit
    text.overflow = TextOverflow::Ellipsis;
    std::vector<std::string> lines = text.ShownLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Hello");
    EXPECT_EQ(lines[1], "World\u2026");
    EXPECT_TRUE(text.IsTruncated());
    // Truncate cuts without a mark; Overflow shows everything.
    text.overflow = TextOverflow::Truncate;
    EXPECT_EQ(text.ShownLines(), (std::vector<std::string>{"Hello", "World"}));
    text.overflow = TextOverflow::Overflow;
    EXPECT_EQ(text.ShownLines().size(), 3u);
    EXPECT_FALSE(text.IsTruncated());
    // A rectangle lower than one line shows nothing when cutting.
    text.overflow = TextOverflow::Ellipsis;
    // The rectangle is pinned to a point, so sizeDelta is its size: 10 is less than one line of
    // 23.3.
    text.GetRectTransform()->sizeDelta.y = 10;
    EXPECT_TRUE(text.ShownLines().empty());
}

TEST_F(Texts, MarkupIsOffUnlessTheLayoutTurnsItOn) {
    Text& text = Label("<b>Bold</b> and <color=#FF0000>red</color>", {800, 40});
    EXPECT_EQ(text.ShownText(), "<b>Bold</b> and <color=#FF0000>red</color>");
    text.richText = true;
    EXPECT_EQ(text.ShownText(), "Bold and red");
    // The expected width comes from the regular font, so bold characters count at regular widths.
    EXPECT_NEAR(text.PreferredWidth(), Width("Bold and red"), 1e-4f);
    std::vector<RichTextRun> runs = RichText::Parse(text.text);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_FALSE(runs[1].bold);
    ASSERT_TRUE(runs[2].color.has_value());
    EXPECT_EQ(*runs[2].color, Color(1, 0, 0, 1));
    // Unknown or malformed tags stay as they are.
    text.text = "<script>x</script> <color=red>y</color> a<b";
    // The colour value is not accepted, so its opening tag shows as text, yet the closing tag is
    // still taken as markup and vanishes.
    EXPECT_EQ(text.ShownText(), "<script>x</script> <color=red>y a<b");
}

TEST_F(Texts, PlayerTextStaysPlainInARichText) {
    Text& text = Label("", {600, 40});
    text.richText = true;
    // The name holds a closing noparse tag, which would end a plain wrapper early and let the
    // italic tag after it take effect.
    const std::string name = "<b>Rider</b></noparse><i>x";
    text.SetPlainText(name);
    EXPECT_EQ(text.ShownText(), name);
    EXPECT_EQ(RichText::Strip(RichText::Escape("a</noparse>b")), "a</noparse>b");
    text.richText = false;
    text.SetPlainText(name);
    EXPECT_EQ(text.text, name);
}

TEST_F(Texts, UnknownFontFallsBackToDejaVuSans) {
    Text& text = Label("Hello", {200, 40});
    text.font = "../../etc/passwd";
    EXPECT_NEAR(text.PreferredWidth(), Width("Hello"), 1e-4f);
    // Get itself returns null for an unknown name; the fallback happens in the Text component.
    EXPECT_EQ(Font::Get("NoSuchFont"), nullptr);
    ASSERT_NE(Font::Get("DejaVuSans-Bold"), nullptr);
    EXPECT_GT(Font::Get("DejaVuSans-Bold")->MeasureWidth(U"Hello", 20), Width("Hello"));
}

TEST_F(Texts, MalformedUtf8BecomesReplacementCharacters) {
    // The literal is split because a hex escape would otherwise take the "b" as another digit.
    EXPECT_EQ(Utf8::Decode("a\xff"
                           "b"),
              std::u32string(U"a\uFFFDb"));
    // Each byte of the unfinished sequence gives its own replacement character, so two bytes give
    // two.
    EXPECT_EQ(Utf8::Decode("\xe2\x80"), std::u32string(U"\uFFFD\uFFFD"));
    EXPECT_EQ(Utf8::Encode(U"\u2026"), "\xe2\x80\xa6");
    Text& text = Label("ok\xc3", {200, 40});
    EXPECT_EQ(text.ShownText(), "ok\xef\xbf\xbd");
}

}  // namespace

TEST(RichTextParse, AdversarialMarkupParsesToWhatItShows) {
    // Shapes that made the parser look ahead to the end of the text at every '<', or copy
    // a growing colour stack at every tag (its cost is measured in bench/rich_text).
    const std::string opens(1 << 18, '<');
    EXPECT_EQ(RichText::Strip(opens), opens);
    EXPECT_EQ(RichText::Strip(opens + ">"), opens + ">");
    // Only the last "<" forms a tag with "b>", so one fewer than 2^18 remain.
    EXPECT_EQ(RichText::Strip(opens + "b>x"), std::string((1 << 18) - 1, '<') + "x");

    std::string colours;
    for (int i = 0; i < 50000; ++i)
        colours += "<color=#00FF00>";
    colours += "g</color>";
    const std::vector<RichTextRun> runs = RichText::Parse(colours + "<b>b");
    // Tags without text between them add no run, so 50,000 openings still give two runs, split
    // where bold begins.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "g");
    EXPECT_EQ(*runs[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(*runs[1].color, Color(0, 1, 0, 1)) << "49,999 colours are still open";
}

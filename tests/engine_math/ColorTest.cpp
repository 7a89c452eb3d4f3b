/*
 * Checks colour arithmetic, HSV conversion, the 8-bit Color32 form and HTML hex strings. NearColor
 * compares float colours within a tolerance; exact equality is kept for results that must match to
 * the bit. The conversions are tested with known values and also by going there and back, and the
 * parser is tested both for what it accepts and for leaving its output alone when it refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Math/Color.h"

using Engine::Color;
using Engine::Color32;
using Engine::ColorUtility;

namespace {

::testing::AssertionResult NearColor(const Color& a, const Color& b, float tol = 1e-5f) {
    // The tolerance is absolute and applies per channel. A NaN channel makes its comparison false,
    // so it counts as different.
    if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
        std::abs(a.a - b.a) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r << ", "
           << b.g << ", " << b.b << ", " << b.a << ")";
}

}  // namespace

TEST(Color, DefaultsAndOperators) {
    EXPECT_EQ(Color().a, 1.0f);
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
    EXPECT_EQ(Color::clear.a, 0.0f);
    // Multiplication works channel by channel and includes alpha: 1 * 0.5 gives the expected alpha
    // of 0.5.
    EXPECT_EQ(Color(1, 0.5f, 0) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.5f, 0.25f, 0, 0.5f));
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Sums are not clamped, so two opaque colours add up to alpha 2.
    EXPECT_EQ(Color::red + Color::green, Color(1, 1, 0, 2));
    EXPECT_TRUE(NearColor(Color::Lerp(Color::black, Color::white, 0.25f), {0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
    // Going twice the way from black to gray gives 0 + 2 * 0.5 = 1 in each colour channel, while
    // alpha stays 1 because both ends have it.
    EXPECT_TRUE(NearColor(Color::LerpUnclamped(Color::black, Color::gray, 2.0f), Color::white));
}

TEST(Color, HSVToRGBKnownValues) {
    struct Case {
        float h, s, v;
        Color expected;
    };
    // Hue is a fraction of a full turn, so 1.0 is red again, just like 0. Saturation sets the
    // lowest channel: with s = 0.5 and v = 1 it is 1 * (1 - 0.5) = 0.5. Zero saturation gives a
    // grey of brightness v.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, Color::red},
        {1.0f / 3.0f, 1.0f, 1.0f, Color::green},
        {2.0f / 3.0f, 1.0f, 1.0f, Color::blue},
        {1.0f, 1.0f, 1.0f, Color::red},
        {0.5f, 0.5f, 1.0f, {0.5f, 1, 1}},
        {0.0f, 0.0f, 0.5f, Color::gray},
        {1.0f / 6.0f, 1.0f, 0.5f, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NearColor(Color::HSVToRGB(c.h, c.s, c.v), c.expected)) << c.h;
    }
}

TEST(Color, HSVRoundTrip) {
    const Color colors[] = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.3f}, {0.5f, 0.5f, 0.1f},
                            {0.0f, 0.8f, 0.2f}, {1.0f, 1.0f, 1.0f}, {0.3f, 0.0f, 0.9f}};
    for (const Color& c : colors) {
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        // The hue range is half open: red comes back as 0 and not as 1, which gives each hue a
        // single value.
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 1.0f);
        EXPECT_TRUE(NearColor(Color::HSVToRGB(h, s, v), c));
    }
    // Starting from 9 shows that the function writes its three outputs even for black. Black and
    // grey have no hue, and black has no defined saturation either, so zero is the agreed answer.
    float h = 9, s = 9, v = 9;
    Color::RGBToHSV(Color::black, h, s, v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, 0.0f);
    Color::RGBToHSV(Color::gray, h, s, v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, 0.5f);
}

TEST(Color32, ConversionsRoundToNearestAndClamp) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        const Color32 c(byte, byte, byte, byte);
        EXPECT_EQ(Color32(c.ToColor()), c) << i;
    }
    // 0.5 * 255 = 127.5 rounds up to 128, while 0.499 and 0.501 of one step fall to 0 and 1.
    EXPECT_EQ(Color32(Color(0.5f, 0.499f / 255.0f, 0.501f / 255.0f, 1)), Color32(128, 0, 1, 255));
    // Out-of-range channels clamp to 0 or 255, and NaN becomes 0.
    EXPECT_EQ(Color32(Color(-1, 2, NAN, 0)), Color32(0, 255, 0, 0));
    EXPECT_EQ(static_cast<Color>(Color32(255, 0, 0, 255)), Color::red);
}

TEST(Color, ToHtmlStringRGB) {
    EXPECT_EQ(Engine::ToHtmlStringRGB(Color(1, 0.5f, 0)), "FF8000");
    // 171 and 205 are AB and CD in hex. The zero red channel keeps both digits, and the RGB form
    // drops the alpha of 0.2, which the RGBA form below writes as 0.2 * 255 = 51, or 33 in hex.
    EXPECT_EQ(Engine::ToHtmlStringRGB(Color(0.0f, 171 / 255.0f, 205 / 255.0f, 0.2f)), "00ABCD");
    EXPECT_EQ(Engine::ToHtmlStringRGBA(Color(0, 0, 0, 0.2f)), "00000033");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color::white), "FFFFFF");
}

TEST(Color, TryParseHtmlStringAccepts) {
    struct Case {
        const char* text;
        Color32 expected;
    };
    // The leading # is optional and letter case does not matter. Three digits are doubled, so F80
    // means FF8800 and its green is 0x88 = 136. Without an alpha part the result is opaque; with
    // eight digits the last two are alpha.
    const Case cases[] = {
        {"#FF8000", {255, 128, 0, 255}},   {"FF8000", {255, 128, 0, 255}},
        {"#abcdef", {171, 205, 239, 255}}, {"#F80", {255, 136, 0, 255}},
        {"f80", {255, 136, 0, 255}},       {"#12345678", {0x12, 0x34, 0x56, 0x78}},
        {"000000", {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        Color parsed;
        // ASSERT stops before a colour from a failed parse is compared.
        ASSERT_TRUE(Engine::TryParseHtmlString(c.text, parsed)) << c.text;
        EXPECT_EQ(Color32(parsed), c.expected) << c.text;
    }
}

TEST(Color, TryParseHtmlStringRejectsAndLeavesColourUnchanged) {
    // The accepted lengths are 3, 6 and 8 digits, so "#1234" is refused. "#+12345", "#-FFFFF" and
    // "FF 800" have six characters after any #, so a length check alone would let them through; a
    // sign or space must fail as a non-digit.
    const char* rejects[] = {"",        "#",          "#12",    "#1234",  "#12345", "#1234567",
                             "##FFF",   "#GGGGGG",    "red",    " #FFF",  "#FFF ",  "0x123",
                             "#+12345", "#123456789", "FF 800", "#-FFFFF"};
    for (const char* text : rejects) {
        // The colour starts as magenta so that a partial write by a failing parse would show.
        Color c = Color::magenta;
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, c)) << '"' << text << '"';
        EXPECT_EQ(c, Color::magenta) << text;
    }
    // Embedded NUL is not a digit.
    Color c = Color::magenta;
    EXPECT_FALSE(Engine::TryParseHtmlString(std::string_view("#FF\0000", 7), c));
}

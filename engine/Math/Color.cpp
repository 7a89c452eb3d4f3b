/*
 * Converts colours between RGB and hue, saturation and value, and to and from hex text. The
 * writers go through Color32, so channels are clamped and rounded to bytes first. The parser
 * gathers bytes and assigns the result only after every character has passed.
 */
#include "engine/Math/Color.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/Services/AsciiText.h"

namespace Engine {

Color Color::HSVToRGB(float h, float s, float v) {
    if (s == 0.0f) {
        return {v, v, v, 1.0f};
    }
    h = h - std::floor(h);  // wrap into [0, 1)
    const float scaled = h * 6.0f;
    // A tiny negative hue can round to exactly 1 in the wrap and give 6 here. Clamped to sector 5,
    // f is 1 and the colour equals that of hue 0.
    const int sector = Mathf::Clamp(static_cast<int>(std::floor(scaled)), 0, 5);
    const float f = scaled - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // Hue 0.25 with s and v at 1 gives scaled 1.5, sector 1, f 0.5 and q 0.5, so the result is
    // (0.5, 1, 0).
    switch (sector) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

void Color::RGBToHSV(const Color& c, float& h, float& s, float& v) {
    const float maxC = Mathf::Max(Mathf::Max(c.r, c.g), c.b);
    const float minC = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
    const float delta = maxC - minC;
    v = maxC;
    // Black and greys leave before the divisions by maxC and delta.
    if (maxC <= 0.0f || delta <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / maxC;
    float hue;
    // The largest channel sets the base in sixths of the circle: red 0, green 2, blue 4. (0, 0.5,
    // 1) gives 4 - 0.5 = 3.5, a hue of about 0.583.
    if (c.r == maxC) {
        hue = (c.g - c.b) / delta;
    } else if (c.g == maxC) {
        hue = 2.0f + (c.b - c.r) / delta;
    } else {
        hue = 4.0f + (c.r - c.g) / delta;
    }
    hue /= 6.0f;
    // Happens when red is largest and blue exceeds green: (1, 0, 0.5) gives about -0.083, which
    // becomes 0.917.
    if (hue < 0.0f) {
        hue += 1.0f;
    }
    h = hue;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, std::uint8_t value) {
    // High half first: 175 splits into 10 and 15, written "AF".
    out.push_back(kHexDigits[value >> 4]);
    out.push_back(kHexDigits[value & 0x0F]);
}

}  // namespace

std::string ToHtmlStringRGB(const Color& color) {
    const Color32 c(color);
    std::string out;
    out.reserve(6);
    AppendHexByte(out, c.r);
    AppendHexByte(out, c.g);
    AppendHexByte(out, c.b);
    return out;
}

std::string ToHtmlStringRGBA(const Color& color) {
    const Color32 c(color);
    std::string out = ToHtmlStringRGB(color);
    AppendHexByte(out, c.a);
    return out;
}

bool TryParseHtmlString(std::string_view text, Color& color) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) {
        return false;
    }
    std::array<int, 8> digits{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::optional<int> value = AsciiText::HexDigitValue(text[i]);
        if (!value) {
            return false;
        }
        digits[i] = *value;
    }
    // Alpha stays 255 unless eight digits supply it.
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    if (text.size() == 3) {
        // Each digit doubles: "F80" is "FF8800".
        for (std::size_t i = 0; i < 3; ++i) {
            channels[i] = static_cast<std::uint8_t>(digits[i] * 17);
        }
    } else {
        for (std::size_t i = 0; i < text.size() / 2; ++i) {
            channels[i] = static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
        }
    }
    color = Color32(channels[0], channels[1], channels[2], channels[3]).ToColor();
    return true;
}

}  // namespace Engine

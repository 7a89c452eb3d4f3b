/*
 * Two colour types work together here: float channels for arithmetic and byte channels for compact
 * values and hex text. Float arithmetic does not clamp, so results may leave 0..1 until they are
 * turned into bytes, which clamps and rounds. Going from bytes to float and back returns the same
 * bytes, while the opposite round trip can lose detail. Interpolation in both types has a clamped
 * form built on an unclamped one.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Math/Mathf.h"
#include "engine/Math/Vector4.h"

namespace Engine {

// Linear RGBA colour with float channels, normally 0..1. Alpha defaults to 1 (opaque).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    explicit constexpr operator Vector4() const { return {r, g, b, a}; }

    // Only declared here, because Color is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    // Indices 0 to 3 map to r, g, b and a through a switch, as separate members are not an array
    // that a pointer may walk.
    float& operator[](int i) {
        switch (i) {
            case 0:
                return r;
            case 1:
                return g;
            case 2:
                return b;
            case 3:
                return a;
            default:
                throw std::out_of_range("Invalid Color index");
        }
    }
    // Shares the index check of the other overload. Nothing is written through the cast, and the
    // channel is returned by value.
    float operator[](int i) const { return const_cast<Color&>(*this)[i]; }

    // Alpha takes part like the other channels, so adding two opaque colours gives alpha 2.
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Component-wise.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too: white times 0.5 is half transparent as well as darker.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    // The whole sum is built before it is assigned, so adding a colour to itself works.
    constexpr Color& operator+=(const Color& o) { return *this = *this + o; }
    constexpr Color& operator-=(const Color& o) { return *this = *this - o; }
    constexpr Color& operator*=(const Color& o) { return *this = *this * o; }
    constexpr Color& operator*=(float s) { return *this = *this * s; }
    // Exact comparison.
    constexpr bool operator==(const Color& o) const {
        // A NaN channel makes a colour unequal even to itself.
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    // Perceived brightness (Rec. 601 weights).
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha is left out, so an opaque black gives 0.
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
        // A t outside 0..1 extrapolates: from 0.2 to 0.6 with t 1.5 gives 0.8.
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    static constexpr Color Lerp(const Color& x, const Color& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }

    // Hue wraps (0 and 1 are red); s and v are used as given. Alpha is 1.
    static Color HSVToRGB(float h, float s, float v);
    // Hue, saturation and value, each 0..1 for a colour in range; hue 0 for greys.
    static void RGBToHSV(const Color& c, float& h, float& s, float& v);
};

// Lets the factor stand on the left; the member operator covers only the right.
constexpr Color operator*(float s, const Color& c) {
    return c * s;
}

// Being inline, these constants can be defined in a header that many sources include, with one
// shared object for each.
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// Not (1, 1, 0): as hex text this is "FFEB04", so it does not equal a colour built from full red
// and green.
inline constexpr Color Color::yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
// gray and grey are separate constants with equal values, so a change to one must be made to both.
// As bytes, 0.5 becomes 128.
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
// Differs from black in alpha alone, so blending towards it also darkens the colour channels.
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// 8-bit RGBA colour. Converting from Color clamps each channel to 0..1 and rounds to the nearest
// of 0..255.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color32(const Color& c)
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    // 255 maps to exactly 1, but 128 gives about 0.502, so a 0.5 channel does not survive a trip
    // through bytes unchanged.
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    explicit constexpr operator Color() const { return ToColor(); }
    static Color32 FromColor(const Color& c) { return Color32(c); }

    constexpr bool operator==(const Color32& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color32& o) const { return !(*this == o); }

    static constexpr Color32 LerpUnclamped(const Color32& x, const Color32& y, float t) {
        return {Lerp8(x.r, y.r, t), Lerp8(x.g, y.g, t), Lerp8(x.b, y.b, t), Lerp8(x.a, y.a, t)};
    }
    static constexpr Color32 Lerp(const Color32& x, const Color32& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }

private:
    static std::uint8_t ToByte(float channel) {
        // NaN clamps to 0.
        const float clamped = channel > 0.0f ? (channel < 1.0f ? channel : 1.0f) : 0.0f;
        // Adding 0.5 before the floor rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives
        // 255.5, cut to 255.
        return static_cast<std::uint8_t>(std::floor(clamped * 255.0f + 0.5f));
    }
    static constexpr std::uint8_t Lerp8(std::uint8_t x, std::uint8_t y, float t) {
        // The bytes promote to int, so y - x may be negative: from 200 to 100 at t 0.25 gives 175.
        // The clamp matters for t outside 0..1, since converting an out-of-range float to a byte
        // is undefined.
        const float v = Mathf::Clamp(x + (y - x) * t, 0.0f, 255.0f);
        // The cast drops the fraction, unlike ToByte: halfway from 0 to 255 is 127.5 and gives
        // 127.
        return static_cast<std::uint8_t>(v);
    }
};

// Hex colour text. ToHtmlStringRGB gives upper-case "RRGGBB", ToHtmlStringRGBA "RRGGBBAA" (no
// '#'). TryParseHtmlString accepts exactly "#RGB", "#RRGGBB", "#RRGGBBAA" or the same without
// the '#', in either letter case; on anything else it returns false and leaves color unchanged.
std::string ToHtmlStringRGB(const Color& color);
std::string ToHtmlStringRGBA(const Color& color);
bool TryParseHtmlString(std::string_view text, Color& color);

// The same helpers grouped under a type name.
struct ColorUtility {
    static std::string ToHtmlStringRGB(const Color& color) {
        // The Engine:: prefix is needed: a bare name would find this member first and call itself
        // without end. The two helpers below rely on the same thing.
        return Engine::ToHtmlStringRGB(color);
    }
    static std::string ToHtmlStringRGBA(const Color& color) {
        return Engine::ToHtmlStringRGBA(color);
    }
    static bool TryParseHtmlString(std::string_view text, Color& color) {
        return Engine::TryParseHtmlString(text, color);
    }
};

}  // namespace Engine

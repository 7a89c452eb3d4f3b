/*
 * Checks how a gradient stores its keys and turns a time into a colour in Blend and Fixed modes.
 * ThreeColours builds the shared gradient, with colour and alpha keys at different times, and
 * ExpectRows evaluates it against a table of expected colours. Because the two key lists do not
 * line up, the tables show that colour and alpha are looked up independently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Curves/Gradient.h"

using Engine::Color;
using Engine::Gradient;
using Engine::GradientAlphaKey;
using Engine::GradientColorKey;
using Engine::GradientMode;

namespace {

Color Rgb(float r, float g, float b, float a = 1.0f) {
    return Color(r, g, b, a);
}

// Red at 0.25, green at 0.5, blue at 0.75 (with a colour alpha that must be ignored);
// alpha 0 at 0.2 and 1 at 0.6.
Gradient ThreeColours(GradientMode mode) {
    Gradient g;
    g.mode = mode;
    // Both lists are passed out of time order, so lookups work only if SetKeys sorts them. EXPECT
    // is used because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(g.SetKeys(
        {GradientColorKey(Rgb(0, 0, 1, 0.1f), 0.75f), GradientColorKey(Rgb(1, 0, 0, 0.1f), 0.25f),
         GradientColorKey(Rgb(0, 1, 0, 0.1f), 0.5f)},
        {GradientAlphaKey(1.0f, 0.6f), GradientAlphaKey(0.0f, 0.2f)}));
    return g;
}

struct Row {
    float time;
    float r, g, b, a;
};

// The tolerance allows for rounding in the blend, and the time is printed so that a failing row
// can be found.
void ExpectRows(const Gradient& gradient, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        Color c = gradient.Evaluate(row.time);
        EXPECT_NEAR(c.r, row.r, 1e-6f) << row.time;
        EXPECT_NEAR(c.g, row.g, 1e-6f) << row.time;
        EXPECT_NEAR(c.b, row.b, 1e-6f) << row.time;
        EXPECT_NEAR(c.a, row.a, 1e-6f) << row.time;
    }
}

}  // namespace

TEST(Gradient, NewGradientIsOpaqueWhite) {
    Gradient g;
    // Time 2.0 lies beyond the 0 to 1 range and still gives white.
    ExpectRows(g, {{0.0f, 1, 1, 1, 1}, {0.5f, 1, 1, 1, 1}, {2.0f, 1, 1, 1, 1}});
    EXPECT_EQ(g.colorKeys().size(), 2u);
    EXPECT_EQ(g.alphaKeys().size(), 2u);
}

TEST(Gradient, BlendInterpolatesColourAndAlphaSeparately) {
    Gradient g = ThreeColours(GradientMode::Blend);
    EXPECT_EQ(g.colorKeys()[0].time, 0.25f);  // sorted
    // Alpha runs from 0 at 0.2 to 1 at 0.6, so at 0.375 it is 0.175 / 0.4 = 0.4375, while the
    // colour is halfway from red to green. At 0.6 the colour is (0.6 - 0.5) / 0.25 = 0.4 of the
    // way from green to blue. Times outside the keys, such as -1 and 5, hold the nearest end key.
    ExpectRows(g, {
                      {-1.0f, 1, 0, 0, 0},
                      {0.0f, 1, 0, 0, 0},
                      {0.25f, 1, 0, 0, 0.125f},
                      {0.375f, 0.5f, 0.5f, 0, 0.4375f},
                      {0.5f, 0, 1, 0, 0.75f},
                      {0.6f, 0, 0.6f, 0.4f, 1},
                      {0.75f, 0, 0, 1, 1},
                      {1.0f, 0, 0, 1, 1},
                      {5.0f, 0, 0, 1, 1},
                  });
}

TEST(Gradient, FixedTakesFirstKeyAtOrAfterTime) {
    Gradient g = ThreeColours(GradientMode::Fixed);
    // A key still applies at its own time: 0.25 is red and 0.26 is already green. Alpha follows
    // its own keys, so 0.2 gives 0 and 0.25 gives 1, taken from the key at 0.6. Past the last key,
    // that key's value stays.
    ExpectRows(g, {
                      {0.0f, 1, 0, 0, 0},
                      {0.2f, 1, 0, 0, 0},
                      {0.25f, 1, 0, 0, 1},
                      {0.26f, 0, 1, 0, 1},
                      {0.5f, 0, 1, 0, 1},
                      {0.51f, 0, 0, 1, 1},
                      {0.75f, 0, 0, 1, 1},
                      {1.0f, 0, 0, 1, 1},
                  });
}

TEST(Gradient, SetKeysRefusesEmptyOversizedAndNonFiniteLists) {
    Gradient g = ThreeColours(GradientMode::Blend);
    std::vector<GradientColorKey> nine(9, GradientColorKey(Rgb(0, 0, 0), 0.0f));
    std::vector<GradientAlphaKey> one = {GradientAlphaKey(1.0f, 0.0f)};
    std::vector<GradientColorKey> red = {GradientColorKey(Rgb(1, 0, 0), 0.0f)};
    EXPECT_FALSE(g.SetKeys(nine, one));
    EXPECT_FALSE(g.SetKeys({}, one));
    EXPECT_FALSE(g.SetKeys(red, {}));
    EXPECT_FALSE(g.SetKeys(red, std::vector<GradientAlphaKey>(9, GradientAlphaKey(1.0f, 0.0f))));
    EXPECT_FALSE(g.SetKeys({GradientColorKey(Rgb(1, 0, 0), std::nanf(""))}, one));
    // A refused call must leave the earlier keys in place, including when only one of the two
    // lists was bad.
    EXPECT_EQ(g.colorKeys().size(), 3u);  // unchanged
    EXPECT_EQ(g.alphaKeys().size(), 2u);

    // Eight is the largest count accepted. These keys share time 0, so equal times are allowed
    // here.
    std::vector<GradientColorKey> eight(8, GradientColorKey(Rgb(0, 0, 0), 0.0f));
    EXPECT_TRUE(g.SetKeys(eight, one));
}

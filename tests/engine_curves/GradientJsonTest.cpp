/*
 * Checks the JSON form of colour gradients: a round trip through text, the defaults for absent
 * fields, and the error messages for refused input. WithKeys assembles a document from two array
 * texts and ReadError reduces a refusal to its message, so the rejection table can pair small JSON
 * fragments with expected strings. Round trips are compared both on the stored keys and on
 * evaluated colours.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Curves/CurveJsonError.h"
#include "engine/Curves/GradientJson.h"

using Engine::Color;
using Engine::CurveJsonError;
using Engine::Gradient;
using Engine::GradientAlphaKey;
using Engine::GradientColorKey;
using Engine::GradientJson;
using Engine::GradientMode;
using Json = nlohmann::ordered_json;

namespace {

// Gives the reader's message, or "" for accepted input, which matches no row in the table below.
// Exceptions of other types pass through and fail the test.
std::string ReadError(const Json& json) {
    try {
        (void)GradientJson::GradientFromJson(json);
    } catch (const CurveJsonError& error) {
        return error.what();
    }
    return "";
}

// The arguments are pasted in as raw JSON, so they must be complete values; malformed text throws
// from Json::parse before the gradient reader runs. No mode is written, which leaves it to the
// default unless the caller adds one.
Json WithKeys(const std::string& colorKeys, const std::string& alphaKeys) {
    return Json::parse(R"({"colorKeys":)" + colorKeys + R"(,"alphaKeys":)" + alphaKeys + "}");
}

}  // namespace

TEST(GradientJson, RoundTripKeepsModeKeysAndColourAlpha) {
    Gradient g;
    g.mode = GradientMode::Fixed;
    // The colour key carries its own alpha of 0.3, separate from the alpha keys, and the file
    // format has to keep it.
    Color orange(1.0f, 0.5f, 0.1f, 0.3f);
    Color teal(0.0f, 0.6f, 0.6f);
    // ASSERT stops here if the keys are refused, since the comparisons below would then look at
    // other keys. They are listed in time order, so the indices used later match this list.
    ASSERT_TRUE(g.SetKeys({GradientColorKey(orange, 0.1f), GradientColorKey(teal, 0.9f)},
                          {GradientAlphaKey(0.25f, 0.0f), GradientAlphaKey(1.0f, 0.7f),
                           GradientAlphaKey(0.5f, 1.0f)}));
    Json json = GradientJson::ToJson(g);
    // The prefix ends at the name "b" because the next value is 0.1f, whose printed digits are not
    // pinned here; 1.0 and 0.5 are exact.
    const std::string prefix = R"({"mode":1,"colorKeys":[{"color":{"r":1.0,"g":0.5,"b")";
    EXPECT_TRUE(json.dump().starts_with(prefix)) << json.dump();
    Gradient back = GradientJson::GradientFromJson(Json::parse(json.dump()));
    EXPECT_EQ(back.mode, GradientMode::Fixed);
    ASSERT_EQ(back.colorKeys().size(), 2u);
    ASSERT_EQ(back.alphaKeys().size(), 3u);
    EXPECT_EQ(back.colorKeys()[0].color.g, 0.5f);
    EXPECT_EQ(back.colorKeys()[0].color.a, 0.3f);
    EXPECT_EQ(back.colorKeys()[1].time, 0.9f);
    EXPECT_EQ(back.alphaKeys()[2].alpha, 0.5f);
    // The times cover a point before the first colour key at 0.1, two between keys, and 0.95,
    // which is past the last colour key but before the last alpha key. Equality is exact because
    // the keys must come back bit for bit.
    for (float t : {0.0f, 0.3f, 0.7f, 0.95f}) {
        Color a = g.Evaluate(t);
        Color b = back.Evaluate(t);
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.g, b.g);
        EXPECT_EQ(a.b, b.b);
        EXPECT_EQ(a.a, b.a);
    }
}

TEST(GradientJson, MissingModeAndColourAlphaTakeDefaults) {
    // With one alpha key of 0.5 at time 0, evaluating at 0.4 still gives 0.5. The colour's default
    // alpha of 1 plays no part in that result.
    Gradient g = GradientJson::GradientFromJson(
        WithKeys(R"([{"color":{"r":1,"g":0,"b":0},"time":0}])", R"([{"alpha":0.5,"time":0}])"));
    EXPECT_EQ(g.mode, GradientMode::Blend);
    EXPECT_EQ(g.colorKeys()[0].color.a, 1.0f);
    EXPECT_EQ(g.Evaluate(0.4f).a, 0.5f);
}

TEST(GradientJson, RejectsBadInputWithThePathOfTheField) {
    const std::string red = R"({"color":{"r":1,"g":0,"b":0},"time":0})";
    const std::string opaque = R"({"alpha":1,"time":0})";
    std::string nineColours = "[";
    // Nine copies make a list one over the limit of 8, and the error is expected to name the
    // count.
    for (int i = 0; i < 9; ++i) {
        nineColours += (i ? "," : "") + red;
    }
    nineColours += "]";
    struct Case {
        Json json;
        const char* message;
    };
    Json badMode = WithKeys("[" + red + "]", "[" + opaque + "]");
    // The writer prints Fixed as 1, and 2 is a number that names no mode.
    badMode["mode"] = 2;
    // Paths go down through nested objects, as in colorKeys[0].color.g. The document with an empty
    // alphaKeys and no colorKeys has two faults, and the missing colour list is the one reported.
    // A null time counts as a wrong type rather than as absent, and the key after a good one is
    // reported with index 1.
    const std::vector<Case> cases = {
        {Json::parse("7"), "gradient: expected an object"},
        {Json::parse(R"({"alphaKeys":[]})"), "colorKeys: missing"},
        {WithKeys("{}", "[" + opaque + "]"), "colorKeys: expected an array"},
        {WithKeys(nineColours, "[" + opaque + "]"), "colorKeys: expected 1 to 8 keys, got 9"},
        {WithKeys("[" + red + "]", "[]"), "alphaKeys: expected 1 to 8 keys, got 0"},
        {badMode, "mode: unknown gradient mode 2"},
        {WithKeys(R"([{"color":{"r":1,"b":0},"time":0}])", "[" + opaque + "]"),
         "colorKeys[0].color.g: missing"},
        {WithKeys(R"([{"color":[1,0,0],"time":0}])", "[" + opaque + "]"),
         "colorKeys[0].color: expected an object"},
        {WithKeys("[" + red + R"(,{"color":{"r":1,"g":0,"b":0},"time":null}])", "[" + opaque + "]"),
         "colorKeys[1].time: expected a number"},
        {WithKeys("[" + red + "]", R"([{"alpha":"1","time":0}])"),
         "alphaKeys[0].alpha: expected a number"},
        {WithKeys("[" + red + "]", "[3]"), "alphaKeys[0]: expected an object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadError(c.json), c.message) << c.json.dump();
    }
}

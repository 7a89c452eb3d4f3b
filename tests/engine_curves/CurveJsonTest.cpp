/*
 * Checks the JSON form of animation curves in both directions: what the writer prints, what the
 * reader fills in, and the exact error text for input that is refused. Sample supplies one curve
 * with mixed tangents, weights and wrap modes for the round trip, while ReadError turns a thrown
 * CurveJsonError into a string so that bad input can be listed as table rows. The messages start
 * with the path of the offending field and are compared word for word, so rewording one in the
 * reader means changing it here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Curves/CurveJson.h"
#include "engine/Curves/CurveJsonError.h"

using Engine::AnimationCurve;
using Engine::CurveJson;
using Engine::CurveJsonError;
using Engine::Keyframe;
using Engine::WeightedMode;
using Engine::WrapMode;
using Json = nlohmann::ordered_json;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// The two infinite tangents have opposite signs and sit on opposite sides of their keys, and the
// two wrap modes differ, so swapped fields show up in a comparison. Values such as 0.1f and 1.0f /
// 3.0f have no exact binary form, which makes them a test of how many digits are written.
AnimationCurve Sample() {
    Keyframe weighted(0.5f, -2.0f, 1.25f, -inf, 0.1f, 0.9f);
    weighted.weightedMode = WeightedMode::Both;
    Keyframe in(1.0f, 3.0f, inf, 0.2f, 0.7f, 1.0f / 3.0f);
    in.weightedMode = WeightedMode::In;
    AnimationCurve curve{Keyframe(0.0f, 0.1f, 0.0f, 0.3f), weighted, in};
    curve.preWrapMode = WrapMode::PingPong;
    curve.postWrapMode = WrapMode::Loop;
    return curve;
}

// The message of the error CurveFromJson throws, or "" when it throws nothing.
std::string ReadError(const Json& json) {
    // Only CurveJsonError is caught. Another exception type escapes to the test runner and fails
    // the test there.
    try {
        (void)CurveJson::CurveFromJson(json);
    } catch (const CurveJsonError& error) {
        return error.what();
    }
    // No row expects an empty message, so input that is wrongly accepted fails its comparison.
    return "";
}

}  // namespace

TEST(CurveJson, RoundTripKeepsEveryFieldAndInfiniteTangents) {
    AnimationCurve curve = Sample();
    std::string text = CurveJson::ToJson(curve).dump();
    // JSON has no number for infinity, so the tangents travel as strings. Looking at the text
    // itself pins that spelling, which a round trip alone would not.
    EXPECT_NE(text.find("\"outTangent\":\"-Infinity\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"inTangent\":\"Infinity\""), std::string::npos) << text;
    // Going through text rather than handing over the Json object brings number formatting and
    // parsing into the round trip.
    AnimationCurve back = CurveJson::CurveFromJson(Json::parse(text));
    EXPECT_EQ(back, curve);
}

TEST(CurveJson, WritesFieldsInTheirFixedOrder) {
    AnimationCurve curve{Keyframe(0.0f, 1.0f, 2.0f, 3.0f, 0.5f, 0.25f)};
    // ordered_json keeps members in insertion order, so this string pins the order in which the
    // writer adds them. It also pins enums as plain integers and whole floats with a trailing
    // ".0". The inputs are exact in binary, which keeps their text short.
    EXPECT_EQ(CurveJson::ToJson(curve).dump(),
              R"({"keys":[{"time":0.0,"value":1.0,"inTangent":2.0,"outTangent":3.0,)"
              R"("inWeight":0.5,"outWeight":0.25,"weightedMode":0}],)"
              R"("preWrapMode":8,"postWrapMode":8})");
}

TEST(CurveJson, MissingOptionalFieldsTakeDefaults) {
    // The keys arrive with time 1 before time 0, yet index 0 below is the key at time 0: the curve
    // holds them sorted by time. Integer literals are accepted for float fields.
    AnimationCurve curve = CurveJson::CurveFromJson(
        Json::parse(R"({"keys":[{"time":1,"value":2},{"time":0,"value":5}]})"));
    ASSERT_EQ(curve.length(), 2);
    // Comparing with the two-argument constructor shows that absent tangents, weights and weighted
    // mode read back as that constructor sets them.
    EXPECT_EQ(curve[0], Keyframe(0.0f, 5.0f));
    EXPECT_EQ(curve[1].inWeight, Keyframe::defaultWeight);
    EXPECT_EQ(curve[1].weightedMode, WeightedMode::None);
    EXPECT_EQ(curve.preWrapMode, WrapMode::ClampForever);
    EXPECT_EQ(curve.postWrapMode, WrapMode::ClampForever);
}

TEST(CurveJson, RejectsBadInputWithThePathOfTheField) {
    std::string manyKeys = "{\"keys\":[";
    // The <= is deliberate: it produces maxKeys + 1 keys, one over the limit. The times 0, 1, 2
    // and so on are distinct, so the repeated-time check cannot be what refuses the list.
    for (int i = 0; i <= CurveJson::maxKeys; ++i) {
        manyKeys +=
            (i ? "," : "") + std::string("{\"time\":") + std::to_string(i) + ",\"value\":0}";
    }
    manyKeys += "]}";
    struct Case {
        Json json;
        const char* message;
    };
    // JSON text cannot spell NaN, so it is planted in an already parsed document.
    Json nanValue = Json::parse(R"({"keys":[{"time":0,"value":0}]})");
    nanValue["keys"][0]["value"] = std::nan("");
    Json nanTangent = Json::parse(R"({"keys":[{"time":0,"value":0}]})");
    nanTangent["keys"][0]["inTangent"] = std::nan("");
    // Some rows sit on fine distinctions. 1e39 is a valid double but lies above the largest float,
    // about 3.4e38. "Infinity" is accepted for tangents only, with exact case, and is refused for
    // time and inWeight. An explicit null is a wrong type, not a missing field. 1.5 is refused as
    // a mode instead of being cut to 1, and of two keys with equal times the later one, keys[1],
    // is blamed.
    const std::vector<Case> cases = {
        {Json::parse("[]"), "curve: expected an object"},
        {Json::parse("{}"), "keys: missing"},
        {Json::parse(R"({"keys":{}})"), "keys: expected an array"},
        {Json::parse(R"({"keys":[1]})"), "keys[0]: expected an object"},
        {Json::parse(R"({"keys":[{"value":1}]})"), "keys[0].time: missing"},
        {Json::parse(R"({"keys":[{"time":"0","value":1}]})"), "keys[0].time: expected a number"},
        {Json::parse(R"({"keys":[{"time":0,"value":true}]})"), "keys[0].value: expected a number"},
        {Json::parse(R"({"keys":[{"time":"Infinity","value":1}]})"),
         "keys[0].time: expected a number"},
        {Json::parse(R"({"keys":[{"time":0,"value":1e39}]})"),
         "keys[0].value: number out of range"},
        {nanValue, "keys[0].value: number out of range"},
        {nanTangent, "keys[0].inTangent: number out of range"},
        {Json::parse(R"({"keys":[{"time":0,"value":0,"inTangent":"NaN"}]})"),
         "keys[0].inTangent: expected a number, \"Infinity\" or \"-Infinity\""},
        {Json::parse(R"({"keys":[{"time":0,"value":0,"outTangent":"infinity"}]})"),
         "keys[0].outTangent: expected a number, \"Infinity\" or \"-Infinity\""},
        {Json::parse(R"({"keys":[{"time":0,"value":0,"outTangent":null}]})"),
         "keys[0].outTangent: expected a number, \"Infinity\" or \"-Infinity\""},
        {Json::parse(R"({"keys":[{"time":0,"value":0,"inWeight":"Infinity"}]})"),
         "keys[0].inWeight: expected a number"},
        {Json::parse(R"({"keys":[{"time":0,"value":0,"weightedMode":4}]})"),
         "keys[0].weightedMode: unknown weighted mode 4"},
        {Json::parse(R"({"keys":[{"time":0,"value":0,"weightedMode":1.5}]})"),
         "keys[0].weightedMode: expected an integer"},
        {Json::parse(R"({"keys":[{"time":0,"value":0},{"time":0,"value":1}]})"),
         "keys[1].time: repeats the time of an earlier key"},
        {Json::parse(R"({"keys":[],"preWrapMode":3})"), "preWrapMode: unknown wrap mode 3"},
        {Json::parse(R"({"keys":[],"postWrapMode":"Loop"})"), "postWrapMode: expected an integer"},
        {Json::parse(R"({"keys":[],"postWrapMode":99999999999})"),
         "postWrapMode: integer out of range"},
        {Json::parse(manyKeys), "keys: more than 4096 keys"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadError(c.json), c.message) << c.json.dump();
    }
}

TEST(CurveJson, WriterRefusesValuesJsonCannotHold) {
    // NaN can reach a curve through its constructor, so the writer has to check values itself;
    // there is no JSON number to write for it.
    AnimationCurve curve{Keyframe(0.0f, std::nanf(""))};
    try {
        (void)CurveJson::ToJson(curve);
        // Without this line a writer that throws nothing would skip the catch block and pass.
        FAIL() << "no error";
    } catch (const CurveJsonError& error) {
        EXPECT_STREQ(error.what(), "keys[0].value: cannot write a value that is not finite");
    }
    // Infinite tangents have a string form, but a NaN tangent has none, so it must throw as well.
    AnimationCurve nanTangent{Keyframe(0.0f, 0.0f, std::nanf(""), 0.0f)};
    EXPECT_THROW((void)CurveJson::ToJson(nanTangent), CurveJsonError);
}

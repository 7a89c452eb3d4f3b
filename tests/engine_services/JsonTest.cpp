/*
 * Checks how Json turns records into text and back, using small record types that list their
 * fields in a static Describe. That one list drives both directions, so it sets the key order on
 * writing and the accepted keys on reading. Tests read either text through FromText or a ready
 * tree through FromJson, and use LogCapture to see which values were skipped and under which path.
 * Later tests cover the parser itself: its nesting limit, its error texts and its agreement with
 * the tree that nlohmann's parser builds.
 */
#include "engine/Services/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Log.h"

namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::Json;
using Engine::JsonFields;
using Engine::JsonFloatStyle;
using Engine::JsonNode;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PropValue;

// The numbers are what gets stored, so changing one would change the meaning of saved text.
enum class Role { Captain = 0, Domestique = 1, Free = 2 };

// Base part of Rider. A member missing from Describe, like created, is neither written nor read.
struct Item {
    bool readOnly = false;
    Engine::JsonProps props;
    bool created = true;  // never stored

    static void Describe(JsonFields<Item>& f) {
        f.Add("readOnly", &Item::readOnly);
        f.Add("props", &Item::props);
    }
};

// The defaults differ from zero and from empty text where possible, so a test can tell a field
// left at its default from one that was cleared.
struct Placing {
    int position = -1;
    float time = 0.0f;
    std::string race = "none";

    static void Describe(JsonFields<Placing>& f) {
        f.Add("position", &Placing::position);
        f.Add("time", &Placing::time);
        f.Add("race", &Placing::race);
    }
};

// Holds one field of nearly each supported kind: text, integers of two sizes, both floating types,
// an enumeration, lists, a map, an optional, a nested record and a date.
struct Rider : Item {
    std::string name = "Unnamed";
    int age = 20;
    std::int64_t money = 0;
    double weight = 70.0;
    float height = 1.8f;
    Role role = Role::Free;
    std::vector<int> numbers;
    std::vector<Placing> placings;
    std::map<std::string, int> points;
    std::optional<std::string> teamId;
    Placing best;
    DateTime born;

    static void Describe(JsonFields<Rider>& f) {
        // Called first so that the keys of the base record come before the rider's own.
        f.Base<Item>();
        f.Add("name", &Rider::name);
        f.Add("age", &Rider::age);
        f.Add("money", &Rider::money);
        f.Add("weight", &Rider::weight);
        f.Add("height", &Rider::height);
        f.Add("role", &Rider::role);
        f.Add("numbers", &Rider::numbers);
        f.Add("placings", &Rider::placings);
        f.Add("points", &Rider::points);
        f.Add("teamId", &Rider::teamId);
        f.Add("best", &Rider::best);
        f.Add("born", &Rider::born);
    }
};

// The values are picked to show formatting: money and weight are both five but differ in type,
// 0.1f has no exact binary form, and the points are given with "b" before "a".
Rider Sample() {
    Rider rider;
    rider.readOnly = true;
    rider.name = "Ana";
    rider.age = 27;
    rider.money = 5;
    rider.weight = 5.0;
    rider.height = 1.75f;
    rider.role = Role::Domestique;
    rider.numbers = {3, 1, 2};
    rider.placings = {{1, 12.5f, "Spring"}, {4, 0.1f, "Autumn"}};
    rider.points = {{"b", 2}, {"a", 1}};
    rider.teamId = "team-7";
    rider.best = {1, 12.5f, "Spring"};
    rider.born = DateTime(1997, 4, 3, 0, 0, 0, DateTimeKind::Utc);
    return rider;
}

TEST(JsonTest, WritesDeclaredFieldsInOrderWithBaseFieldsFirst) {
    const std::string text = Json::ToText(Sample());
    // Whole numbers stand without a point and floating ones with it, as in 5 and 5.0. The float
    // 0.1f is written as 0.1, not with the digits it has as a double, and map keys come out
    // sorted. The enumeration is its number, and Z marks UTC.
    EXPECT_EQ(text,
              "{\"readOnly\":true,\"props\":{},\"name\":\"Ana\",\"age\":27,\"money\":5,"
              "\"weight\":5.0,\"height\":1.75,\"role\":1,\"numbers\":[3,1,2],"
              "\"placings\":[{\"position\":1,\"time\":12.5,\"race\":\"Spring\"},"
              "{\"position\":4,\"time\":0.1,\"race\":\"Autumn\"}],"
              "\"points\":{\"a\":1,\"b\":2},\"teamId\":\"team-7\","
              "\"best\":{\"position\":1,\"time\":12.5,\"race\":\"Spring\"},"
              "\"born\":\"1997-04-03T00:00:00Z\"}");
    EXPECT_EQ(text.find("created"), std::string::npos);
}

TEST(JsonTest, RoundTripKeepsEveryStoredValue) {
    const Rider source = Sample();
    Rider copy;
    ASSERT_TRUE(Json::FromText(Json::ToText(source), copy, "Rider"));
    // Rider has no equality operator, so whole records are compared through their text and a few
    // fields directly.
    EXPECT_EQ(Json::ToText(copy), Json::ToText(source));
    EXPECT_EQ(copy.role, Role::Domestique);
    EXPECT_EQ(copy.placings.size(), 2u);
    EXPECT_EQ(copy.placings[1].time, 0.1f);
    EXPECT_EQ(copy.best.race, "Spring");
    EXPECT_EQ(copy.born, source.born);
    EXPECT_EQ(copy.born.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(copy.teamId, "team-7");
}

TEST(JsonTest, EnumerationsAreWrittenAndReadAsIntegers) {
    Rider rider;
    rider.role = Role::Free;
    EXPECT_EQ(Json::ToJson(rider)["role"], 2);
    Rider back;
    ASSERT_TRUE(Json::FromJson(JsonNode::parse(R"({"role":0})"), back));
    EXPECT_EQ(back.role, Role::Captain);
    LogCapture log;
    // The name of an enumerator is not accepted in place of its number; the field is skipped with
    // one warning and keeps its value.
    EXPECT_FALSE(Json::FromJson(JsonNode::parse(R"({"role":"Captain"})"), back));
    EXPECT_EQ(back.role, Role::Captain);
    EXPECT_EQ(log.Count(LogLevel::Warning, "role"), 1);
}

TEST(JsonTest, WholeNumbersAndFractionsStayApart) {
    Rider rider;
    rider.props["whole"] = std::int64_t{5};
    rider.props["half"] = 0.5;
    rider.props["fiveDouble"] = 5.0;
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // would turn the final 3 into a 2.
    rider.props["big"] = std::int64_t{9007199254740993};
    rider.props["text"] = std::string("x");
    rider.props["flag"] = true;
    const std::string text = Json::ToText(rider);
    // The closing brace belongs to the search text: it proves that nothing such as ".0" follows
    // the 5.
    EXPECT_NE(text.find("\"whole\":5}"), std::string::npos);
    EXPECT_NE(text.find("\"fiveDouble\":5.0"), std::string::npos);
    EXPECT_NE(text.find("\"big\":9007199254740993"), std::string::npos);

    Rider back;
    ASSERT_TRUE(Json::FromText(text, back));
    EXPECT_EQ(back.props.at("whole"), PropValue(std::int64_t{5}));
    EXPECT_EQ(back.props.at("half"), PropValue(0.5));
    EXPECT_EQ(back.props.at("fiveDouble"), PropValue(5.0));
    EXPECT_EQ(back.props.at("big"), PropValue(std::int64_t{9007199254740993}));
    EXPECT_EQ(back.props.at("text"), PropValue(std::string("x")));
    EXPECT_EQ(back.props.at("flag"), PropValue(true));

    // A whole number written as a fraction still fits a whole-number field, a fraction not.
    ASSERT_TRUE(Json::FromText(R"({"money":12.0,"weight":3})", back));
    EXPECT_EQ(back.money, 12);
    EXPECT_EQ(back.weight, 3.0);
    LogCapture log;
    // FromText returns true although money was skipped: its result tells whether the text could be
    // read as a record. FromJson, by contrast, returns false as soon as a value is skipped.
    EXPECT_TRUE(Json::FromText(R"({"money":1.5})", back));
    EXPECT_EQ(back.money, 12);
    EXPECT_EQ(log.Count(LogLevel::Warning, "money"), 1);
}

TEST(JsonTest, UnknownKeysAreIgnoredAndMissingKeysKeepConstructorValues) {
    Rider rider;
    LogCapture log;
    ASSERT_TRUE(
        Json::FromText(R"({"name":"Bo","unknown":[1,2],"created":false,"extra":{"a":1}})", rider));
    EXPECT_EQ(rider.name, "Bo");
    EXPECT_EQ(rider.age, 20);
    EXPECT_EQ(rider.weight, 70.0);
    EXPECT_EQ(rider.height, 1.8f);
    EXPECT_EQ(rider.role, Role::Free);
    EXPECT_TRUE(rider.created);
    // Unknown keys are passed over in silence, and created counts as unknown because Describe does
    // not list it.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    // A nested record missing keys starts from its own constructor's values.
    ASSERT_TRUE(Json::FromText(R"({"best":{"time":3.5},"placings":[{"position":2}]})", rider));
    EXPECT_EQ(rider.best.position, -1);
    EXPECT_EQ(rider.best.time, 3.5f);
    EXPECT_EQ(rider.best.race, "none");
    ASSERT_EQ(rider.placings.size(), 1u);
    EXPECT_EQ(rider.placings[0].race, "none");
}

TEST(JsonTest, WrongTypedValuesAreSkippedWithoutLosingTheRest) {
    Rider rider;
    LogCapture log;
    // The last two arguments to parse mean no callback and no exceptions. Nearly each key holds a
    // value of the wrong type, mixed with good ones that must still be read.
    const bool clean = Json::FromJson(JsonNode::parse(R"({
        "name": "Cy", "age": "old", "numbers": [1, "x", 3, 4.5, 5],
        "points": {"a": 1, "b": true}, "height": "tall", "weight": [1],
        "placings": [{"position": 1}, 7, {"position": "first", "race": "R"}],
        "born": "yesterday", "teamId": 12, "readOnly": 1, "props": {"ok": 1, "list": [1]}
    })",
                                                      nullptr, false),
                                      rider, "Rider");
    EXPECT_FALSE(clean);
    EXPECT_EQ(rider.name, "Cy");
    EXPECT_EQ(rider.age, 20);
    // The text "x" and the fraction 4.5 are dropped and the remaining elements close up.
    EXPECT_EQ(rider.numbers, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(rider.points, (std::map<std::string, int>{{"a", 1}}));
    EXPECT_EQ(rider.height, 1.8f);
    EXPECT_EQ(rider.weight, 70.0);
    // The 7 is no record and is dropped, while the third element is kept: its bad position falls
    // back to -1 and its race is read.
    ASSERT_EQ(rider.placings.size(), 2u);
    EXPECT_EQ(rider.placings[1].position, -1);
    EXPECT_EQ(rider.placings[1].race, "R");
    EXPECT_EQ(rider.born, DateTime());
    EXPECT_FALSE(rider.teamId.has_value());
    EXPECT_FALSE(rider.readOnly);
    // A property can hold a simple value but not a list, so just "ok" remains.
    EXPECT_EQ(rider.props.size(), 1u);
    EXPECT_TRUE(log.Contains("Rider.age"));
    // Logged paths use the index in the source: the element logged as placings[2] ended up at
    // index 1 of the vector.
    EXPECT_TRUE(log.Contains("Rider.numbers[1]"));
    EXPECT_TRUE(log.Contains("Rider.placings[2].position"));
    EXPECT_TRUE(log.Contains("Rider.props.list"));
}

TEST(JsonTest, NumbersOutOfTheFieldsRangeAreRejected) {
    Rider rider;
    LogCapture log;
    // Each value is a valid number but too large for its field: 3000000000 exceeds the int maximum
    // of 2147483647, 1e39 exceeds the float maximum of about 3.4e38, and the last is 2^64 - 1,
    // beyond a signed 64-bit integer.
    EXPECT_FALSE(Json::FromJson(JsonNode::parse(R"({"age":3000000000})"), rider));
    EXPECT_EQ(rider.age, 20);
    EXPECT_FALSE(Json::FromJson(JsonNode::parse(R"({"height":1e39})"), rider));
    EXPECT_EQ(rider.height, 1.8f);
    EXPECT_FALSE(Json::FromJson(JsonNode::parse(R"({"money":18446744073709551615})"), rider));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST(JsonTest, NullsReadAsAbsentValues) {
    Rider rider = Sample();
    // Null works by kind: it empties the optional, the list and the text, and leaves the nested
    // record as it was. None of this counts as a wrong type.
    ASSERT_TRUE(Json::FromText(R"({"teamId":null,"numbers":null,"name":null,"best":null})", rider));
    EXPECT_FALSE(rider.teamId.has_value());
    EXPECT_TRUE(rider.numbers.empty());
    EXPECT_EQ(rider.name, "");
    EXPECT_EQ(rider.best.race, "Spring");
    // An empty optional is written as null; its key is not left out.
    EXPECT_NE(Json::ToText(rider).find("\"teamId\":null"), std::string::npos);
}

TEST(JsonTest, NonFiniteNumbersSurviveAsText) {
    Rider rider;
    // JSON has no number for NaN or infinity, so they are written as fixed texts, which number
    // fields accept again on reading.
    rider.height = std::numeric_limits<float>::quiet_NaN();
    rider.weight = -std::numeric_limits<double>::infinity();
    const std::string text = Json::ToText(rider);
    EXPECT_NE(text.find("\"height\":\"NaN\""), std::string::npos);
    EXPECT_NE(text.find("\"weight\":\"-Infinity\""), std::string::npos);
    Rider back;
    ASSERT_TRUE(Json::FromText(text, back));
    // NaN is unequal to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(back.height));
    EXPECT_EQ(back.weight, -std::numeric_limits<double>::infinity());
}

TEST(JsonTest, MalformedTextOrWrongTopLevelLeavesTheRecordUntouched) {
    Rider rider = Sample();
    const std::string before = Json::ToText(rider);
    // Some texts hold a good name before the error, and that name must not reach the record, so
    // the whole text has to be parsed before any field is set. "[1,2]" and "\"text\"" are valid
    // JSON but not an object.
    for (const char* bad :
         {"", "{", "{\"name\":\"x\",}", "[1,2]", "\"text\"", "{\"name\":\"a\"} x"}) {
        LogCapture log;
        EXPECT_FALSE(Json::FromText(bad, rider, "Rider")) << bad;
        EXPECT_EQ(Json::ToText(rider), before) << bad;
    }
}

TEST(JsonTest, TopLevelListsOfRecords) {
    std::vector<Placing> placings;
    // Each element starts from the defaults of Placing, so the first gets race "none" and the
    // second position -1.
    ASSERT_TRUE(Json::FromText(R"([{"position":3},{"race":"B"}])", placings, "placings"));
    ASSERT_EQ(placings.size(), 2u);
    EXPECT_EQ(placings[0].position, 3);
    EXPECT_EQ(placings[1].race, "B");
    EXPECT_EQ(Json::ToText(placings),
              R"([{"position":3,"time":0.0,"race":"none"},{"position":-1,"time":0.0,"race":"B"}])");
}

TEST(JsonTest, FloatStylesDifferOnlyInWhereScientificNotationStarts) {
    JsonNode node = JsonNode::array();
    for (float value : {1.5e9f, 0.5f, -0.0f, 1e-5f, 2.0f}) {
        node.push_back(Json::ValueToJson(value));
    }
    // The styles differ for 1.5e9 alone: Single writes it with an exponent, Double in full. Both
    // write 1E-05, keep the sign of -0.0 and add ".0" to whole values.
    EXPECT_EQ(Json::Dump(node, JsonFloatStyle::Single), "[1.5E+09,0.5,-0.0,1E-05,2.0]");
    EXPECT_EQ(Json::Dump(node, JsonFloatStyle::Double), "[1500000000.0,0.5,-0.0,1E-05,2.0]");
}

TEST(JsonTest, TextIsEscapedAndInvalidUtf8Replaced) {
    Placing placing;
    placing.race = "Tour \"de\" \\ Été\n\x01";
    const std::string text = Json::ToText(placing);
    EXPECT_NE(text.find(R"("Tour \"de\" \\ Été\n\u0001")"), std::string::npos);
    // The byte 0xff cannot occur in UTF-8. It is replaced by U+FFFD, whose three bytes are EF BF
    // BD, and the text around it is kept.
    placing.race = "bad \xff byte";
    EXPECT_NE(Json::ToText(placing).find("bad \xEF\xBF\xBD byte"), std::string::npos);
}

struct Summary {
    int samples = 3;
    static void Describe(JsonFields<Summary>& f) {
        f.Add("samples", &Summary::samples);
        // A custom entry has just a writer that fills the node from the record, so there is
        // nothing to read the key back into.
        f.AddCustom("average", [](const Summary& s, JsonNode& node) { node = s.samples * 2; });
        // Declared a second time on purpose: the repeat must be logged as an error and the key
        // written once.
        f.Add("samples", &Summary::samples);
    }
};

TEST(JsonTest, WriteOnlyKeysAreWrittenButNotRead) {
    // The capture has to exist before the first use of Summary, because the repeated key is
    // reported during that ToText call.
    LogCapture log;
    Summary summary;
    EXPECT_EQ(Json::ToText(summary), R"({"samples":3,"average":6})");
    EXPECT_EQ(log.Count(LogLevel::Error, "declared twice"), 1);
    // The 100 for average is ignored without making the read fail, and samples is still read.
    ASSERT_TRUE(Json::FromText(R"({"samples":4,"average":100})", summary));
    EXPECT_EQ(summary.samples, 4);
}

}  // namespace

namespace {

struct Vector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    static void Describe(JsonFields<Vector>& f) {
        f.Add("x", &Vector::x);
        f.Add("y", &Vector::y);
        f.Add("z", &Vector::z);
    }
};

// Puts floats at three depths: directly, in a nested record and in a list of records. Keys are
// written with the capitals given in Describe.
struct Segment {
    Vector Position;
    float Distance = 0.0f;
    std::vector<Vector> Points;
    static void Describe(JsonFields<Segment>& f) {
        f.Add("Position", &Segment::Position);
        f.Add("Distance", &Segment::Distance);
        f.Add("Points", &Segment::Points);
    }
};

TEST(JsonTest, FloatRecordsGiveFixedBytesInSingleStyle) {
    Segment segment;
    segment.Position = {1024.0f, -1.25f, 0.00001f};
    segment.Distance = 1.5e9f;
    // The empty braces give a point with its default zeros; the second point ends in a negative
    // zero.
    segment.Points = {{}, {0.5f, 2.0f, -0.0f}};
    EXPECT_EQ(Json::ToText(segment, JsonFloatStyle::Single),
              "{\"Position\":{\"x\":1024.0,\"y\":-1.25,\"z\":1E-05},\"Distance\":1.5E+09,"
              "\"Points\":[{\"x\":0.0,\"y\":0.0,\"z\":0.0},{\"x\":0.5,\"y\":2.0,\"z\":-0.0}]}");
    Segment back;
    ASSERT_TRUE(Json::FromText(Json::ToText(segment, JsonFloatStyle::Single), back));
    EXPECT_EQ(back.Distance, 1.5e9f);
    EXPECT_EQ(back.Position.z, 0.00001f);
    // -0.0 equals 0.0 in a comparison, so just signbit can show that the sign survived the text.
    EXPECT_TRUE(std::signbit(back.Points[1].z));
}

}  // namespace

namespace {

// Puts inner between depth copies of open and depth copies of close: depth 2 with "[", "1" and "]"
// gives "[[1]]".
std::string Nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

TEST(JsonTest, NestingIsBoundedWhereTextIsParsed) {
    using Case = std::pair<std::string, bool>;
    // Pairs of a text and whether it is accepted. MaxDepth itself is allowed and one level more is
    // not, for lists and objects alike. In the last text the escaped quote does not end the
    // string, so the brace after it is still text and must not count.
    const std::vector<Case> cases = {
        {Nested(Json::MaxDepth, "[", "1", "]"), true},
        {Nested(Json::MaxDepth + 1, "[", "1", "]"), false},
        {Nested(Json::MaxDepth, "{\"a\":", "1", "}"), true},
        {Nested(Json::MaxDepth + 1, "{\"a\":", "1", "}"), false},
        {"{\"props\":{\"x\":" + Nested(100000, "[", "", "]") + "}}", false},
        // Brackets inside texts are not nesting.
        {"[\"" + std::string(1000, '[') + "\\\"{\"]", true},
    };
    for (const auto& [text, accepted] : cases) {
        auto parsed = Json::Parse(text);
        EXPECT_EQ(parsed.Ok(), accepted) << text.substr(0, 40);
        EXPECT_EQ(Json::ParseUnordered(text).Ok(), accepted) << text.substr(0, 40);
        if (!accepted) {
            EXPECT_THAT(parsed.Error(), ::testing::HasSubstr("nested deeper than 256 levels"));
        }
    }
    EXPECT_EQ(Json::Parse("\n[" + Nested(300, "[", "", "]") + "]").Error(),
              "not valid JSON at line 2, column 257 (byte 258): nested deeper than 256 levels");
}

TEST(JsonTest, ParseErrorsTellWhereAndWhatButNeverQuoteTheText) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"({"auth":"hidden-key)",
         "not valid JSON at line 1, column 20 (byte 20): syntax error while parsing value - "
         "invalid string: missing closing quote"},
        {"{\"auth\":\n\"hidden-key\"x}",
         "not valid JSON at line 2, column 13 (byte 22): syntax error while parsing object - "
         "invalid literal"},
        {R"({"auth":hidden-key})",
         "not valid JSON at line 1, column 9 (byte 9): syntax error while parsing value - "
         "invalid literal"},
        {R"({"n":12345e99999})", "not valid JSON: a number is out of range"},
    };
    for (const Case& c : cases) {
        auto parsed = Json::Parse(c.text);
        ASSERT_FALSE(parsed) << c.text;
        // Just the start is compared, so more detail may follow, but the checks below make sure
        // that no value from the document shows up in it.
        EXPECT_THAT(parsed.Error(), ::testing::StartsWith(c.error)) << c.text;
        EXPECT_THAT(parsed.Error(), ::testing::Not(::testing::HasSubstr("hidden")));
        EXPECT_THAT(parsed.Error(), ::testing::Not(::testing::HasSubstr("12345")));
    }
}

TEST(JsonTest, AWrongTypedDeepValueIsShownAsAShortExcerpt) {
    // Built in memory: a parsed document could not be this deep.
    JsonNode node = JsonNode::object();
    // Each new list is the sole element of the one before it, so following the returned reference
    // goes one level down per step and the earlier pointers' targets never move.
    JsonNode* inner = &(node["age"] = JsonNode::array());
    for (int i = 0; i < 60000; ++i) {
        inner = &inner->emplace_back(JsonNode::array());
    }
    Rider rider;
    LogCapture log;
    EXPECT_FALSE(Json::FromJson(node, rider));
    EXPECT_EQ(rider.age, 20);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "JSON record.age: expected a whole number in range, found array "
                        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[..."),
              1);

    LogCapture text;
    EXPECT_FALSE(Json::FromJson(JsonNode::parse(R"({"age":{"a":"b","c":[1,2]}})"), rider));
    // A short value is shown in full.
    EXPECT_TRUE(text.Contains(R"(found object {"a":"b","c":[1,2]}; value skipped)"));
    EXPECT_FALSE(Json::FromJson(JsonNode{{"age", std::string(100000, 'x')}}, rider));
    // The excerpt keeps 57 characters, here the opening quote and 56 of the x, and adds three dots
    // for the rest.
    EXPECT_TRUE(text.Contains("found string \"" + std::string(56, 'x') + "...; value skipped"));
}

}  // namespace

// Text parses to exactly the tree nlohmann's own builder makes: members in order, a repeated
// key in its first place with its last value, every kind of value, and the same failures.
TEST(JsonTest, ParsedTreesMatchTheLibrarysOwnBuilder) {
    // The second text repeats "k", the third has the largest unsigned and the smallest signed
    // 64-bit number, and the fourth an escaped surrogate pair. From the trailing text onwards the
    // entries are expected to fail.
    const char* documents[] = {
        R"({"b":1,"a":[1,2,{"x":null,"y":[[],{}]}],"c":{"d":{"e":"f"}},"g":true})",
        R"({"k":1,"other":{"deep":[1,2,3]},"k":{"replaced":[4,5]},"z":-0.5})",
        R"([{"id":"a","n":18446744073709551615},{"id":"b","n":-9223372036854775808},1e-7])",
        R"("just text \u00e9\ud83d\ude00")",
        "42",
        "null",
        R"({})",
        R"([])",
        R"({"":0,"  ":1})",
        R"({"a":1} trailing)",
        R"({"a":1,})",
        R"({"a":1e999})",
        R"([1,2)",
        "",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const auto ours = Json::Parse(text);
        // The library decides which texts are valid: if its parse throws, control goes to the
        // handler, where Json::Parse must have failed too.
        try {
            const JsonNode expected = JsonNode::parse(text);
            ASSERT_TRUE(ours) << ours.Error();
            EXPECT_EQ(ours.Value(), expected);
            EXPECT_EQ(ours.Value().dump(), expected.dump()) << "same key order";
        } catch (const nlohmann::json::exception&) {
            EXPECT_FALSE(ours);
        }
    }
    // A large object keeps every member in order.
    std::string big = "{";
    // Adds members such as "k0":[0,{"v":0}] with a comma before each but the first. The
    // std::string in the middle is needed because two character pointers cannot be added.
    for (int i = 0; i < 2000; ++i)
        big += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":[" +
               std::to_string(i) + ",{\"v\":" + std::to_string(i) + "}]";
    big += "}";
    const auto parsed = Json::Parse(big);
    ASSERT_TRUE(parsed);
    // Sorted keys would put k10 before k2, so equal dumps show that the order of the text was
    // kept.
    EXPECT_EQ(parsed.Value().dump(), JsonNode::parse(big).dump());
}

/*
 * Checks the JSON text and checksum that SplineMaker makes from a spline. The plain tests fill
 * SplineData by hand and compare its ToText with pinned strings or with the text Engine::Json
 * gives for the same data. The SplineRecord tests build GameSpline objects through Make and follow
 * the path from spline to record, to text, to an MD5 in hex, and from text back to a spline. The
 * checksum depends on the exact bytes, so texts are compared whole, not by value.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <regex>

#include "RoadFixture.h"
#include "engine/Services/Digest.h"
#include "engine/Services/Json.h"

using Engine::Vector3;

namespace {

struct SplineRecord : ::testing::Test, RoadFixture {
    // An empty list is allowed and gives a spline without points. The refresh comes after the last
    // point and before the return, because the tests take records straight from the result.
    Engine::Handle<GameSpline> Make(std::vector<Vector3> points, bool closed = false) {
        auto object = runtime.CreateObject("S");
        auto spline = object->AddComponent<GameSpline>();
        spline->GetSpline().SetInterpolation(Engine::SplineInterpolation::Bezier);
        spline->GetSpline().SetClosed(closed);
        for (const auto& p : points)
            spline->GetSpline().AddPoint(p);
        spline->RefreshSpline();
        return spline;
    }
};

}  // namespace

// The record's text of one float, as written in the Tension slot.
std::string RecordFloatText(float value) {
    SplineData data;
    data.Tension = value;
    std::string text = data.ToText();
    const std::string key = R"(,"Tension":)";
    // The value runs from the end of the key to the comma before Continuity, so the slice depends
    // on Continuity directly following Tension in the record.
    std::size_t begin = text.find(key) + key.size();
    return text.substr(begin, text.find(R"(,"Continuity")") - begin);
}

TEST(SplineRecordText, FloatsAreShortestSingleTextWithFixedNotation) {
    struct Case {
        float value;
        const char* text;
    };
    // The rows fix where the notation changes: 0.0001 is written out while 0.00001 becomes 1E-05,
    // and 999999940 is written out while 1e9 becomes 1E+09. Whole numbers keep a .0, and the
    // exponent has a sign and at least two digits. 1.0e-45f rounds to the smallest positive float.
    for (const Case& c : std::vector<Case>{{0.0f, "0.0"},
                                           {2.0f, "2.0"},
                                           {0.5f, "0.5"},
                                           {1024.0f, "1024.0"},
                                           {0.0001f, "0.0001"},
                                           {0.00001f, "1E-05"},
                                           {-1.25f, "-1.25"},
                                           {-0.0f, "-0.0"},
                                           {0.1f, "0.1"},
                                           {123456.79f, "123456.79"},
                                           {999999940.0f, "999999940.0"},
                                           {1e9f, "1E+09"},
                                           {1.5e9f, "1.5E+09"},
                                           {-3.4028235e38f, "-3.4028235E+38"},
                                           {1.0e-45f, "1E-45"},
                                           // Read back through a double this text would
                                           // give the neighbouring float.
                                           {std::bit_cast<float>(0x15AE43FDu), "7.038531E-26"}}) {
        EXPECT_EQ(RecordFloatText(c.value), c.text) << c.value;
    }
    // The JSON service agrees on the plain cases.
    EXPECT_EQ(
        Engine::Json::ToText(Vector3Serialize(0.5f, -0.0f, 1e-5f), Engine::JsonFloatStyle::Single),
        R"({"x":0.5,"y":-0.0,"z":1E-05})");
}

TEST(SplineRecordText, EveryFloatTextReadsBackAsTheSameBits) {
    // The fixed seed gives mt19937 the same sequence on every standard library, so a failing value
    // comes up again on the next run.
    std::mt19937 random(7);
    for (int i = 0; i < 50000; ++i) {
        float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Infinities and NaN, about one bit pattern in 256, have no number text to read back, so
        // slightly fewer than 50000 values are checked.
        if (!std::isfinite(value))
            continue;
        std::string text = RecordFloatText(value);
        float read = 0.0f;
        auto parsed = std::from_chars(text.data(), text.data() + text.size(), read);
        // from_chars stops at the first character it cannot use; the end pointer shows that the
        // whole text was one number.
        ASSERT_EQ(parsed.ptr, text.data() + text.size()) << text;
        // Bits are compared because 0.0 == -0.0 holds: a lost minus sign would pass a plain
        // comparison.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(value)) << text;
    }
}

namespace {

// A record with arbitrary bits in every float: the direct writer must give exactly the text
// of the JSON service's record writer.
SplineSegment RandomSegment(std::mt19937& random) {
    auto next = [&random] {
        for (;;) {
            auto bits = static_cast<std::uint32_t>(random());
            // Whole numbers, tiny and huge values, negative zero.
            switch (bits % 8) {
                case 0:
                    // The shift leaves 20 bits, so this gives whole numbers from -1000 to 1047575,
                    // each exact in a float. Bits of 8, for example, shift to 0 and give -1000.
                    return static_cast<float>(static_cast<int>(bits >> 12) - 1000);
                case 1:
                    return -0.0f;
                case 2:
                    return static_cast<float>(bits) * 1e-12f;
                default:
                    break;
            }
            float value = std::bit_cast<float>(bits);
            // The JSON service reads a float back through a double; for this one value pair
            // that lands on the neighbouring float.
            if (std::isfinite(value) && (bits & 0x7fffffffu) != 0x15AE43FDu)
                return value;
        }
    };
    auto vector = [&next] {
        // The language leaves the order of function arguments open, while these declarators run
        // left to right. Drawing first keeps the records the same on every compiler.
        float x = next(), y = next(), z = next();
        return Vector3Serialize(x, y, z);
    };
    SplineSegment s;
    s.Position = vector();
    s.LocalPosition = vector();
    s.Distance = next();
    s.TF = next();
    s.HandleIn = vector();
    s.HandleInPosition = vector();
    s.HandleOut = vector();
    s.HandleOutPosition = vector();
    s.PrevCpLocalPos = vector();
    s.NextCpLocalPos = vector();
    s.NextCpLocalPosFU = vector();
    s.NextCpHandleIn = vector();
    s.StartTension = next();
    s.StartContinuity = next();
    s.StartBias = next();
    s.EndTension = next();
    s.EndContinuity = next();
    s.EndBias = next();
    return s;
}

}  // namespace

TEST(SplineRecordText, DirectWriterMatchesTheJsonServiceByteForByte) {
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        SplineData data;
        // The different divisors mix the settings. Round 9 is Bezier and closed, with 9 % 7 = 2
        // points and 2 segments copied from them; round 3 is closed too, with 3 points and 3
        // segments of its own.
        data.Interpolation = round % 2 ? "Bezier" : "TCB";
        data.Closed = round % 3 == 0;
        data.BaseRoute = round % 5 == 0;
        data.Tension = static_cast<float>(round) / 7.0f;
        data.Length = static_cast<float>(random());
        int points = round % 7;
        for (int i = 0; i < points; ++i)
            data.ControlPoints.push_back(RandomSegment(random));
        // Segments: a prefix of the control points (as a spline writes them) or, every
        // fourth round, entries of their own.
        int segments = data.Closed ? points : std::max(points - 1, 0);
        // The max above keeps an open record without points, as in round 7, at 0 segments instead
        // of -1.
        for (int i = 0; i < segments; ++i) {
            data.Segments.push_back(round % 4 == 3
                                        ? RandomSegment(random)
                                        : data.ControlPoints[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(data.ToText(), Engine::Json::ToText(data, Engine::JsonFloatStyle::Single))
            << "round " << round;
    }
    SplineData odd;
    odd.Interpolation = "Quote\"d \n";
    // Non-finite values have no JSON number form: both write them as strings.
    odd.Length = std::numeric_limits<float>::quiet_NaN();
    odd.Tension = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(odd.ToText(), Engine::Json::ToText(odd, Engine::JsonFloatStyle::Single));
}

TEST_F(SplineRecord, SegmentsCountAndHandlesFollowTheRecordRules) {
    auto open = Make({{0, 0, 0}, {10, 0, 0}, {20, 5, 3}, {30, 0, 0}});
    SplineData data = SplineMaker::GetSplineData(*open);
    EXPECT_EQ(data.Interpolation, "Bezier");
    EXPECT_EQ(data.Segments.size(), 3u);
    EXPECT_EQ(data.ControlPoints.size(), 4u);
    auto closed = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    EXPECT_EQ(SplineMaker::GetSplineData(*closed).Segments.size(), 4u);

    std::string text = SplineMaker::SplineToJSON(open.Get());
    // Every HandleOut repeats the HandleIn before it, byte for byte.
    std::regex pair(
        R"re("HandleIn":(\{[^}]*\}),"HandleInPosition":\{[^}]*\},"HandleOut":(\{[^}]*\}))re");
    int pairs = 0;
    // These vector objects hold no inner braces, so [^}]* takes in exactly one of them. The
    // pattern begins with the quote before HandleIn, so NextCpHandleIn does not match. The
    // iterators refer to text and pair, which must both outlive the loop.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pair);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str(), (*it)[2].str());
        ++pairs;
    }
    // Without this count, a pattern that matched nothing would skip the loop and pass.
    EXPECT_EQ(pairs, 7);  // 3 segments + 4 control points
    // The last control point of an open spline has no next point.
    const SplineSegment& last = data.ControlPoints.back();
    EXPECT_EQ(Engine::Json::ToText(last.NextCpLocalPosFU, Engine::JsonFloatStyle::Single),
              R"({"x":0.0,"y":0.0,"z":0.0})");
    EXPECT_EQ(Engine::Json::ToText(last.NextCpHandleIn, Engine::JsonFloatStyle::Single),
              R"({"x":0.0,"y":0.0,"z":0.0})");
    // rfind with position 0 tries only the start, so this is a prefix test that also fixes the
    // order of the first keys.
    EXPECT_EQ(text.rfind(R"({"Interpolation":"Bezier","Closed":false,"Tension":0.0,)", 0), 0u)
        << text.substr(0, 80);
}

TEST_F(SplineRecord, ChecksumIsStableTagSensitiveAndPinned) {
    auto spline = Make({{0, 0, 0}, {10, 0, 0}, {20, 5, 3}});
    std::string first = SplineMaker::GetChecksum(spline.Get());
    EXPECT_EQ(first, SplineMaker::GetChecksum(spline.Get()));
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}")));
    // A change to the library that alters the record's bytes is caught here.
    EXPECT_EQ(first, "ac1338afc41f1bac149507256094409e");
    spline->gameObject->tag = "BaseRoute";
    EXPECT_NE(SplineMaker::GetChecksum(spline.Get()), first);
}

// The kept record follows every change the record is made of, as writing it anew would.
TEST_F(SplineRecord, KeptRecordFollowsEveryChangeOfTheSpline) {
    auto spline = Make({{0, 0, 0}, {10, 1, 0}, {25, 5, 3}, {40, 2, -4}});
    Engine::Spline& s = spline->GetSpline();
    // Builds the record and hashes its text here instead of asking GetChecksum, so that a stale
    // kept checksum does not agree with it.
    auto fresh = [&] {
        return Engine::Digest::Md5Hex(SplineMaker::GetSplineData(*spline).ToText());
    };
    // The changes add up and run in this order; RemovePoint(3) needs the fourth point to be still
    // there. The lambdas hold s and spline by reference and do nothing until the loop calls them.
    const std::vector<std::function<void()>> changes = {
        [&] {
            s.Point(2).position = {26, 5, 3};
            spline->RefreshSpline();
        },
        [&] { s.Point(1).endBias = 0.5f; },  // read live, without a refresh
        [&] { s.SetTension(0.2f); },
        [&] { s.SetClosed(true); },
        [&] { s.SetInterpolation(Engine::SplineInterpolation::CatmullRom); },
        [&] { spline->gameObject->tag = "BaseRoute"; },
        [&] {
            s.RemovePoint(3);
            spline->RefreshSpline();
        },
    };
    std::string last = SplineMaker::GetChecksum(spline.Get());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const std::string now = SplineMaker::GetChecksum(spline.Get());
        // A stale record shows up here as the checksum of the step before. The next check catches
        // one that changed, but not to what the spline now holds.
        EXPECT_NE(now, last) << i;
        EXPECT_EQ(now, fresh()) << i;
        EXPECT_EQ(SplineMaker::SplineToJSON(spline.Get()),
                  SplineMaker::GetSplineData(*spline).ToText())
            << i;
        last = now;
    }
}

// The checksum made on the pool is the one made on the main thread, and is kept.
TEST_F(SplineRecord, ChecksumOnThePoolIsTheSameAndKept) {
    std::vector<Vector3> points;
    for (int i = 0; i < 300; ++i)
        points.push_back({i * 3.0f, std::sin(i * 0.1f), 0.0f});
    auto spline = Make(points);
    // Computed without GetChecksum, so the test has asked for no checksum that could answer the
    // request below from an earlier result.
    const std::string expected =
        Engine::Digest::Md5Hex(SplineMaker::GetSplineData(*spline).ToText());
    Engine::Task<std::string> task = SplineMaker::GetChecksumAsync(spline.Get());
    ASSERT_TRUE(RunUntilDone([&] { return task.IsDone(); }));
    EXPECT_EQ(task.Result(), expected);
    EXPECT_EQ(SplineMaker::GetChecksum(spline.Get()), expected);
    // Kept: a second request is answered at once.
    EXPECT_TRUE(SplineMaker::GetChecksumAsync(spline.Get()).IsDone());
    // A null spline is refused by the call itself, not later through the task's result.
    EXPECT_THROW(SplineMaker::GetChecksumAsync(nullptr), std::invalid_argument);
}

TEST_F(SplineRecord, WriteReadWriteGivesTheSameText) {
    auto spline = Make({{0, 0, 0}, {10, 1, 0}, {25, 5, 3}, {40, 2, -4}});
    spline->GetSpline().Point(1).startTension = 0.25f;
    spline->RefreshSpline();
    std::string text = SplineMaker::SplineToJSON(spline.Get());
    Engine::Handle<GameSpline> read = SplineMaker::JSONToSpline(text);
    ASSERT_TRUE(read);
    // A spline read from text is marked static but carries no checksum, unlike one from
    // CollateIntoSpline.
    EXPECT_TRUE(read->StaticSpline);
    EXPECT_TRUE(read->checksum.empty());
    EXPECT_EQ(SplineMaker::SplineToJSON(read.Get()), text);
}

TEST_F(SplineRecord, EmptySplineAndErrors) {
    auto empty = Make({});
    std::string text = SplineMaker::SplineToJSON(empty.Get());
    EXPECT_NE(text.find(R"("Segments":[],"ControlPoints":[])"), std::string::npos) << text;
    EXPECT_EQ(SplineMaker::JSONToSpline(text)->ControlPointCount(), 0);
    // Caught by hand because the message is checked too; if nothing is thrown, ADD_FAILURE fails
    // the test. what() returns a char pointer, so STREQ is needed to compare characters instead of
    // addresses.
    try {
        SplineMaker::SplineToJSON(nullptr);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No spline selected for export.");
    }
    EXPECT_THROW(SplineMaker::JSONToSpline("not json"), std::runtime_error);
    EXPECT_THROW(SplineMaker::JSONToSpline(R"({"Interpolation":"Wobbly"})"), std::runtime_error);
    // A record with a value of the wrong type gives no spline at all.
    for (const char* bad :
         {R"([{"Interpolation":"Bezier"}])", R"({"Interpolation":"Bezier","ControlPoints":7})",
          R"({"Interpolation":"Bezier","ControlPoints":[{"Position":{"x":"one","y":0,"z":0}}]})",
          R"({"Interpolation":"Bezier","Closed":"yes","ControlPoints":[]})"}) {
        // Counted anew for each record, since earlier splines of this test may still exist. An
        // equal count afterwards shows that the failed read left no half-made object behind.
        std::size_t objects = runtime.FindObjectsOfType<GameSpline>().size();
        EXPECT_THROW(SplineMaker::JSONToSpline(bad), std::runtime_error) << bad;
        EXPECT_EQ(runtime.FindObjectsOfType<GameSpline>().size(), objects) << bad;
    }
    // Keys the record does not have are ignored.
    EXPECT_EQ(
        SplineMaker::JSONToSpline(
            R"({"Interpolation":"TCB","Extra":1,"ControlPoints":[{"Position":{"x":1,"y":2,"z":3}}]})")
            ->GetSpline()
            .ControlPointPosition(0),
        Vector3(1, 2, 3));
    // Names are read without regard to case.
    EXPECT_EQ(SplineMaker::JSONToSpline(R"({"Interpolation":"bezier","ControlPoints":[]})")
                  ->GetSpline()
                  .Interpolation(),
              Engine::SplineInterpolation::Bezier);
}

TEST_F(SplineRecord, CollatedSplineIsStaticBezierWithItsChecksum) {
    std::vector<Vector3> points{{0, 0, 0}, {10, 0, 0}, {20, 2, 5}};
    auto first = SplineMaker::CollateIntoSpline(points);
    EXPECT_EQ(first->GetSpline().Interpolation(), Engine::SplineInterpolation::Bezier);
    EXPECT_EQ(first->ControlPointCount(), 3);
    EXPECT_TRUE(first->StaticSpline);
    EXPECT_EQ(first->checksum.size(), 32u);
    // A second object from the same points gets the same checksum, so nothing particular to one
    // object enters it.
    EXPECT_EQ(SplineMaker::CollateIntoSpline(points)->checksum, first->checksum);
}

TEST_F(SplineRecord, DuplicatePointsGiveFiniteRecords) {
    // Points two and three coincide, so the piece between them has length 0, and dividing by that
    // length would give NaN. The rotation below is taken at 10 units, right where they lie.
    auto spline = SplineMaker::CollateIntoSpline({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    std::string text = SplineMaker::SplineToJSON(spline.Get());
    EXPECT_EQ(text.find("NaN"), std::string::npos);
    EXPECT_EQ(text.find("Infinity"), std::string::npos);
    Engine::Quaternion q = SplineMaker::RotationAtDistance(*spline, 10.0f);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
}

#include <gtest/gtest.h>

#include <regex>

#include "RoadFixture.h"
#include "engine/Services/Json.h"

using Engine::Vector3;

namespace {

struct SplineRecord : ::testing::Test, RoadFixture {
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

TEST(SplineRecordText, FloatsAreShortestSingleTextWithFixedNotation) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{0.0f, "0.0"},
                                           {2.0f, "2.0"},
                                           {0.5f, "0.5"},
                                           {1024.0f, "1024.0"},
                                           {0.0001f, "0.0001"},
                                           {0.00001f, "1E-05"},
                                           {-1.25f, "-1.25"},
                                           {-0.0f, "-0.0"},
                                           {0.1f, "0.1"},
                                           {1.5e9f, "1.5E+09"}}) {
        std::string text =
            Engine::Json::ToText(Vector3Serialize(c.value, 0, 0), Engine::JsonFloatStyle::Single);
        EXPECT_EQ(text, std::string(R"({"x":)") + c.text + R"(,"y":0.0,"z":0.0})") << c.value;
    }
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
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pair);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str(), (*it)[2].str());
        ++pairs;
    }
    EXPECT_EQ(pairs, 7);  // 3 segments + 4 control points
    // The last control point of an open spline has no next point.
    const SplineSegment& last = data.ControlPoints.back();
    EXPECT_EQ(Engine::Json::ToText(last.NextCpLocalPosFU, Engine::JsonFloatStyle::Single),
              R"({"x":0.0,"y":0.0,"z":0.0})");
    EXPECT_EQ(Engine::Json::ToText(last.NextCpHandleIn, Engine::JsonFloatStyle::Single),
              R"({"x":0.0,"y":0.0,"z":0.0})");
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

TEST_F(SplineRecord, WriteReadWriteGivesTheSameText) {
    auto spline = Make({{0, 0, 0}, {10, 1, 0}, {25, 5, 3}, {40, 2, -4}});
    spline->GetSpline().Point(1).startTension = 0.25f;
    spline->RefreshSpline();
    std::string text = SplineMaker::SplineToJSON(spline.Get());
    Engine::Handle<GameSpline> read = SplineMaker::JSONToSpline(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->StaticSpline);
    EXPECT_TRUE(read->checksum.empty());
    EXPECT_EQ(SplineMaker::SplineToJSON(read.Get()), text);
}

TEST_F(SplineRecord, EmptySplineAndErrors) {
    auto empty = Make({});
    std::string text = SplineMaker::SplineToJSON(empty.Get());
    EXPECT_NE(text.find(R"("Segments":[],"ControlPoints":[])"), std::string::npos) << text;
    EXPECT_EQ(SplineMaker::JSONToSpline(text)->ControlPointCount(), 0);
    try {
        SplineMaker::SplineToJSON(nullptr);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No spline selected for export.");
    }
    EXPECT_THROW(SplineMaker::JSONToSpline("not json"), std::runtime_error);
    EXPECT_THROW(SplineMaker::JSONToSpline(R"({"Interpolation":"Wobbly"})"), std::runtime_error);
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
    EXPECT_EQ(SplineMaker::CollateIntoSpline(points)->checksum, first->checksum);
}

TEST_F(SplineRecord, DuplicatePointsGiveFiniteRecords) {
    auto spline = SplineMaker::CollateIntoSpline({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    std::string text = SplineMaker::SplineToJSON(spline.Get());
    EXPECT_EQ(text.find("NaN"), std::string::npos);
    EXPECT_EQ(text.find("Infinity"), std::string::npos);
    Engine::Quaternion q = SplineMaker::RotationAtDistance(*spline, 10.0f);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
}

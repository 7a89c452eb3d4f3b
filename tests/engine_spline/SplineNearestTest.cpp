// The nearest point on a spline against a brute-force search of the curve, on random sharply
// curved splines (open and closed, every interpolation), and the hinted search against the
// plain one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/Spline/Spline.h"

using namespace Engine;

namespace {

// The curve's nearest squared distance to q, by dense sampling of the parameter and a
// golden-section search around the best sample.
double OracleSq(const Spline& spline, const Vector3& q) {
    constexpr int StepsPerSegment = 120;
    const int steps = spline.SegmentCount() * StepsPerSegment;
    auto sq = [&](double parameter) {
        const Vector3 d = spline.PositionAtParameter(parameter) - q;
        return static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
               static_cast<double>(d.z) * d.z;
    };
    int best = 0;
    double bestSq = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= steps; ++i) {
        const double v = sq(static_cast<double>(i) / StepsPerSegment);
        if (v < bestSq) {
            bestSq = v;
            best = i;
        }
    }
    double lo = std::max(0.0, (best - 1.0) / StepsPerSegment);
    double hi = std::min<double>(spline.SegmentCount(), (best + 1.0) / StepsPerSegment);
    for (int i = 0; i < 60; ++i) {
        const double a = lo + (hi - lo) * 0.382;
        const double b = lo + (hi - lo) * 0.618;
        if (sq(a) <= sq(b))
            hi = b;
        else
            lo = a;
    }
    return std::min(bestSq, sq((lo + hi) / 2));
}

void BuildRandom(Spline& spline, std::mt19937& random, SplineInterpolation mode, bool closed) {
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    std::uniform_int_distribution<int> count(4, 14);
    spline.ClearPoints();
    spline.SetInterpolation(mode);
    spline.SetClosed(closed);
    const int n = count(random);
    for (int i = 0; i < n; ++i)
        spline.AddPoint({coordinate(random), coordinate(random) * 0.3f, coordinate(random)});
    spline.Refresh();
}

}  // namespace

TEST(SplineNearest, MatchesABruteForceSearchOnRandomCurvySplines) {
    std::mt19937 random(20261226);
    std::uniform_real_distribution<float> coordinate(-26.0f, 26.0f);
    const SplineInterpolation modes[] = {SplineInterpolation::Linear,
                                         SplineInterpolation::CatmullRom, SplineInterpolation::TCB,
                                         SplineInterpolation::Bezier, SplineInterpolation::BSpline};
    int queries = 0;
    for (bool closed : {false, true}) {
        for (SplineInterpolation mode : modes) {
            for (int round = 0; round < 8; ++round) {
                Spline spline;
                BuildRandom(spline, random, mode, closed);
                for (int k = 0; k < 30; ++k, ++queries) {
                    const Vector3 q{coordinate(random), coordinate(random) * 0.3f,
                                    coordinate(random)};
                    const Spline::Nearest n = spline.FindNearest(q);
                    const double oracle = std::sqrt(OracleSq(spline, q));
                    // Never worse than the curve's true nearest point (and never better: the
                    // answer is a point of the curve).
                    ASSERT_NEAR(n.separation, oracle, 2e-4)
                        << "closed " << closed << " mode " << static_cast<int>(mode) << " round "
                        << round << " query " << k;
                    // The reported pose is the curve's at the reported TF.
                    const Vector3 atTF = spline.PositionAtTF(n.tf);
                    EXPECT_LT((atTF - n.position).Magnitude(), 2e-3f);
                    EXPECT_NEAR((n.position - q).Magnitude(), n.separation, 1e-4f);
                }
            }
        }
    }
    EXPECT_EQ(queries, 2 * 5 * 8 * 30);
}

// A point just before the join of a closed loop is nearest to the loop's end, not its start.
TEST(SplineNearest, WrapsAcrossTheJoinOfAClosedSpline) {
    Spline loop;
    loop.SetInterpolation(SplineInterpolation::CatmullRom);
    loop.SetClosed(true);
    for (int i = 0; i < 8; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 8;
        loop.AddPoint(
            {static_cast<float>(50 * std::cos(a)), 0.0f, static_cast<float>(50 * std::sin(a))});
    }
    loop.Refresh();
    for (double parameter : {7.99, 7.95, 7.9, 0.01, 0.05}) {
        const Vector3 onCurve = loop.PositionAtParameter(parameter);
        const Vector3 outward = onCurve * 1.1f;
        const Spline::Nearest n = loop.FindNearest(outward);
        EXPECT_NEAR(n.separation, std::sqrt(OracleSq(loop, outward)), 2e-4) << parameter;
        // On the same side of the join as the point it came from.
        EXPECT_NEAR(n.tf, parameter / 8.0, 0.01) << parameter;
    }
}

// Starting from a TF near the answer (or far from it) changes nothing in the answer.
TEST(SplineNearest, HintedSearchGivesThePlainAnswerBitForBit) {
    Spline road;
    road.SetInterpolation(SplineInterpolation::Bezier);
    for (int i = 0; i < 3000; ++i) {
        const float a = i * 0.01f;
        // Doubles back on itself: the hint's own stretch is often not the nearest one.
        road.AddPoint({std::sin(a) * 300.0f + i * 0.5f, 0.0f, std::cos(a * 1.3f) * 120.0f});
    }
    road.Refresh();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < 400; ++k) {
        const float tf = unit(random);
        const Vector3 q = road.PositionAtTF(tf) + Vector3{unit(random) * 8 - 4, 1.0f, 0.0f};
        const Spline::Nearest plain = road.FindNearest(q);
        for (float hint : {tf, unit(random), 0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
            const Spline::Nearest hinted = road.FindNearest(q, hint);
            ASSERT_EQ(hinted.tf, plain.tf) << k << " hint " << hint;
            ASSERT_EQ(hinted.distance, plain.distance);
            ASSERT_EQ(hinted.separation, plain.separation);
            ASSERT_EQ(hinted.position, plain.position);
        }
    }
}

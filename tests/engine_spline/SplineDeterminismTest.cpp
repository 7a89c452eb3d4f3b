/*
 * Pins spline results down to the exact bits, across builds of the same spline and across threads.
 * The first test builds a fixed spline in each of five modes, feeds a set of query results into a
 * running hash and compares it with a stored value. The second computes nearest points and poses
 * on the main thread, repeats the work on two threads at once and expects equal floats. In both,
 * the spline is refreshed before the queries and left unchanged while they run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/Spline/Spline.h"

using namespace Engine;

namespace {

// FNV-1a over the exact bytes of floats.
struct BitHash {
    std::uint64_t value = 1469598103934665603ull;
    // The bytes are copied out and hashed, so values that compare equal but differ in bits, such
    // as 0.0 and -0.0, give different hashes. Each byte changes the state left by the one before,
    // so the order of calls is part of the result.
    void Add(float f) {
        unsigned char bytes[sizeof(float)];
        std::memcpy(bytes, &f, sizeof(float));
        for (unsigned char b : bytes) {
            value ^= b;
            value *= 1099511628211ull;
        }
    }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

// Sets both spline-wide shape values and per-point ones, so the hash covers their combination.
// Everything is set before the one refresh at the end, since the queries read what that refresh
// computed.
void BuildFixed(Spline& spline, SplineInterpolation mode) {
    spline.SetInterpolation(mode);
    spline.SetTension(0.25f);
    spline.SetContinuity(-0.1f);
    spline.SetBias(0.3f);
    // These coordinates are exact in binary floating point, so the inputs themselves carry no
    // rounding.
    const Vector3 points[] = {{0.0f, 0.0f, 0.0f},
                              {12.5f, 1.25f, 3.0f},
                              {20.0f, -0.5f, 17.75f},
                              {35.125f, 2.0f, 19.0f},
                              {41.0f, 0.0f, 36.5f}};
    for (const Vector3& p : points)
        spline.AddPoint(p);
    spline.Point(2).startBias = -0.4f;
    spline.Point(3).endTension = 0.6f;
    spline.Refresh();
}

// The sequence of queries defines the hash: adding, dropping or reordering one changes the stored
// values for all modes, even if the geometry is the same.
std::uint64_t HashOf(const Spline& spline) {
    BitHash h;
    h.Add(spline.Length());
    for (int i = 0; i < spline.RefreshedPointCount(); ++i) {
        h.Add(spline.ControlPointDistance(i));
        h.Add(spline.ControlPointTF(i));
        h.Add(spline.HandleIn(i));
        h.Add(spline.HandleOut(i));
    }
    // Eighths are exact as floats, so the nine TF arguments from 0 to 1 bring in no rounding of
    // their own.
    for (int k = 0; k <= 8; ++k) {
        h.Add(spline.PositionAtTF(k / 8.0f));
        h.Add(spline.PositionAtDistance(spline.Length() * k / 8.0f));
        h.Add(spline.TFToDistance(k / 8.0f));
    }
    h.Add(spline.NearestTF({18.0f, 5.0f, 9.0f}));
    h.Add(spline.NearestDistance({30.0f, -2.0f, 25.0f}));
    return h.value;
}

}  // namespace

// Regression guard: these bits are what every client must compute for this spline. A change
// in its geometry changes the identity of every stored spline; the two nearest-point entries
// guard only that every run answers the same (no record holds them).
TEST(SplineDeterminism, GoldenHashOfASmallFixedSpline) {
    struct Case {
        SplineInterpolation mode;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {SplineInterpolation::Linear, 0x34bcf0f9bed2d58dull},
        {SplineInterpolation::CatmullRom, 0x82109e4edadd9824ull},
        {SplineInterpolation::TCB, 0xa280664f1f69d205ull},
        {SplineInterpolation::Bezier, 0x92b68f596c41b06cull},
        {SplineInterpolation::BSpline, 0xdd821e8b6d7a7752ull},
    };
    // Two separately built splines must agree before either is held against the stored value. That
    // tells results that vary within a run from results that are stable but different.
    for (const Case& c : cases) {
        Spline a;
        BuildFixed(a, c.mode);
        Spline b;
        BuildFixed(b, c.mode);
        b.Refresh();  // refreshing again changes nothing
        EXPECT_EQ(HashOf(a), HashOf(b));
        // On failure the message gives the mode as a number, then the computed hash in
        // hexadecimal, the form used in the table above.
        EXPECT_EQ(HashOf(a), c.hash) << static_cast<int>(c.mode) << std::hex << " 0x" << HashOf(a);
    }
}

// Queries from two threads at once on a spline nobody changes give the same bits as on the
// main thread (the sanitizer build checks the memory side).
TEST(SplineDeterminism, ConstQueriesFromTwoThreadsAgree) {
    Spline spline;
    spline.SetInterpolation(SplineInterpolation::Bezier);
    for (int i = 0; i < 2000; ++i) {
        const float a = i * 0.01f;
        spline.AddPoint({i * 2.0f, std::sin(a) * 5.0f, std::cos(a * 0.7f) * 30.0f});
    }
    spline.Refresh();
    // The queries run from x = 0 to about 3977, inside the spline's range of 0 to 3998. The
    // remainder steps z through whole numbers from -30 to 30 in scattered order, so neighbouring
    // queries fall on different sides of the curve.
    std::vector<Vector3> queries;
    for (int i = 0; i < 300; ++i)
        queries.push_back({i * 13.3f, 4.0f, static_cast<float>((i * 37) % 61) - 30.0f});

    // Clears its outputs on each pass, so only the last pass is kept: 300 nearest results and 600
    // poses, two per query. The repeats give the two threads more time to overlap. The spline and
    // the queries are shared and only read, while each call writes to its own vectors.
    auto run = [&](std::vector<Spline::Nearest>& out, std::vector<Vector3>& poses) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            out.clear();
            poses.clear();
            for (const Vector3& q : queries) {
                out.push_back(spline.FindNearest(q));
                poses.push_back(spline.PositionAtDistance(out.back().distance));
                poses.push_back(spline.TangentAtTF(out.back().tf));
            }
        }
    };
    std::vector<Spline::Nearest> expected, first, second;
    std::vector<Vector3> expectedPoses, firstPoses, secondPoses;
    // The reference is finished before a thread starts, so it comes from undisturbed queries.
    run(expected, expectedPoses);
    std::thread t1([&] { run(first, firstPoses); });
    std::thread t2([&] { run(second, secondPoses); });
    // Both joins must come before the results are read. Otherwise the comparison would race with
    // the writers, and destroying a thread that is still joinable ends the program.
    t1.join();
    t2.join();
    ASSERT_EQ(first.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (const auto* result : {&first, &second}) {
            EXPECT_EQ((*result)[i].tf, expected[i].tf);
            EXPECT_EQ((*result)[i].distance, expected[i].distance);
            EXPECT_EQ((*result)[i].position, expected[i].position);
        }
    }
    EXPECT_EQ(firstPoses, expectedPoses);
    EXPECT_EQ(secondPoses, expectedPoses);
}

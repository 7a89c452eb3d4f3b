/*
 * Checks that a capture collects the lines logged during its lifetime, countable by level and by
 * formatted text.
 */
#include <gtest/gtest.h>

#include "engine/Core/Log.h"

using Engine::Log;
using Engine::LogCapture;
using Engine::LogLevel;

TEST(Log, CaptureSeesLinesByLevel) {
    LogCapture capture;
    Log::Info("hello {}", 1);
    Log::Warning("careful");
    Log::Error("broken {}", "thing");
    EXPECT_EQ(capture.Count(LogLevel::Info, "hello 1"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "broken thing"), 1);
    EXPECT_FALSE(capture.Contains("absent"));
}

TEST(Log, NestedCapturesEachSeeTheirOwnLifetime) {
    LogCapture outer;
    Log::Info("first");
    {
        LogCapture inner;
        Log::Info("second");
        EXPECT_EQ(inner.Lines().size(), 1u);
    }
    // The outer capture holds 2 lines, "first" and "second": the inner one saw "second" without
    // taking it away.
    EXPECT_EQ(outer.Lines().size(), 2u);
}

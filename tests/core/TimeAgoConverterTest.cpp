/*
 * Checks the wording of a date relative to a given moment. Convert takes the largest unit that
 * fits at least once into the difference, drops the remainder, and says "Just now" below one
 * second. GetTimeAgoString turns a signed count into text, with negative counts lying in the
 * future.
 */
#include <gtest/gtest.h>

#include "Scripts/Core/TimeAgoConverter.h"

using Engine::DateTime;
using Engine::TimeSpan;
using Kelm::TimeAgoConverter;

TEST(TimeAgoConverter, WordsADateRelativeToNow) {
    const DateTime now(2026, 12, 26, 16, 0, 0);
    struct Case {
        TimeSpan ago;  // now minus the date
        const char* text;
    };
    // A month counts as 30 days and a year as 365: 364 days is 12 months, 729 days is still 1 year
    // and 730 days is 2.
    const Case cases[] = {
        {TimeSpan::FromDays(1) + TimeSpan::FromHours(2), "1 day ago"},
        {-TimeSpan::FromDays(45), "In 1 month"},
        {TimeSpan::FromDays(400), "1 year ago"},
        {TimeSpan::FromDays(729), "1 year ago"},
        {TimeSpan::FromDays(730), "2 years ago"},
        {-TimeSpan::FromDays(800), "In 2 years"},
        {TimeSpan::FromDays(29), "29 days ago"},
        {TimeSpan::FromDays(30), "1 month ago"},
        {TimeSpan::FromDays(364), "12 months ago"},
        {-TimeSpan::FromDays(1), "In 1 day"},
        {TimeSpan::FromHours(23) + TimeSpan::FromMinutes(59), "23 hours ago"},
        {-TimeSpan::FromHours(2), "In 2 hours"},
        {TimeSpan::FromMinutes(1), "1 minute ago"},
        {-TimeSpan::FromMinutes(5) - TimeSpan::FromSeconds(30), "In 5 minutes"},
        {TimeSpan::FromSeconds(42), "42 seconds ago"},
        {-TimeSpan::FromSeconds(1), "In 1 second"},
        {TimeSpan::FromMilliseconds(500), "Just now"},
        {-TimeSpan::FromMilliseconds(999), "Just now"},
        {TimeSpan(), "Just now"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeAgoConverter::Convert(now - c.ago, now), c.text) << c.text;
    }
}

TEST(TimeAgoConverter, PluralUnlessTheNumberShownIsOne) {
    EXPECT_EQ(TimeAgoConverter::GetTimeAgoString(1, "day"), "1 day ago");
    EXPECT_EQ(TimeAgoConverter::GetTimeAgoString(-1, "day"), "In 1 day");
    EXPECT_EQ(TimeAgoConverter::GetTimeAgoString(0, "second"), "0 seconds ago");
    EXPECT_EQ(TimeAgoConverter::GetTimeAgoString(3, "hour"), "3 hours ago");
    // The magnitude of the smallest int does not fit into an int, so the sign must be dropped in a
    // wider type.
    EXPECT_EQ(TimeAgoConverter::GetTimeAgoString(-2147483647 - 1, "year"), "In 2147483648 years");
}

TEST(TimeAgoConverter, WithoutANowUsesTheLocalClock) {
    // Convert reads the clock slightly later, so the difference is just over 3 days and is cut to
    // 3.
    EXPECT_EQ(TimeAgoConverter::Convert(DateTime::Now() - TimeSpan::FromDays(3)), "3 days ago");
}

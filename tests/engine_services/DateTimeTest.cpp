/*
 * Exercises date and time values counted in ticks of 100 nanoseconds, each carrying a kind: UTC,
 * local or unspecified. The tests go from ISO text in both directions through zone conversion,
 * calendar arithmetic, Unix seconds and format patterns to time spans. Local results depend on the
 * TZ environment variable, which is state shared by the whole process. The fixture therefore fixes
 * the zone before each test and restores it afterwards, and one test switches zones itself.
 */
#include "engine/Services/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::DayOfWeek;
using Engine::TimeSpan;

namespace {

// Central European time, written as a POSIX rule so no zone database is needed:
// +01:00 in winter, +02:00 from the last Sunday of March to the last Sunday of October.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied into a string because the pointer from getenv may stop being valid
        // once setenv changes the variable.
        if (const char* tz = std::getenv("TZ")) {
            previous = tz;
        }
        // POSIX offsets count westwards, so "CET-1" means one hour ahead of UTC.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // Makes the C library read the changed TZ value; the same call is needed after each later
        // change.
        tzset();
    }
    void TearDown() override {
        if (previous) {
            setenv("TZ", previous->c_str(), 1);
        } else {
            // An unset TZ differs from an empty one, so a variable that was absent is removed
            // again.
            unsetenv("TZ");
        }
        tzset();
    }
    // Empty when TZ was not set before the test.
    std::optional<std::string> previous;
};

// One second is 10,000,000 ticks, so a fraction of 1,200,000 is 0.12 s. The date lies in summer
// time, which gives local values the offset +02:00.
DateTime At(int fractionTicks, DateTimeKind kind) {
    return DateTime(2024, 5, 1, 10, 20, 30, kind).AddTicks(fractionTicks);
}

TEST_F(DateTimeTest, IsoTextDropsTrailingFractionZerosAndAddsTheZone) {
    struct Case {
        int fraction;
        DateTimeKind kind;
        const char* expected;
    };
    const Case cases[] = {
        {0, DateTimeKind::Utc, "2024-05-01T10:20:30Z"},
        {1000000, DateTimeKind::Utc, "2024-05-01T10:20:30.1Z"},
        {1200000, DateTimeKind::Utc, "2024-05-01T10:20:30.12Z"},
        {1230000, DateTimeKind::Utc, "2024-05-01T10:20:30.123Z"},
        {1234000, DateTimeKind::Utc, "2024-05-01T10:20:30.1234Z"},
        {1234500, DateTimeKind::Utc, "2024-05-01T10:20:30.12345Z"},
        {1234560, DateTimeKind::Utc, "2024-05-01T10:20:30.123456Z"},
        {1234567, DateTimeKind::Utc, "2024-05-01T10:20:30.1234567Z"},
        {1, DateTimeKind::Utc, "2024-05-01T10:20:30.0000001Z"},
        {5000000, DateTimeKind::Unspecified, "2024-05-01T10:20:30.5"},
        {0, DateTimeKind::Local, "2024-05-01T10:20:30+02:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(At(c.fraction, c.kind).ToIsoString(), c.expected);
    }
    EXPECT_EQ(DateTime(2024, 1, 15, 8, 0, 0, DateTimeKind::Local).ToIsoString(),
              "2024-01-15T08:00:00+01:00");
    // The largest value is one tick short of the year 10000 and has no zone suffix, its kind being
    // unspecified.
    EXPECT_EQ(DateTime::MaxValue().ToIsoString(), "9999-12-31T23:59:59.9999999");
    // The "O" pattern keeps seven fraction digits even when they are zero, unlike ToIsoString.
    EXPECT_EQ(At(0, DateTimeKind::Utc).ToString("O"), "2024-05-01T10:20:30.0000000Z");
    EXPECT_EQ(At(1234567, DateTimeKind::Local).ToString("O"), "2024-05-01T10:20:30.1234567+02:00");
}

TEST_F(DateTimeTest, IsoTextParsesBackToTheSameTicksAndKind) {
    struct Case {
        const char* text;
        std::int64_t fraction;
        DateTimeKind kind;
    };
    const Case cases[] = {
        {"2024-05-01T10:20:30", 0, DateTimeKind::Unspecified},
        {"2024-05-01T10:20:30Z", 0, DateTimeKind::Utc},
        {"2024-05-01T10:20:30.1Z", 1000000, DateTimeKind::Utc},
        {"2024-05-01T10:20:30.12Z", 1200000, DateTimeKind::Utc},
        {"2024-05-01T10:20:30.123", 1230000, DateTimeKind::Unspecified},
        {"2024-05-01T10:20:30.1234Z", 1234000, DateTimeKind::Utc},
        {"2024-05-01T10:20:30.12345Z", 1234500, DateTimeKind::Utc},
        {"2024-05-01T10:20:30.123456Z", 1234560, DateTimeKind::Utc},
        {"2024-05-01T10:20:30.1234567Z", 1234567, DateTimeKind::Utc},
        {"2024-05-01T10:20:30.0000000Z", 0, DateTimeKind::Utc},
        {"2024-05-01T10:20:30+02:00", 0, DateTimeKind::Local},
    };
    for (const auto& c : cases) {
        const auto parsed = DateTime::ParseIso(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        // Ticks count the clock reading, not the instant. Text with +02:00 matches the local
        // offset for that date, so its reading stays 10:20:30.
        EXPECT_EQ(parsed->Ticks(), At(0, c.kind).Ticks() + c.fraction) << c.text;
        EXPECT_EQ(parsed->Kind(), c.kind) << c.text;
    }
    // An offset other than the local one is converted to local time.
    const auto western = DateTime::ParseIso("2024-05-01T10:20:30-03:00");
    ASSERT_TRUE(western.has_value());
    EXPECT_EQ(western->Kind(), DateTimeKind::Local);
    EXPECT_EQ(western->ToString("HH:mm:ss"), "15:20:30");
    EXPECT_EQ(western->ToUniversalTime().ToIsoString(), "2024-05-01T13:20:30Z");
}

TEST_F(DateTimeTest, IsoParsingRejectsAnythingElse) {
    // The entries cover wrong shape, fields out of range and offsets out of range. The year 9999
    // entry is well formed, but applying its -01:00 offset would push the UTC time past the
    // largest date.
    const char* rejects[] = {
        "",
        "2024-05-01",
        "2024-05-01T10:20",
        "2024-05-01 10:20:30",
        " 2024-05-01T10:20:30",
        "2024-05-01T10:20:30 ",
        "24-05-01T10:20:30",
        "2024-5-01T10:20:30",
        "2024-13-01T10:20:30",
        "2024-00-01T10:20:30",
        "2024-02-30T10:20:30",
        "2023-02-29T10:20:30",
        "0000-01-01T00:00:00",
        "2024-05-01T24:00:00",
        "2024-05-01T10:60:30",
        "2024-05-01T10:20:60",
        "2024-05-01T10:20:30.",
        "2024-05-01T10:20:30.12345678Z",
        "2024-05-01T10:20:30,5Z",
        "2024-05-01T10:20:30z",
        "2024-05-01T10:20:30ZZ",
        "2024-05-01T10:20:30+0200",
        "2024-05-01T10:20:30+02",
        "2024-05-01T10:20:30+15:00",
        "2024-05-01T10:20:30+02:60",
        "2024-05-01T10:20:30+02:00x",
        "9999-12-31T23:59:59-01:00",
        "2024-05-01T1a:20:30",
    };
    for (const char* text : rejects) {
        EXPECT_FALSE(DateTime::ParseIso(text).has_value()) << text;
    }
}

TEST_F(DateTimeTest, LocalAndUniversalConversionsFollowTheZoneRules) {
    const DateTime summerUtc(2024, 7, 1, 12, 0, 0, DateTimeKind::Utc);
    const DateTime summerLocal = summerUtc.ToLocalTime();
    EXPECT_EQ(summerLocal.Kind(), DateTimeKind::Local);
    EXPECT_EQ(summerLocal.Hour(), 14);
    // Going to local time and back must restore the exact ticks: 12:00 becomes 14:00 and then
    // 12:00 again.
    EXPECT_EQ(summerLocal.ToUniversalTime().Ticks(), summerUtc.Ticks());
    EXPECT_EQ(DateTime(2024, 1, 1, 12, 0, 0, DateTimeKind::Utc).ToLocalTime().Hour(), 13);
    EXPECT_EQ(DateTime::LocalUtcOffset(summerUtc), TimeSpan::FromHours(2));
    EXPECT_EQ(DateTime::LocalUtcOffset(DateTime(2024, 1, 1, 12, 0, 0, DateTimeKind::Local)),
              TimeSpan::FromHours(1));
    // Unspecified readings count as UTC for ToLocalTime and as local for ToUniversalTime.
    EXPECT_EQ(DateTime(2024, 7, 1, 12, 0, 0).ToLocalTime().Hour(), 14);
    // Read as local summer time, 12:00 is 10:00 UTC.
    EXPECT_EQ(DateTime(2024, 7, 1, 12, 0, 0).ToUniversalTime().Hour(), 10);
    // Comparisons ignore the kind.
    EXPECT_EQ(DateTime(summerUtc.Ticks(), DateTimeKind::Local), summerUtc);
    // Both name the same instant, but the comparison sees the readings 12:00 and 14:00, so the UTC
    // one is smaller.
    EXPECT_LT(summerUtc, summerLocal);
    const DateTime now = DateTime::Now();
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::Today(), now.Date());
}

TEST_F(DateTimeTest, LocalDatesSurviveWriteAndReadInZonesWithSecondsInTheirOffset) {
    // Local mean time as old zones had it: Paris +00:09:21, Monrovia -00:44:30.
    for (const char* zone : {"PMT-0:09:21", "MMT0:44:30"}) {
        // TearDown still restores the original zone, since SetUp saved it before this change.
        setenv("TZ", zone, 1);
        tzset();
        const auto read = DateTime::ParseIso("1900-01-01T12:00:00+00:00");
        ASSERT_TRUE(read) << zone;
        DateTime local = *read;
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        // Each round feeds the parsed result back in, so an error of a few seconds per write would
        // show up or add up.
        for (int round = 0; round < 3; ++round) {
            const auto again = DateTime::ParseIso(local.ToIsoString());
            ASSERT_TRUE(again) << zone;
            EXPECT_EQ(again->Ticks(), local.Ticks()) << zone << " round " << round;
            EXPECT_EQ(again->Kind(), DateTimeKind::Local);
            local = *again;
        }
        const DateTime utc(1900, 1, 1, 12, 0, 0, DateTimeKind::Utc);
        EXPECT_EQ(utc.ToLocalTime().ToUniversalTime().Ticks(), utc.Ticks()) << zone;
        // The offset must come out the same whether it is looked up from the UTC reading or from
        // the local one.
        EXPECT_EQ(DateTime::LocalUtcOffset(utc), DateTime::LocalUtcOffset(utc.ToLocalTime()));
    }
    // The loop leaves its second zone in force. The written offset has no seconds, so 00:44:30
    // becomes 00:44 and the clock reading is 12:00 minus 44 minutes, 11:16:00. Text and offset
    // then still add up to the original instant.
    EXPECT_EQ(DateTime::ParseIso("1900-01-01T12:00:00Z")->ToLocalTime().ToIsoString(),
              "1900-01-01T11:16:00-00:44");
}

TEST_F(DateTimeTest, ComponentsAndCalendarArithmetic) {
    const DateTime leapDay(2024, 2, 29, 10, 30, 15, 250, DateTimeKind::Utc);
    EXPECT_EQ(leapDay.Year(), 2024);
    EXPECT_EQ(leapDay.Month(), 2);
    EXPECT_EQ(leapDay.Day(), 29);
    EXPECT_EQ(leapDay.Hour(), 10);
    EXPECT_EQ(leapDay.Minute(), 30);
    EXPECT_EQ(leapDay.Second(), 15);
    EXPECT_EQ(leapDay.Millisecond(), 250);
    EXPECT_EQ(leapDay.DayOfWeek(), DayOfWeek::Thursday);
    // 31 days of January plus 29 of February.
    EXPECT_EQ(leapDay.DayOfYear(), 60);
    EXPECT_EQ(DateTime(2023, 12, 31).DayOfYear(), 365);
    // A default-constructed value is the earliest date, which is why stepping back one second from
    // it throws further down.
    EXPECT_EQ(DateTime().DayOfWeek(), DayOfWeek::Monday);

    // A day missing from the target month is cut to that month's last day; 29 February plus one
    // year gives 28 February, with the time of day kept.
    EXPECT_EQ(leapDay.AddYears(1).ToString("yyyy-MM-dd HH:mm"), "2025-02-28 10:30");
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1).ToString("yyyy-MM-dd"), "2024-02-29");
    // Thirteen months back from March 2024 is February 2023, where day 31 becomes 28.
    EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-13).ToString("yyyy-MM-dd"), "2023-02-28");
    EXPECT_EQ(DateTime(2024, 12, 31, 23, 0, 0).AddHours(1.5).ToString("yyyy-MM-dd HH:mm"),
              "2025-01-01 00:30");
    EXPECT_EQ(DateTime(2024, 3, 1).AddDays(-1).Day(), 29);
    // 0.00000005 s is half a tick and is rounded up to one.
    EXPECT_EQ(leapDay.AddSeconds(0.00000005).Ticks(), leapDay.Ticks() + 1);  // nearest tick
    EXPECT_EQ(leapDay.AddDays(1).Kind(), DateTimeKind::Utc);
    EXPECT_EQ((DateTime(2024, 3, 1) - DateTime(2024, 2, 1)).TotalDays(), 29.0);

    EXPECT_THROW(DateTime(10000, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    // Arithmetic past either end of the range throws instead of wrapping, and so does a NaN
    // amount.
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime().AddSeconds(-1), std::out_of_range);
    EXPECT_THROW(DateTime().AddDays(std::nan("")), std::out_of_range);
}

TEST_F(DateTimeTest, UnixSecondsConvertWithoutZoneChanges) {
    EXPECT_EQ(DateTime::FromUnixSeconds(std::int64_t{10}).ToIsoString(), "1970-01-01T00:00:10Z");
    EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 10, DateTimeKind::Utc).ToUnixSecondsInt(), 10);
    EXPECT_EQ(DateTime::FromUnixSeconds(1714558830.5).ToIsoString(), "2024-05-01T10:20:30.5Z");
    // The value lies 1.5 s before 1970; rounding down would give -2 instead.
    EXPECT_EQ(DateTime::FromUnixSeconds(-1.5).ToUnixSecondsInt(), -1);  // toward zero
    EXPECT_EQ(DateTime::FromUnixSeconds(-1.5).ToUnixSeconds(), -1.5);
    EXPECT_EQ(DateTime::FromUnixSeconds(std::int64_t{0}, DateTimeKind::Local).Kind(),
              DateTimeKind::Local);
    const DateTime now = DateTime::UtcNow();
    // The two clocks are read one after the other and std::time gives whole seconds, hence the
    // tolerance.
    EXPECT_NEAR(now.ToUnixSeconds(), static_cast<double>(std::time(nullptr)), 2.0);
}

TEST_F(DateTimeTest, CustomPatternsOfTheInvariantCulture) {
    const DateTime afternoon(2025, 3, 21, 14, 5, 9, 70, DateTimeKind::Utc);
    struct Case {
        const char* format;
        const char* expected;
    };
    // A single letter such as "s", "D", "t" or "G" selects a whole predefined layout, while in
    // longer patterns letters stand for single fields: "t" alone gives "14:05", but "h t" gives "2
    // P". Quotes and a backslash keep text literal. With 70 ms, "fff" prints 070 and "FFF" drops
    // the trailing zero to print 07.
    const Case cases[] = {
        {"dd/MM/yyyy", "21/03/2025"},
        {"d/M/yy", "21/3/25"},
        {"HH:mm", "14:05"},
        {"H:m:s", "14:5:9"},
        {"hh:mm tt", "02:05 PM"},
        {"h t", "2 P"},
        {"MMMM yyyy", "March 2025"},
        {"ddd d MMM", "Fri 21 Mar"},
        {"dddd", "Friday"},
        {"ss.fff", "09.070"},
        {"ss.FFF", "09.07"},
        {"HH:mm:ss.FFFFFFF", "14:05:09.07"},
        {"'Day' d", "Day 21"},
        {"\\d d", "d 21"},
        {"yyyy-MM-ddTHH:mm:ssK", "2025-03-21T14:05:09Z"},
        {"zzz", "+00:00"},
        {"s", "2025-03-21T14:05:09"},
        {"D", "Friday, 21 March 2025"},
        {"t", "14:05"},
        {"G", "03/21/2025 14:05:09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(afternoon.ToString(c.format), c.expected) << c.format;
    }
    // With no fraction to show, "FFF" also removes the dot in front of it.
    EXPECT_EQ(DateTime(2024, 5, 1, 10, 0, 0).ToString("HH:mm:ss.FFF"), "10:00:00");
    // On the 12-hour clock hour 0 is written as 12.
    EXPECT_EQ(DateTime(2024, 5, 1, 0, 30, 0).ToString("h:mm tt"), "12:30 AM");
    EXPECT_EQ(DateTime(2024, 1, 15, 8, 0, 0, DateTimeKind::Local).ToString("zz"), "+01");
}

TEST(TimeSpanTest, ComponentsAndTotals) {
    // 3723.5 s is 1 h (3600) + 2 min (120) + 3 s + 500 ms.
    const TimeSpan span = TimeSpan::FromSeconds(3723.5);
    EXPECT_EQ(span.Hours(), 1);
    EXPECT_EQ(span.Minutes(), 2);
    EXPECT_EQ(span.Seconds(), 3);
    EXPECT_EQ(span.Milliseconds(), 500);
    EXPECT_EQ(span.TotalSeconds(), 3723.5);
    // With four arguments the first is days, so this is 24 + 2 hours; the three-argument form used
    // below starts at hours.
    EXPECT_EQ(TimeSpan(1, 2, 0, 0).TotalHours(), 26.0);
    EXPECT_EQ(TimeSpan(1, 2, 0, 0).Days(), 1);
    const TimeSpan negative = -span;
    // Negation carries through to the single components, and Duration gives the absolute value.
    EXPECT_EQ(negative.Hours(), -1);
    EXPECT_EQ(negative.Seconds(), -3);
    EXPECT_EQ(negative.Duration(), span);
    EXPECT_EQ(TimeSpan::FromMinutes(1.5), TimeSpan(0, 1, 30));
    EXPECT_EQ(TimeSpan::FromDays(1) - TimeSpan::FromHours(24), TimeSpan::Zero());
    // Spans report NaN and overflow as std::overflow_error, whereas dates throw std::out_of_range.
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::overflow_error);
    EXPECT_THROW(TimeSpan::FromDays(1e300), std::overflow_error);
}

}  // namespace

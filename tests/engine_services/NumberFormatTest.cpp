/*
 * Pins down how numbers turn into text and back: tables of value, format and expected text drive
 * the formatting calls, and hand-picked strings drive the parsers. Formatting with a given pattern
 * rounds exact halves away from zero, while the shortest texts from RoundTrip and JsonNumber
 * settle a tie on the even digit, so the two rules must not be merged. The float cases also go
 * through TryParseFloat, which has to return the same value. The parsers report success by their
 * result and leave the output variable alone when they refuse.
 */
#include "engine/Services/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using Engine::NumberFormat;

namespace {

// One row of the table: the double, the pattern given to Format and the exact text wanted,
// separators and sign included.
struct RealCase {
    double value;
    const char* format;
    const char* expected;
};

TEST(NumberFormatTest, RealNumbersFollowTheFormatTable) {
    const RealCase cases[] = {
        {1234.5, "N0", "1,235"},
        {-1234.5, "N0", "-1,235"},
        {2.5, "N0", "3"},  // ties go away from zero
        {-2.5, "N0", "-3"},
        {3.5, "N0", "4"},
        {0.5, "N0", "1"},
        {-0.4, "N0", "0"},  // no negative zero
        {999999.5, "N0", "1,000,000"},
        {1234567.891, "N2", "1,234,567.89"},
        {-1234.25, "N1", "-1,234.3"},
        {0.0, "N2", "0.00"},
        {100.0, "N0", "100"},
        {1000.0, "N0", "1,000"},
        {1.5, "F0", "2"},
        {1.5, "F3", "1.500"},
        {0.125, "F2", "0.13"},  // exactly half: away from zero
        {1.005, "F2", "1.00"},  // binary value lies just below the half
        {2.675, "F2", "2.67"},
        {-0.001, "F2", "0.00"},
        {1234.0, "F1", "1234.0"},
        {1.25, "0.0", "1.3"},
        {1.2, "0.0", "1.2"},
        {1.234, "0.0", "1.2"},
        {999.96, "0.0", "1000.0"},
        {1.5, "0.00", "1.50"},
        {7.5, "0.00", "7.50"},
        {1023.999, "0.00", "1024.00"},
        {5.0, "00", "05"},
        {123.0, "00", "123"},
        {4.5, "0", "5"},
        {1234567.0, "#,##0", "1,234,567"},
        {0.0, "#,##0", "0"},
        {-9876.5, "#,##0", "-9,877"},
        {0.5, "#.##", ".5"},
        {1.0, "0.##", "1"},
        {1.236, "0.## km", "1.24 km"},
        {12.0, "'x'0", "x12"},
        {std::numeric_limits<double>::quiet_NaN(), "N0", "NaN"},
        {std::numeric_limits<double>::infinity(), "F2", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "0.0", "-Infinity"},
    };
    for (const auto& c : cases) {
        // The value and pattern are streamed on failure because one loop covers the whole table,
        // and the line alone would not tell which row broke.
        EXPECT_EQ(NumberFormat::Format(c.value, c.format), c.expected)
            << c.value << " with " << c.format;
    }
}

TEST(NumberFormatTest, FloatsFormatTheirOwnBinaryValue) {
    // 0.1f is 0.100000001490116..., 1.45f is 1.4500000477: both round up at the cut.
    EXPECT_EQ(NumberFormat::Format(0.1f, "F9"), "0.100000001");
    // The double nearest to 1.45 lies just below the half and would give 1.4, so the float must
    // keep its own value on the way to the digits.
    EXPECT_EQ(NumberFormat::Format(1.45f, "0.0"), "1.5");
    // 0.25 is exact in binary, so this is a true tie and goes away from zero as it does for
    // doubles.
    EXPECT_EQ(NumberFormat::Format(0.25f, "0.0"), "0.3");
}

TEST(NumberFormatTest, WholeNumbersAreExact) {
    EXPECT_EQ(NumberFormat::Format(1234567, "N0"), "1,234,567");
    EXPECT_EQ(NumberFormat::Format(-1000, "N0"), "-1,000");
    EXPECT_EQ(NumberFormat::Format(0, "N0"), "0");
    // The magnitude here is one more than the largest int64, so negating the value in its own type
    // would overflow.
    EXPECT_EQ(NumberFormat::Format(std::numeric_limits<std::int64_t>::min(), "N0"),
              "-9,223,372,036,854,775,808");
    // A detour through double would round this to 18446744073709551616, so integers need a path of
    // their own.
    EXPECT_EQ(NumberFormat::Format(std::numeric_limits<std::uint64_t>::max(), "D"),
              "18446744073709551615");
    EXPECT_EQ(NumberFormat::Format(7, "D3"), "007");
    // The width in D3 counts digits only; the minus sign comes on top, giving four characters.
    EXPECT_EQ(NumberFormat::Format(-7, "D3"), "-007");
    EXPECT_EQ(NumberFormat::Format(7, "00"), "07");
    EXPECT_EQ(NumberFormat::Format(1023, "0"), "1023");
    // Integers accept patterns with decimals too, and the fraction is filled with zeros.
    EXPECT_EQ(NumberFormat::Format(5, "0.00"), "5.00");
    EXPECT_EQ(NumberFormat::Format(12, "F1"), "12.0");
    EXPECT_EQ(NumberFormat::Format(12, "R"), "12");
}

// A float with its two shortest texts. They differ only when the text has neither a point nor an
// exponent: JSON then gets ".0" appended, as in 2 and 2.0, while 1E+09 stays as it is.
struct FloatTextCase {
    float value;
    const char* roundTrip;
    const char* json;
};

TEST(NumberFormatTest, ShortestFloatTextMatchesTheSplineRecordRules) {
    // The rows sit on both sides of each switch in notation: 0.0001 is plain and 0.00001 becomes
    // 1E-05, 999999936 is plain and 1e9 becomes 1E+09. In plain notation, places beyond the
    // shortest digits are filled with zeros, so 123456792 reads 123456790 and still parses back to
    // the same float.
    const FloatTextCase cases[] = {
        {0.0f, "0", "0.0"},
        {2.0f, "2", "2.0"},
        {0.5f, "0.5", "0.5"},
        {1024.0f, "1024", "1024.0"},
        {0.0001f, "0.0001", "0.0001"},
        {0.00001f, "1E-05", "1E-05"},
        {-1.25f, "-1.25", "-1.25"},
        {-0.0f, "-0", "-0.0"},
        {0.1f, "0.1", "0.1"},
        {1.0f / 3.0f, "0.33333334", "0.33333334"},
        {123456.789f, "123456.79", "123456.79"},
        {16777216.0f, "16777216", "16777216.0"},
        {123456792.0f, "123456790", "123456790.0"},
        {999999936.0f, "999999940", "999999940.0"},
        {1e9f, "1E+09", "1E+09"},
        {1.5e10f, "1.5E+10", "1.5E+10"},
        {3.4028235e38f, "3.4028235E+38", "3.4028235E+38"},
        {1.0e-10f, "1E-10", "1E-10"},
        {-0.00012345f, "-0.00012345", "-0.00012345"},
        {1.4e-45f, "1E-45", "1E-45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::RoundTrip(c.value), c.roundTrip) << c.roundTrip;
        EXPECT_EQ(NumberFormat::JsonNumber(c.value), c.json) << c.json;
        float back = 0.0f;
        // ASSERT leaves the test here on a refused text, since comparing the untouched zero would
        // only add misleading failures.
        ASSERT_TRUE(NumberFormat::TryParseFloat(NumberFormat::JsonNumber(c.value), back));
        // -0.0f equals 0.0f under ==, so only the sign bit shows whether "-0.0" kept its minus.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
        EXPECT_EQ(back, c.value);
    }
}

TEST(NumberFormatTest, AFloatHalfwayBetweenTwoShortestTextsTakesTheEvenDigit) {
    // Each value is exact in single precision and lies exactly between two texts of the
    // same, shortest length that both read back as it; the record's checksum depends on the
    // choice.
    const FloatTextCase cases[] = {
        {1133651.75f, "1133651.8", "1133651.8"},  // between ...1.7 and ...1.8
        {57.6015625f, "57.601562", "57.601562"},  // between ...562 and ...563
        {311.484375f, "311.48438", "311.48438"},  // between ...437 and ...438
        {1425.15625f, "1425.1562", "1425.1562"},  // between ...562 and ...563
        {-3029.53125f, "-3029.5312", "-3029.5312"},
    };
    // For 57.6015625 neighbouring floats are about 0.0000038 apart, so 57.601562 and 57.601563,
    // each 0.0000005 away, both read back as it. The even last digit, 2, wins; rounding halves
    // away from zero would give 3.
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::RoundTrip(c.value), c.roundTrip) << c.roundTrip;
        EXPECT_EQ(NumberFormat::JsonNumber(c.value), c.json) << c.json;
        float back = 0.0f;
        ASSERT_TRUE(NumberFormat::TryParseFloat(c.json, back));
        EXPECT_EQ(back, c.value) << c.json;
    }
}

TEST(NumberFormatTest, LongCustomPatternsAreCappedAtAHundredDecimals) {
    const std::string zeros300 = "0." + std::string(300, '0');
    const std::string zeros100 = "0." + std::string(100, '0');
    // The custom pattern has to agree with F100 digit for digit, even with 301 digits before the
    // point.
    EXPECT_EQ(NumberFormat::Format(1e300, zeros300), NumberFormat::Format(1e300, "F100"));
    EXPECT_EQ(NumberFormat::Format(1e300, zeros300), NumberFormat::Format(1e300, zeros100));
    // The length adds up as one minus sign, 309 integer digits, and the point with its 100
    // decimals.
    EXPECT_EQ(NumberFormat::Format(-1.7976931348623157e308, zeros300).size(), 1u + 309u + 101u);
    // Optional places drop their trailing zeros, so a long run of # adds nothing after the 5.
    EXPECT_EQ(NumberFormat::Format(0.5, "0." + std::string(300, '#')), "0.5");
    EXPECT_EQ(NumberFormat::Format(0.125, "0.##"), "0.13");
    // The cap holds for integers as well as for doubles.
    EXPECT_EQ(NumberFormat::Format(std::int64_t{7}, zeros300), "7." + std::string(100, '0'));
}

TEST(NumberFormatTest, ShortestDoubleTextSwitchesToScientificAt1e15) {
    EXPECT_EQ(NumberFormat::RoundTrip(0.1), "0.1");
    EXPECT_EQ(NumberFormat::RoundTrip(1714558830.0), "1714558830");
    EXPECT_EQ(NumberFormat::JsonNumber(1714558830.0), "1714558830.0");
    // Fifteen integer digits are still written out; the next row, with sixteen, is the first to
    // use an exponent.
    EXPECT_EQ(NumberFormat::RoundTrip(123456789012345.0), "123456789012345");
    EXPECT_EQ(NumberFormat::RoundTrip(1e15), "1E+15");
    // This double is the neighbour of the one nearest 0.3 and needs all 17 digits; fewer would
    // read back as another value.
    EXPECT_EQ(NumberFormat::RoundTrip(0.30000000000000004), "0.30000000000000004");
    EXPECT_EQ(NumberFormat::RoundTrip(1e-5), "1E-05");
    EXPECT_EQ(NumberFormat::RoundTrip(2.5e-300), "2.5E-300");
    EXPECT_EQ(NumberFormat::RoundTrip(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(NumberFormat::RoundTrip(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(NumberFormat::Format(0.1, "R"), "0.1");
}

TEST(NumberFormatTest, TypedNumbersParseStrictly) {
    int i = -1;
    EXPECT_TRUE(NumberFormat::TryParseInt("42", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(NumberFormat::TryParseInt("-2147483648", i));
    EXPECT_EQ(i, -2147483648);
    for (const char* bad : {"", " 42", "42 ", "+42", "4.2", "2147483648", "0x10", "1,000", "abc"}) {
        // Reset before each string, so that a parser writing to its output before failing is
        // caught by the check for 7.
        i = 7;
        EXPECT_FALSE(NumberFormat::TryParseInt(bad, i)) << bad;
        EXPECT_EQ(i, 7) << bad;
    }
    std::int64_t big = 0;
    EXPECT_TRUE(NumberFormat::TryParseInt64("9223372036854775807", big));
    EXPECT_FALSE(NumberFormat::TryParseInt64("9223372036854775808", big));

    double d = 0.0;
    EXPECT_TRUE(NumberFormat::TryParseDouble("1.5", d));
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(NumberFormat::TryParseDouble("-2E-3", d));
    EXPECT_EQ(d, -0.002);
    // The list includes NaN and Infinity, which Format itself writes: text made from a non-finite
    // value does not parse back.
    for (const char* bad : {"", "1,5", "1.5 ", " 1.5", "+1", "nan", "NaN", "inf", "Infinity",
                            "1e400", "1.5x", "0x1p3"}) {
        d = 9.0;
        EXPECT_FALSE(NumberFormat::TryParseDouble(bad, d)) << bad;
        EXPECT_EQ(d, 9.0) << bad;
    }
    float f = 0.0f;
    EXPECT_TRUE(NumberFormat::TryParseFloat("0.1", f));
    EXPECT_EQ(f, 0.1f);
    // 1e39 would fit a double but exceeds the largest float, about 3.4e38, and must fail instead
    // of becoming infinity.
    EXPECT_FALSE(NumberFormat::TryParseFloat("1e39", f));
}

}  // namespace

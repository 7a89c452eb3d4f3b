/*
 * Checks the ASCII-only character helpers: hex digit parsing, case-insensitive comparison and
 * lower-casing, with bytes outside ASCII expected to stay as they are.
 */
#include <gtest/gtest.h>

#include "engine/Services/AsciiText.h"

using Engine::AsciiText;

TEST(AsciiText, HexDigitsInEitherCaseAndNothingElse) {
    const std::string digits = "0123456789abcdefABCDEF";
    const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                          11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(AsciiText::HexDigitValue(digits[i]), values[i]) << digits[i];
    }
    // The explicit length of 11 keeps the embedded NUL and the byte after it, which a plain C
    // string would cut off. The characters '/', ':', '@' and '`' sit directly beside the digit and
    // letter ranges.
    for (char c : std::string("gG/:@`x -\0\xC3", 11)) {
        EXPECT_EQ(AsciiText::HexDigitValue(c), std::nullopt) << static_cast<int>(c);
    }
}

TEST(AsciiText, OnlyAsciiLettersHaveACase) {
    EXPECT_TRUE(AsciiText::EqualsIgnoringCase("RoadCaptain", "roadcaptain"));
    EXPECT_TRUE(AsciiText::EqualsIgnoringCase("", ""));
    EXPECT_FALSE(AsciiText::EqualsIgnoringCase("abc", "abcd"));
    EXPECT_FALSE(AsciiText::EqualsIgnoringCase("[", "{")) << "not a letter: no case";
    EXPECT_FALSE(AsciiText::EqualsIgnoringCase("\xC3\x89", "\xC3\xA9")) << "É is not folded";
    EXPECT_EQ(AsciiText::ToLower("Data/UI \xC3\x89"), "data/ui \xC3\x89");
}

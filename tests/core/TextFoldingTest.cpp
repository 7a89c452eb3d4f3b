#include <gtest/gtest.h>

#include "Scripts/Core/Text.h"

TEST(Text, RemoveDiacriticsFoldsAccentsAndKeepsLettersThatDoNotDecompose) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ASCII 123", "plain ASCII 123"},
        {"Ä", "A"},
        {"ç", "c"},
        {"Côte de Ménil", "Cote de Menil"},
        {"ø ß Ø Ł æ", "ø ß Ø Ł æ"},
        {"Ștefan Țurcanu", "Stefan Turcanu"},
        {"Nguyễn", "Nguyen"},
        {"e\xCC\x81", "e"},            // a combining accent of its own
        {"Ǣ", "Æ"},                    // Æ with a macron keeps the Æ
        {"日本語", "日本語"},          // nothing to fold
        {"\xE2\x84\xAB", "A"},         // the Ångström sign decomposes to A and a ring
        {"x\xFFy", "x\xEF\xBF\xBDy"},  // invalid UTF-8 comes out as U+FFFD
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kelm::Text::RemoveDiacritics(c.text), c.folded) << c.text;
    }
}

// Text from outside cut to a length by characters, never inside a UTF-8 sequence.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/Core/TextCap.h"

namespace {

TEST(TextCap, CutsByCharactersAndMarksTheCut) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string shown;
    };
    const Case cases[] = {
        {"Paradise Loop Race", 40, "Paradise Loop Race"},
        {"Paradise Loop Race", 8, "Paradise..."},
        {"Paradise", 8, "Paradise"},
        // Two-byte and four-byte characters count once each and are never split.
        {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\xB4 ride", 5, "\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\xB4..."},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 1, "\xC3\xA9..."},
        {"", 3, ""},
        {"abc", 0, "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Kelm::CapText(c.text, c.max), c.shown);
    }
}

}  // namespace

#pragma once

#include <string>
#include <string_view>

namespace Kelm {

// Folding of accented letters.
class Text {
public:
    // The text decomposed (Unicode form D), without its non-spacing marks, recomposed
    // (form C): "Ä" becomes "A" and "ç" "c"; letters that do not decompose, such as "ø"
    // and "ß", stay. Invalid UTF-8 comes out as U+FFFD.
    static std::string RemoveDiacritics(std::string_view text);
};

}  // namespace Kelm

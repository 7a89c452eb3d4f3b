#pragma once

#include <string>
#include <string_view>

namespace Kelm {

// Upper case of UTF-8 text for names: ASCII, Latin-1 and Latin Extended-A letters; every
// other character is kept as it is.
std::string ToUpperText(std::string_view text);

}  // namespace Kelm

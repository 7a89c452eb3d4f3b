#pragma once

namespace Kelm {

// The tabs of a stored result: the finishing list and the four classifications. The member
// names are also the names of the tab menus.
enum class ResultsMode {
    Result = 0,
    GC = 1,
    Sprint = 2,
    KOM = 3,
    Youth = 4,
};

}  // namespace Kelm

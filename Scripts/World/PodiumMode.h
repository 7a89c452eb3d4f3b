#pragma once

namespace Kelm {

// Which standings the podium shows: the session's finishing order or the general classification.
enum class PodiumMode {
    Result = 0,
    GC = 1,
};

}  // namespace Kelm

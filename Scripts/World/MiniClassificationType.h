#pragma once

namespace Kelm {

// The points lines of a race: none, the sprint line or the mountain line.
enum class MiniClassificationType {
    None = 0,
    Sprint = 1,
    KOM = 2,
};

}  // namespace Kelm

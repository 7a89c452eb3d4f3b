#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kelm {

// Whole kredos and points stop at the int range instead of overflowing or converting
// undefined: delivered amounts and multipliers can take sums and products beyond it.

inline int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// Truncation toward zero; not a number gives 0.
inline int TruncateToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace Kelm

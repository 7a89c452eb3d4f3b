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

// Rounding to the nearest whole number, halves to even, saturating at the int range; not a
// number gives 0.
inline int RoundHalfEvenToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::nearbyint(value);
    if (rounded >= 2147483647.0) {
        return std::numeric_limits<int>::max();
    }
    if (rounded <= -2147483648.0) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(rounded);
}

}  // namespace Kelm

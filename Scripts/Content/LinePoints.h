#pragma once

#include "Scripts/Content/IntRange.h"

namespace Kelm {

// The points of the rider who is `ridersBefore` + 1st over a sprint or mountain line: 20,
// 19, 17, 16, 15, 13 ... 1 for the first fifteen, 0 from the sixteenth on. Single precision
// on purpose: the table is defined by this product.
inline int LinePoints(int ridersBefore) {
    if (ridersBefore < 0 || ridersBefore >= 15)
        return 0;
    return RoundHalfEvenToInt(static_cast<float>(15 - ridersBefore) * 1.3333334f);
}

}  // namespace Kelm

/*
 * Decides a fragment's direction and whether it has any length, from its two TF values alone.
 */
#include "Scripts/Routes/RouteFragment.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool RouteFragment::IsForward() const {
    // On a closed track, 0.9 to 0.1 spans 0.8 directly but 0.2 through the closing point, so it
    // counts as forward although TF falls.
    const float a = std::fabs(start - end);
    if (a > 1.0f - a && closedTrack)
        return start >= end;
    return start < end;
}

bool RouteFragment::IsEmpty() const {
    // The tolerance grows with the larger TF, and the tiny floor keeps it above zero when both
    // ends are 0.
    const float tolerance = std::max(0.000001f * std::max(std::fabs(start), std::fabs(end)),
                                     std::numeric_limits<float>::min() * 8.0f);
    return std::fabs(end - start) < tolerance;
}

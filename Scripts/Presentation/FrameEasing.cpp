#include "Scripts/Presentation/FrameEasing.h"

#include <algorithm>
#include <cmath>

namespace FrameEasing {

float Share(float rate, float frameTime, float elapsed) {
    const float once = std::clamp(rate * frameTime, 0.0f, 1.0f);
    if (elapsed == frameTime)
        return once;
    if (!(frameTime > 0.0f))
        return std::clamp(rate * elapsed, 0.0f, 1.0f);
    // Each frame leaves (1 - once) of the way; the frames compound.
    const float share = 1.0f - std::pow(1.0f - once, elapsed / frameTime);
    return std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : once;
}

}  // namespace FrameEasing

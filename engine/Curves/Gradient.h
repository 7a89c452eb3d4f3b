#pragma once

#include <vector>

#include "engine/Curves/GradientAlphaKey.h"
#include "engine/Curves/GradientColorKey.h"
#include "engine/Curves/GradientMode.h"
#include "engine/Math/Color.h"

namespace Engine {

// Maps a time (usually 0..1) to a colour. Colour and alpha have their own keys (1 to maxKeys
// each, kept sorted by time) and are interpolated separately; outside its keys each holds the
// nearest end key. A new gradient is opaque white at 0 and 1.
class Gradient {
public:
    static constexpr int maxKeys = 8;

    GradientMode mode = GradientMode::Blend;

    Gradient();

    // Refuses (returns false, gradient unchanged) an empty list, more than maxKeys keys in either
    // list, or a key time that is not finite. Keys of equal time keep their given order.
    bool SetKeys(const std::vector<GradientColorKey>& colorKeys,
                 const std::vector<GradientAlphaKey>& alphaKeys);

    const std::vector<GradientColorKey>& colorKeys() const { return colors; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas; }

    // A NaN time counts as 0.
    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
};

}  // namespace Engine

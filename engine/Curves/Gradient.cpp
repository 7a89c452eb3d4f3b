#include "engine/Curves/Gradient.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

template <typename Key>
bool Acceptable(const std::vector<Key>& keys) {
    if (keys.empty() || keys.size() > static_cast<std::size_t>(Gradient::maxKeys)) {
        return false;
    }
    return std::all_of(keys.begin(), keys.end(),
                       [](const Key& key) { return std::isfinite(key.time); });
}

template <typename Key>
std::vector<Key> SortedByTime(std::vector<Key> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    return keys;
}

// The pair of keys around time and the blend between them: the first key at or after time is
// `to`; before the first key or after the last both are the same end key.
struct Bracket {
    std::size_t from;
    std::size_t to;
    float blend;
};

template <typename Key>
Bracket Find(const std::vector<Key>& keys, float time, GradientMode mode) {
    auto at =
        std::find_if(keys.begin(), keys.end(), [time](const Key& k) { return k.time >= time; });
    if (at == keys.end()) {
        return {keys.size() - 1, keys.size() - 1, 0.0f};
    }
    auto to = static_cast<std::size_t>(at - keys.begin());
    if (to == 0 || mode == GradientMode::Fixed) {
        return {to, to, 0.0f};
    }
    const Key& a = keys[to - 1];
    const Key& b = keys[to];
    // a.time < time <= b.time here, so the width is never zero.
    return {to - 1, to, (time - a.time) / (b.time - a.time)};
}

}  // namespace

Gradient::Gradient() {
    colors = {GradientColorKey(Color::white, 0.0f), GradientColorKey(Color::white, 1.0f)};
    alphas = {GradientAlphaKey(1.0f, 0.0f), GradientAlphaKey(1.0f, 1.0f)};
}

bool Gradient::SetKeys(const std::vector<GradientColorKey>& colorKeys,
                       const std::vector<GradientAlphaKey>& alphaKeys) {
    if (!Acceptable(colorKeys) || !Acceptable(alphaKeys)) {
        return false;
    }
    colors = SortedByTime(colorKeys);
    alphas = SortedByTime(alphaKeys);
    return true;
}

Color Gradient::Evaluate(float time) const {
    if (std::isnan(time)) {
        time = 0.0f;
    }
    Bracket c = Find(colors, time, mode);
    Bracket a = Find(alphas, time, mode);
    Color result = Color::Lerp(colors[c.from].color, colors[c.to].color, c.blend);
    float alphaFrom = alphas[a.from].alpha;
    result.a = alphaFrom + (alphas[a.to].alpha - alphaFrom) * a.blend;
    return result;
}

}  // namespace Engine

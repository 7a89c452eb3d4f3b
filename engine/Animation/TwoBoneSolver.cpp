#include "engine/Animation/TwoBoneSolver.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr float Tiny = 1e-5f;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A unit vector at right angles to dir, leaning towards `towards` when it can.
Vector3 Across(const Vector3& dir, const Vector3& towards) {
    for (const Vector3& candidate : {towards, Vector3::up, Vector3::right}) {
        const Vector3 across = candidate - dir * Vector3::Dot(candidate, dir);
        if (across.SqrMagnitude() > Tiny * Tiny)
            return across.Normalized();
    }
    return Vector3::forward;  // unreachable: up and right cannot both lie along dir
}

}  // namespace

std::optional<TwoBoneSolver::Joints> TwoBoneSolver::Solve(const Vector3& root,
                                                          const Vector3& middle, const Vector3& end,
                                                          const Vector3& target,
                                                          const Vector3& hint) {
    if (!Finite(root) || !Finite(middle) || !Finite(end) || !Finite(target) || !Finite(hint))
        return std::nullopt;
    const float upper = Vector3::Distance(root, middle);
    const float lower = Vector3::Distance(middle, end);
    const Vector3 toTarget = target - root;
    const float distance = toTarget.Magnitude();
    if (upper < Tiny || lower < Tiny || distance < Tiny)
        return std::nullopt;
    const Vector3 dir = toTarget / distance;
    // Short of full stretch and of full fold, so the angle below stays defined.
    const float reach = std::clamp(distance, std::abs(upper - lower) + Tiny, upper + lower - Tiny);
    const float cosRoot = std::clamp(
        (upper * upper + reach * reach - lower * lower) / (2.0f * upper * reach), -1.0f, 1.0f);
    const float sinRoot = std::sqrt(std::max(0.0f, 1.0f - cosRoot * cosRoot));
    // The bend plane holds the hint; without one, the elbow's present side.
    Vector3 bend = hint - root;
    if ((bend - dir * Vector3::Dot(bend, dir)).SqrMagnitude() <= Tiny * Tiny)
        bend = middle - root;
    const Vector3 across = Across(dir, bend);
    Joints joints;
    joints.middle = root + dir * (upper * cosRoot) + across * (upper * sinRoot);
    joints.end = root + dir * reach;
    return joints;
}

}  // namespace Engine

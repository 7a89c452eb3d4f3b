#pragma once

#include <optional>

#include "engine/Math/Vector3.h"

namespace Engine {

// Bends a chain of two bones (a shoulder, an elbow, a hand) so that its end reaches a target,
// the middle joint swung towards a hint. A target out of reach gets the chain straightened
// towards it; one closer than the bones can fold gets the chain folded as far as it goes.
// Positions are world positions; the caller turns its bones to the solved joints.
struct TwoBoneSolver {
    struct Joints {
        Vector3 middle;
        Vector3 end;
    };

    // Nothing when the pose cannot be solved without dividing by zero (a bone of no length, a
    // target on the root) or a position is not finite: the caller keeps the pose it had.
    static std::optional<Joints> Solve(const Vector3& root, const Vector3& middle,
                                       const Vector3& end, const Vector3& target,
                                       const Vector3& hint);
};

}  // namespace Engine

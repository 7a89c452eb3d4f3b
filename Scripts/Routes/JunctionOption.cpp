/*
 * Turns a branch's scene references into two control points and answers where it starts, how it
 * sorts and how far off it is. Start must run before the queries that need those points, unless
 * code has set them already; without them the queries return an empty handle, no marks or 0.
 */
#include "Scripts/Routes/JunctionOption.h"

#include <algorithm>

namespace Kelm {

void JunctionOption::Reflect(Engine::TypeBuilder<JunctionOption>& t) {
    t.Field("turnDirection", &JunctionOption::turnDirection)
        .Field("normal", &JunctionOption::normal)
        .Field("joinNormal", &JunctionOption::joinNormal)
        .Field("breakSpline", &JunctionOption::breakSpline)
        .Field("breakIndex", &JunctionOption::breakIndex)
        .Field("joinSpline", &JunctionOption::joinSpline)
        .Field("joinIndex", &JunctionOption::joinIndex)
        .Field("junctionSplineAngleMultiplier", &JunctionOption::junctionSplineAngleMultiplier)
        .Field("junctionSpline", &JunctionOption::junctionSpline)
        .Field("routeName", &JunctionOption::routeName)
        .Field("routeImage", &JunctionOption::routeImage);
}

// A control point that is already set is kept and wins over the spline and index from scene data.
void JunctionOption::Start() {
    // The splines have built their points by now (they wake with the scene).
    if (!breakCp && breakSpline)
        breakCp = breakSpline->ControlPoint(breakIndex);
    if (!joinCp && joinSpline)
        joinCp = joinSpline->ControlPoint(joinIndex);
}

Engine::Vector3 JunctionOption::Pivot() const {
    return transform->Position();
}

Engine::Vector3 JunctionOption::Point() const {
    // The reach grows with the local z scale: 2.8 units ahead at scale 1, 5.6 at scale 2.
    return transform->Position() + transform->Forward() * 2.8f * transform->LocalScale().z;
}

Engine::Handle<GameSpline> JunctionOption::spline() const {
    // The road is taken from the control point, not from breakSpline, so it also works for a point
    // set by code.
    return breakCp ? breakCp->Spline() : Engine::Handle<GameSpline>();
}

std::optional<JunctionOption::Marks> JunctionOption::EditorMarks() const {
    if (!breakCp || !joinCp)
        return std::nullopt;
    return Marks{breakCp->ThreadSafePosition(), joinCp->ThreadSafePosition()};
}

int JunctionOption::TurnDirectionSort() const {
    switch (turnDirection) {
        case TurnDirection::Left:
            return 0;
        case TurnDirection::Forwards:
            return 1;
        case TurnDirection::Right:
            return 2;
    }
    return -1;
}

float JunctionOption::GetDistanceFrom(float closestRouteTF, float routeNormal) const {
    GameSpline* road = breakCp ? breakCp->Spline().Get() : nullptr;
    // Zero stands for a missing road as well as for a rider exactly at the branch.
    if (road == nullptr)
        return 0.0f;
    float x = road->GetSpline().TFToDistance(std::clamp(closestRouteTF, 0.0f, 1.0f));
    // With the branch at 300 and the rider at 250, forward travel gives 50 and backward travel
    // -50, meaning already passed. A routeNormal of 0 counts as backward.
    return routeNormal > 0.0f ? breakCp->Distance() - x : x - breakCp->Distance();
}

TAVRIN_REGISTER_COMPONENT(JunctionOption);

}  // namespace Kelm

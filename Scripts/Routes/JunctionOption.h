#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/Routes/TurnDirection.h"
#include "engine/Engine.h"
#include "engine/Math/Color.h"

namespace Kelm {

// One branch at a road junction: where it leaves the current road, where it joins the
// other, the short spline between them, and the route it leads to.
class JunctionOption : public Engine::Component {
    TAVRIN_COMPONENT(JunctionOption, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<JunctionOption>& t);

    TurnDirection turnDirection = TurnDirection::Forwards;
    // The direction of travel along the break point's road (+1 or -1) the branch is for.
    float normal = 0.0f;
    // Forward along the joined road after the turn when greater than 0.
    float joinNormal = 0.0f;
    std::shared_ptr<SplineControlPoint> breakCp;
    std::shared_ptr<SplineControlPoint> joinCp;
    // Kept with the option; nothing reads it.
    float junctionSplineAngleMultiplier = 1.0f;
    Engine::Handle<GameSpline> junctionSpline;
    std::string routeName;
    // The branch's sign, by sprite name.
    std::string routeImage;

    // The control points in scene data: a road spline and a control point index on it.
    Engine::Handle<GameSpline> breakSpline;
    int breakIndex = -1;
    Engine::Handle<GameSpline> joinSpline;
    int joinIndex = -1;

    Engine::Vector3 Pivot() const;
    // A point ahead of the option along its forward direction.
    Engine::Vector3 Point() const;
    // The road the branch leaves.
    Engine::Handle<GameSpline> spline() const;
    // Display order: Left 0, Forwards 1, Right 2; -1 otherwise.
    int TurnDirectionSort() const;
    // How far ahead along the road the branch leaves it, for a rider whose closest road TF
    // is `closestRouteTF` riding in `routeNormal` (> 0 forward); positive when ahead.
    float GetDistanceFrom(float closestRouteTF, float routeNormal) const;

    // How an editor draws the option over the map: a sphere at the break point, one at the
    // join point and a line between them.
    static constexpr float MarkRadius = 0.2f;
    static constexpr Engine::Color BreakColor = Engine::Color::red;
    static constexpr Engine::Color JoinColor = Engine::Color::green;
    static constexpr Engine::Color LineColor = Engine::Color::cyan;
    struct Marks {
        Engine::Vector3 breakPoint;
        Engine::Vector3 joinPoint;
    };
    // None while either control point is missing: such an option is drawn not at all.
    std::optional<Marks> EditorMarks() const;

protected:
    void Start() override;
};

}  // namespace Kelm

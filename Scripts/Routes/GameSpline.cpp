/*
 * Supplies a spline with the game's own control point type and carries road widths between scene
 * data and those points. Awake copies the widths into the points, then RefreshSpline refreshes the
 * curve, numbers the points and writes the widths back.
 */
#include "Scripts/Routes/GameSpline.h"

void GameSpline::Reflect(Engine::TypeBuilder<GameSpline>& t) {
    t.Field("roadWidths", &GameSpline::roadWidths).Field("StaticSpline", &GameSpline::StaticSpline);
}

GameSpline::GameSpline() {
    // ControlPoint relies on this factory, since its cast gives null for a point of another type.
    GetSpline().SetPointFactory([] { return std::make_shared<SplineControlPoint>(); });
}

void GameSpline::Awake() {
    SplineComponent::Awake();
    // This must precede RefreshSpline, which overwrites roadWidths from the points. With 5 points
    // and 3 widths, the last two points keep their own RoadWidth.
    for (int i = 0; i < ControlPointCount() && i < static_cast<int>(roadWidths.size()); ++i) {
        if (auto cp = ControlPoint(i))
            cp->RoadWidth = roadWidths[static_cast<std::size_t>(i)];
    }
    RefreshSpline();
}

std::shared_ptr<SplineControlPoint> GameSpline::ControlPoint(int index) const {
    if (index < 0 || index >= ControlPointCount())
        return nullptr;
    return std::dynamic_pointer_cast<SplineControlPoint>(GetSpline().PointPtr(index));
}

std::vector<std::shared_ptr<SplineControlPoint>> GameSpline::ControlPoints() const {
    std::vector<std::shared_ptr<SplineControlPoint>> all;
    all.reserve(static_cast<std::size_t>(ControlPointCount()));
    for (int i = 0; i < ControlPointCount(); ++i)
        all.push_back(ControlPoint(i));
    return all;
}

void GameSpline::RefreshSpline() {
    Refresh();
    Engine::Handle<GameSpline> self = SelfAs<GameSpline>();
    // The list is rebuilt to one entry per point; a null point leaves its entry at 0.
    roadWidths.assign(static_cast<std::size_t>(ControlPointCount()), 0.0f);
    for (int i = 0; i < ControlPointCount(); ++i) {
        std::shared_ptr<SplineControlPoint> cp = ControlPoint(i);
        if (!cp)
            continue;
        cp->spline = self;
        cp->index = i;
        roadWidths[static_cast<std::size_t>(i)] = cp->RoadWidth;
    }
}

TAVRIN_REGISTER_COMPONENT(GameSpline);

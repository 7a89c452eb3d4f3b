#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Routes/SplineControlPoint.h"
#include "Scripts/Routes/SplineRecordCache.h"
#include "engine/Spline/SplineComponent.h"

// The game's spline: the library's spline component whose points are SplineControlPoints,
// with the checksum that names it between processes and the flag of a spline that is never
// edited after it was built. Road splines carry their road widths as scene data.
class GameSpline : public Engine::SplineComponent {
    TAVRIN_COMPONENT(GameSpline, Engine::SplineComponent)
public:
    static void Reflect(Engine::TypeBuilder<GameSpline>& t);

    GameSpline();

    // The lower-case hexadecimal MD5 of the spline's record; empty until computed.
    std::string checksum;
    bool StaticSpline = false;
    // One road width per control point (scene data of road splines).
    std::vector<float> roadWidths;

    int ControlPointCount() const { return GetSpline().PointCount(); }
    std::shared_ptr<SplineControlPoint> ControlPoint(int index) const;
    std::vector<std::shared_ptr<SplineControlPoint>> ControlPoints() const;

    // Refreshes the spline and gives every control point its spline and index.
    void RefreshSpline();

    // The record text and checksum as last written (SplineMaker keeps it).
    mutable SplineRecordCache recordCache;

protected:
    void Awake() override;
};

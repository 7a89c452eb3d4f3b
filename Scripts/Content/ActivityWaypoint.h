#pragma once

#include "Scripts/Content/FiniteField.h"
#include "Scripts/Content/SimpleVector3.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// One sample of a recorded ride.
struct ActivityWaypoint {
    Engine::DateTime time;  // local time of the sample
    float ntime = 0;        // seconds since the first sample
    float stime = 0;        // seconds since the previous sample
    SimpleVector3 position;
    float heading = 0;    // degrees about the vertical axis
    float elevation = 0;  // world units
    float heartRate = 0;  // bpm
    float cadence = 0;    // rpm
    float power = 0;      // W
    float grade = 0;
    float speedMs = 0;

    static void Describe(Engine::JsonFields<ActivityWaypoint>& f) {
        f.Add("time", &ActivityWaypoint::time);
        AddFinite(f, "ntime", &ActivityWaypoint::ntime);
        AddFinite(f, "stime", &ActivityWaypoint::stime);
        f.Add("position", &ActivityWaypoint::position);
        AddFinite(f, "heading", &ActivityWaypoint::heading);
        AddFinite(f, "elevation", &ActivityWaypoint::elevation);
        AddFinite(f, "heartRate", &ActivityWaypoint::heartRate);
        AddFinite(f, "cadence", &ActivityWaypoint::cadence);
        AddFinite(f, "power", &ActivityWaypoint::power);
        AddFinite(f, "grade", &ActivityWaypoint::grade);
        AddFinite(f, "speedMs", &ActivityWaypoint::speedMs);
        // Kept for readers of the file format that expect them; always 0.
        AddWrittenFigure(f, "Latitude", [](const ActivityWaypoint&) { return 0.0f; });
        AddWrittenFigure(f, "Longitude", [](const ActivityWaypoint&) { return 0.0f; });
    }
};

}  // namespace Kelm

/*
 * Lets a test lay out roads from plain point lists without loading a map. The fixture owns a
 * runtime with a "RouteSplines" object and a World; AddRoad hangs tagged splines under that
 * object, and Line supplies evenly spaced points for them. Tests inherit from it beside their
 * gtest base.
 */
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/Content/Route.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "support/FrameWait.h"

// A world with road splines under "RouteSplines", made from point lists.
struct RoadFixture {
    // Must stay the first member: the two handles below are initialised by calls on it.
    Engine::Runtime runtime;
    Engine::Handle<Engine::GameObject> roads = runtime.CreateObject("RouteSplines");
    Engine::Handle<World> world = runtime.CreateObject("World")->AddComponent<World>();

    Engine::Handle<GameSpline> AddRoad(
        const std::string& name, const std::vector<Engine::Vector3>& points,
        Engine::SplineInterpolation mode = Engine::SplineInterpolation::TCB) {
        auto object = runtime.CreateObject(name, &roads->transform);
        object->tag = "BaseRoute";
        auto spline = object->AddComponent<GameSpline>();
        spline->GetSpline().SetInterpolation(mode);
        for (const auto& p : points)
            spline->GetSpline().AddPoint(p);
        // Refreshed once the mode and all points are in place, so that lengths and positions read
        // from the returned spline reflect them.
        spline->RefreshSpline();
        return spline;
    }

    bool RunUntilDone(const std::function<bool()>& condition) {
        return RunFramesUntil(runtime, condition);
    }

    // Points along x from `from` to `to` (inclusive) every `step`, at height 0 and depth z.
    static std::vector<Engine::Vector3> Line(float from, float to, float step, float z = 0) {
        std::vector<Engine::Vector3> points;
        if (step > 0) {
            // The small margin keeps the end point when repeated adding drifts a little past it.
            // Line(0, 300, 10) gives 31 points, with index 15 at x = 150; a negative step counts
            // down instead.
            for (float x = from; x <= to + 1e-3f; x += step)
                points.emplace_back(x, 0, z);
        } else {
            for (float x = from; x >= to - 1e-3f; x += step)
                points.emplace_back(x, 0, z);
        }
        return points;
    }
};

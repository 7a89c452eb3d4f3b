#pragma once

#include "engine/Core/FieldCodec.h"
#include "engine/Spline/MovementDirection.h"
#include "engine/Spline/SplineInterpolation.h"
#include "engine/Spline/SplinePoint.h"

namespace Engine {

// A control point in scene data: either just its local position [x, y, z] (automatic
// handles, no TCB offsets), or an object
//   {"position": [x, y, z], "handleIn": [x, y, z], "handleOut": [x, y, z],
//    "autoHandles": true, "startTension": 0, "startContinuity": 0, "startBias": 0,
//    "endTension": 0, "endContinuity": 0, "endBias": 0}
// in which only "position" is required and any other key is an error.
template <>
struct FieldCodec<SplinePoint> {
    static void Read(const nlohmann::json& j, SplinePoint& point, FieldContext& ctx);
    static nlohmann::json Write(const SplinePoint& point, FieldContext& ctx);
};

// Enumerations as their numbers, refusing values outside the enumeration.
template <>
struct FieldCodec<SplineInterpolation> {
    static void Read(const nlohmann::json& j, SplineInterpolation& out, FieldContext& ctx);
    static nlohmann::json Write(const SplineInterpolation& v, FieldContext&) {
        return static_cast<int>(v);
    }
};

template <>
struct FieldCodec<MovementDirection> {
    static void Read(const nlohmann::json& j, MovementDirection& out, FieldContext& ctx);
    static nlohmann::json Write(const MovementDirection& v, FieldContext&) {
        return static_cast<int>(v);
    }
};

}  // namespace Engine

/*
 * Converts JSON into spline enums and control points, and control points back into JSON. A point
 * is read into a local copy that replaces the target only once all its fields have parsed, so a
 * FieldError leaves the caller's point as it was. Enums share one range-checked integer reader,
 * and keyed fields share a wrapper that adds the key to the error text. Writing emits the object
 * form, whose keys the reader all accepts.
 */
#include "engine/Spline/SplineCodecs.h"

#include <string>

#include "engine/Core/MathCodecs.h"

namespace Engine {

namespace {

template <typename T>
void ReadKey(const nlohmann::json& j, const char* key, T& out, FieldContext& ctx) {
    try {
        FieldCodec<T>::Read(j, out, ctx);
    } catch (const FieldError& e) {
        // Only FieldError is rewrapped; other exception types pass through unchanged.
        throw FieldError(std::string(key) + ": " + e.what());
    }
}

// count is an exclusive bound: with 5, the values 0..4 pass and 5 throws "interpolation must be
// 0..4". The check comes before the callers' cast, which would accept any number.
int ReadEnumNumber(const nlohmann::json& j, int count, const char* what, FieldContext& ctx) {
    int value = 0;
    FieldCodec<int>::Read(j, value, ctx);
    if (value < 0 || value >= count)
        throw FieldError(std::string(what) + " must be 0.." + std::to_string(count - 1));
    return value;
}

}  // namespace

void FieldCodec<SplineInterpolation>::Read(const nlohmann::json& j, SplineInterpolation& out,
                                           FieldContext& ctx) {
    // A mode numbered 5 or higher is rejected until this count grows with it.
    out = static_cast<SplineInterpolation>(ReadEnumNumber(j, 5, "interpolation", ctx));
}

void FieldCodec<MovementDirection>::Read(const nlohmann::json& j, MovementDirection& out,
                                         FieldContext& ctx) {
    out = static_cast<MovementDirection>(ReadEnumNumber(j, 2, "direction", ctx));
}

void FieldCodec<SplinePoint>::Read(const nlohmann::json& j, SplinePoint& point, FieldContext& ctx) {
    // Keys absent from the JSON end up with a new point's defaults, not with what the target held
    // before.
    SplinePoint read;
    if (j.is_array()) {
        FieldCodec<Vector3>::Read(j, read.position, ctx);
        point = read;
        return;
    }
    if (!j.is_object())
        throw FieldError("expected a control point: [x, y, z] or {\"position\": [x, y, z], ...}");
    // Checked up front because the loop below sees only keys that are present. All other keys are
    // optional.
    if (!j.contains("position"))
        throw FieldError("control point needs \"position\"");
    // An unknown key throws, so a misspelt name can't silently leave a default in place.
    for (const auto& [key, value] : j.items()) {
        if (key == "position")
            ReadKey(value, "position", read.position, ctx);
        else if (key == "handleIn")
            ReadKey(value, "handleIn", read.handleIn, ctx);
        else if (key == "handleOut")
            ReadKey(value, "handleOut", read.handleOut, ctx);
        else if (key == "autoHandles")
            ReadKey(value, "autoHandles", read.autoHandles, ctx);
        else if (key == "startTension")
            ReadKey(value, "startTension", read.startTension, ctx);
        else if (key == "startContinuity")
            ReadKey(value, "startContinuity", read.startContinuity, ctx);
        else if (key == "startBias")
            ReadKey(value, "startBias", read.startBias, ctx);
        else if (key == "endTension")
            ReadKey(value, "endTension", read.endTension, ctx);
        else if (key == "endContinuity")
            ReadKey(value, "endContinuity", read.endContinuity, ctx);
        else if (key == "endBias")
            ReadKey(value, "endBias", read.endBias, ctx);
        else
            throw FieldError("unknown control point key \"" + key + "\"");
    }
    point = read;
}

// Handles are written even when autoHandles is set, though Refresh() recomputes those.
nlohmann::json FieldCodec<SplinePoint>::Write(const SplinePoint& point, FieldContext& ctx) {
    nlohmann::json j = nlohmann::json::object();
    j["position"] = FieldCodec<Vector3>::Write(point.position, ctx);
    j["handleIn"] = FieldCodec<Vector3>::Write(point.handleIn, ctx);
    j["handleOut"] = FieldCodec<Vector3>::Write(point.handleOut, ctx);
    j["autoHandles"] = point.autoHandles;
    j["startTension"] = point.startTension;
    j["startContinuity"] = point.startContinuity;
    j["startBias"] = point.startBias;
    j["endTension"] = point.endTension;
    j["endContinuity"] = point.endContinuity;
    j["endBias"] = point.endBias;
    return j;
}

}  // namespace Engine

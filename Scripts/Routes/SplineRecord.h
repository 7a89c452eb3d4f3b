#pragma once

#include <string>
#include <vector>

#include "engine/Math/Vector3.h"
#include "engine/Services/JsonFields.h"

// The vector of a spline record: {"x":…,"y":…,"z":…} in that order.
struct Vector3Serialize {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vector3Serialize() = default;
    Vector3Serialize(float x, float y, float z) : x(x), y(y), z(z) {}
    explicit Vector3Serialize(const Engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    explicit operator Engine::Vector3() const { return Engine::Vector3(x, y, z); }

    static void Describe(Engine::JsonFields<Vector3Serialize>& f) {
        f.Add("x", &Vector3Serialize::x)
            .Add("y", &Vector3Serialize::y)
            .Add("z", &Vector3Serialize::z);
    }
};

// One control point in a spline record; the fields are written in this order.
struct SplineSegment {
    Vector3Serialize Position, LocalPosition;
    float Distance = 0.0f, TF = 0.0f;
    Vector3Serialize HandleIn, HandleInPosition, HandleOut, HandleOutPosition;
    Vector3Serialize PrevCpLocalPos, NextCpLocalPos, NextCpLocalPosFU, NextCpHandleIn;
    float StartTension = 0.0f, StartContinuity = 0.0f, StartBias = 0.0f;
    float EndTension = 0.0f, EndContinuity = 0.0f, EndBias = 0.0f;

    static void Describe(Engine::JsonFields<SplineSegment>& f);
};

// The record of one spline; its text is hashed, so every byte is fixed.
struct SplineData {
    std::string Interpolation;
    bool Closed = false;
    float Tension = 0.0f, Continuity = 0.0f, Bias = 0.0f, Length = 0.0f;
    bool BaseRoute = false;
    std::vector<SplineSegment> Segments;
    std::vector<SplineSegment> ControlPoints;

    static void Describe(Engine::JsonFields<SplineData>& f);

    // The record's compact JSON text, byte for byte what the JSON service writes for it with
    // single-precision floats, written straight into one buffer (records of route splines
    // hold thousands of control points).
    std::string ToText() const;
};

#pragma once

#include "engine/Core/FieldCodec.h"
#include "engine/Math/Color.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector2.h"
#include "engine/Math/Vector3.h"
#include "engine/Math/Vector4.h"

namespace Engine {

namespace Codec {
// Reads an array of exactly n finite numbers.
void ReadNumbers(const nlohmann::json& j, float* out, std::size_t n, const char* what);
}  // namespace Codec

// Vectors are arrays [x, y(, z(, w))] in scene data.
template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::json& j, Vector2& v, FieldContext&) {
        float a[2];
        Codec::ReadNumbers(j, a, 2, "[x, y]");
        v = Vector2(a[0], a[1]);
    }
    static nlohmann::json Write(const Vector2& v, FieldContext&) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::json& j, Vector3& v, FieldContext&) {
        float a[3];
        Codec::ReadNumbers(j, a, 3, "[x, y, z]");
        v = Vector3(a[0], a[1], a[2]);
    }
    static nlohmann::json Write(const Vector3& v, FieldContext&) { return {v.x, v.y, v.z}; }
};

template <>
struct FieldCodec<Vector4> {
    static void Read(const nlohmann::json& j, Vector4& v, FieldContext&) {
        float a[4];
        Codec::ReadNumbers(j, a, 4, "[x, y, z, w]");
        v = Vector4(a[0], a[1], a[2], a[3]);
    }
    static nlohmann::json Write(const Vector4& v, FieldContext&) { return {v.x, v.y, v.z, v.w}; }
};

// Rotations are Euler angles in degrees [x, y, z].
template <>
struct FieldCodec<Quaternion> {
    static void Read(const nlohmann::json& j, Quaternion& q, FieldContext&) {
        float a[3];
        Codec::ReadNumbers(j, a, 3, "Euler angles [x, y, z]");
        q = Quaternion::Euler(a[0], a[1], a[2]);
    }
    static nlohmann::json Write(const Quaternion& q, FieldContext&) {
        Vector3 e = q.eulerAngles();
        return {e.x, e.y, e.z};
    }
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& j, Color& c, FieldContext&);
    static nlohmann::json Write(const Color& c, FieldContext&) { return {c.r, c.g, c.b, c.a}; }
};

}  // namespace Engine

#pragma once

#include "engine/Core/FieldCodec.h"
#include "engine/Math/Rect.h"
#include "engine/UI/RectOffset.h"

namespace Engine {

// A rectangle in data: [x, y, width, height].
template <>
struct FieldCodec<Rect> {
    static void Read(const nlohmann::json& j, Rect& out, FieldContext&);
    static nlohmann::json Write(const Rect& v, FieldContext&) {
        return {v.x, v.y, v.width, v.height};
    }
};

// Padding in data: [left, right, top, bottom].
template <>
struct FieldCodec<RectOffset> {
    static void Read(const nlohmann::json& j, RectOffset& out, FieldContext&);
    static nlohmann::json Write(const RectOffset& v, FieldContext&) {
        return {v.left, v.right, v.top, v.bottom};
    }
};

}  // namespace Engine

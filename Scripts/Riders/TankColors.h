#pragma once

#include "engine/Core/FieldCodec.h"
#include "engine/Math/Color.h"

// The colours of a rider's energy-tank gauge: low, getting low, and the rest.
struct TankColors {
    Engine::Color red{0.9f, 0.15f, 0.1f, 1.0f};
    Engine::Color orange{1.0f, 0.6f, 0.0f, 1.0f};
    Engine::Color normal{1.0f, 1.0f, 1.0f, 1.0f};

    bool operator==(const TankColors&) const = default;
};

namespace Engine {

// In data: an object with any of "red", "orange" and "normal".
template <>
struct FieldCodec<TankColors> {
    static void Read(const nlohmann::json& j, TankColors& out, FieldContext& ctx);
    static nlohmann::json Write(const TankColors& v, FieldContext& ctx);
};

}  // namespace Engine

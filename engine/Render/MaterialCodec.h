#pragma once

#include <memory>

#include "engine/Core/FieldCodec.h"
#include "engine/Render/Material.h"

namespace Engine {

// A material in scene data: {"name", "color", "emissionColor", "renderQueue"}, each optional;
// every renderer read from data gets a material of its own.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<Material>& out, FieldContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<Material>& m, FieldContext& ctx);
};

}  // namespace Engine

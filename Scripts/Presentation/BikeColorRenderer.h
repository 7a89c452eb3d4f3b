#pragma once

#include <memory>
#include <string>

#include "engine/Core/HandleCodec.h"
#include "engine/Render/Material.h"
#include "engine/Render/Renderer.h"

// One paintable part of a bike: a material of one of its renderers that answers to a kit
// colour property.
struct BikeColorRenderer {
    Engine::Handle<Engine::Renderer> renderer;
    int materialIndex = -1;
    std::string propertyId;
    std::string propertyLabel;
    // The working copy the kit's colours paint, and the material as authored.
    std::shared_ptr<Engine::Material> tempMaterial;
    std::shared_ptr<Engine::Material> startMaterial;
};

namespace Engine {

// In data: {"renderer": {"ref": path}, "materialIndex": n, "propertyId": id,
// "propertyLabel": text}.
template <>
struct FieldCodec<BikeColorRenderer> {
    static void Read(const nlohmann::json& j, BikeColorRenderer& out, FieldContext& ctx) {
        if (!j.is_object())
            throw FieldError("expected a paintable part (an object)");
        if (j.contains("renderer"))
            FieldCodec<Handle<Renderer>>::Read(j["renderer"], out.renderer, ctx);
        if (j.contains("materialIndex"))
            FieldCodec<int>::Read(j["materialIndex"], out.materialIndex, ctx);
        if (j.contains("propertyId"))
            FieldCodec<std::string>::Read(j["propertyId"], out.propertyId, ctx);
        if (j.contains("propertyLabel"))
            FieldCodec<std::string>::Read(j["propertyLabel"], out.propertyLabel, ctx);
    }
    static nlohmann::json Write(const BikeColorRenderer& v, FieldContext& ctx) {
        return {{"renderer", FieldCodec<Handle<Renderer>>::Write(v.renderer, ctx)},
                {"materialIndex", v.materialIndex},
                {"propertyId", v.propertyId},
                {"propertyLabel", v.propertyLabel}};
    }
};

}  // namespace Engine

/*
 * Converts a material to and from scene JSON. Read fills a fresh Material and hands it over after
 * the last field has parsed, so a thrown FieldError leaves the target as it was.
 */
#include "engine/Render/MaterialCodec.h"

#include "engine/Core/MathCodecs.h"

namespace Engine {

void FieldCodec<std::shared_ptr<Material>>::Read(const nlohmann::json& j,
                                                 std::shared_ptr<Material>& out,
                                                 FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError(R"(expected a material {"name", "color", "emissionColor", ...})");
    // Keys missing from the data keep the defaults of Material, such as a white colour and queue
    // 2000.
    auto material = std::make_shared<Material>();
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string())
            throw FieldError("a material's name must be text");
        material->name = it->get<std::string>();
    }
    if (auto it = j.find("color"); it != j.end())
        FieldCodec<Color>::Read(*it, material->color, ctx);
    if (auto it = j.find("emissionColor"); it != j.end()) {
        FieldCodec<Color>::Read(*it, material->emissionColor, ctx);
        // Naming an emission colour is what switches emission on.
        material->emission = true;
    }
    if (auto it = j.find("renderQueue"); it != j.end())
        FieldCodec<int>::Read(*it, material->renderQueue, ctx);
    out = std::move(material);
}

nlohmann::json FieldCodec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& m,
                                                            FieldContext& ctx) {
    if (!m)
        return nullptr;
    nlohmann::json j{{"name", m->name},
                     {"color", FieldCodec<Color>::Write(m->color, ctx)},
                     {"renderQueue", m->renderQueue}};
    // Written only while emission is on, because reading the key back would switch it on.
    if (m->emission)
        j["emissionColor"] = FieldCodec<Color>::Write(m->emissionColor, ctx);
    return j;
}

}  // namespace Engine

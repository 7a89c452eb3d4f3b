#pragma once

#include <string>

#include "engine/Core/FieldCodec.h"
#include "engine/Core/Handle.h"

namespace Engine {

class GameObject;
class Transform;

// A field naming a template of the content index: {"template": "Name"} in scene data.
struct TemplateRef {
    std::string name;

    bool Empty() const { return name.empty(); }
    // A new copy in the active scene, under `parent` when given; missing when the template
    // is unknown or broken (logged).
    Handle<GameObject> Instantiate(Transform* parent = nullptr) const;
};

template <>
struct FieldCodec<TemplateRef> {
    static void Read(const nlohmann::json& j, TemplateRef& out, FieldContext&) {
        if (j.is_null()) {
            out.name.clear();
            return;
        }
        if (!j.is_object() || !j.contains("template") || !j["template"].is_string()) {
            throw FieldError(R"(expected a template {"template": "Name"} or null)");
        }
        out.name = j["template"].get<std::string>();
    }
    static nlohmann::json Write(const TemplateRef& v, FieldContext&) {
        if (v.name.empty())
            return nullptr;
        return {{"template", v.name}};
    }
};

}  // namespace Engine

#pragma once

#include <string>

#include "engine/Core/FieldCodec.h"

namespace Engine {

// One entry of a dropdown: its text and an optional sprite name.
struct DropdownOption {
    std::string text;
    std::string image;
    bool operator==(const DropdownOption&) const = default;
};

// In data: "text", or {"text": "...", "image": "..."}.
template <>
struct FieldCodec<DropdownOption> {
    static void Read(const nlohmann::json& j, DropdownOption& out, FieldContext& ctx);
    static nlohmann::json Write(const DropdownOption& v, FieldContext&) {
        return {{"text", v.text}, {"image", v.image}};
    }
};

}  // namespace Engine

/*
 * Reads a dropdown entry from either a bare string or an object. The target is reset first, so a
 * bare string or a missing key leaves the other fields empty rather than at their earlier values.
 */
#include "engine/UI/DropdownOption.h"

namespace Engine {

void FieldCodec<DropdownOption>::Read(const nlohmann::json& j, DropdownOption& out,
                                      FieldContext& ctx) {
    out = DropdownOption{};
    if (j.is_string()) {
        out.text = j.get<std::string>();
        return;
    }
    if (!j.is_object())
        throw FieldError(R"(expected "text" or {"text": ..., "image": ...})");
    for (const auto& [key, value] : j.items()) {
        if (key == "text")
            FieldCodec<std::string>::Read(value, out.text, ctx);
        else if (key == "image")
            FieldCodec<std::string>::Read(value, out.image, ctx);
        else
            throw FieldError("unknown key " + key);
    }
}

}  // namespace Engine

/*
 * Reads and writes the three gauge colours as one JSON object, leaving the format of each colour
 * to the Color codec.
 */
#include "Scripts/Riders/TankColors.h"

#include "engine/Core/MathCodecs.h"

namespace Engine {

void FieldCodec<TankColors>::Read(const nlohmann::json& j, TankColors& out, FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected an object of colours");
    // Only keys present in the object are written, so an object with "red" alone leaves orange and
    // normal as the caller had them.
    for (const auto& [key, value] : j.items()) {
        Color* target = key == "red"      ? &out.red
                        : key == "orange" ? &out.orange
                        : key == "normal" ? &out.normal
                                          : nullptr;
        if (target == nullptr)
            throw FieldError(key + ": unknown key");
        try {
            FieldCodec<Color>::Read(value, *target, ctx);
        } catch (const FieldError& e) {
            // The key goes in front of the inner message, so the error tells which colour was
            // malformed.
            throw FieldError(key + ": " + e.what());
        }
    }
}

nlohmann::json FieldCodec<TankColors>::Write(const TankColors& v, FieldContext& ctx) {
    return {{"red", FieldCodec<Color>::Write(v.red, ctx)},
            {"orange", FieldCodec<Color>::Write(v.orange, ctx)},
            {"normal", FieldCodec<Color>::Write(v.normal, ctx)}};
}

}  // namespace Engine

/*
 * Turns a set of widget tints into a JSON object and back, handing the colours and numbers to the
 * codecs of their own types. Reading goes key by key over what the data holds, so a field that is
 * left out keeps the value it had in the target.
 */
#include "engine/UI/ColorBlock.h"

#include "engine/Core/MathCodecs.h"

namespace Engine {

void FieldCodec<ColorBlock>::Read(const nlohmann::json& j, ColorBlock& out, FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected an object of colours");
    for (const auto& [key, value] : j.items()) {
        // Errors are caught per key so that the message can name the field: a key "tint" ends as
        // "tint: unknown key", and a bad colour gets its key in front of the colour codec's own
        // text. Fields read before the failure stay changed.
        try {
            if (key == "normalColor")
                FieldCodec<Color>::Read(value, out.normalColor, ctx);
            else if (key == "highlightedColor")
                FieldCodec<Color>::Read(value, out.highlightedColor, ctx);
            else if (key == "pressedColor")
                FieldCodec<Color>::Read(value, out.pressedColor, ctx);
            else if (key == "disabledColor")
                FieldCodec<Color>::Read(value, out.disabledColor, ctx);
            else if (key == "colorMultiplier")
                FieldCodec<float>::Read(value, out.colorMultiplier, ctx);
            else if (key == "fadeDuration")
                FieldCodec<float>::Read(value, out.fadeDuration, ctx);
            else
                throw FieldError("unknown key");
        } catch (const FieldError& e) {
            throw FieldError(key + ": " + e.what());
        }
    }
}

nlohmann::json FieldCodec<ColorBlock>::Write(const ColorBlock& v, FieldContext& ctx) {
    return {{"normalColor", FieldCodec<Color>::Write(v.normalColor, ctx)},
            {"highlightedColor", FieldCodec<Color>::Write(v.highlightedColor, ctx)},
            {"pressedColor", FieldCodec<Color>::Write(v.pressedColor, ctx)},
            {"disabledColor", FieldCodec<Color>::Write(v.disabledColor, ctx)},
            {"colorMultiplier", v.colorMultiplier},
            {"fadeDuration", v.fadeDuration}};
}

}  // namespace Engine

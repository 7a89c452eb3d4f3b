/*
 * Reads rectangles and padding from four numbers each, in the order the header's Write functions
 * emit them; changing one side alone would misread saved data.
 */
#include "engine/UI/UICodecs.h"

#include "engine/Core/MathCodecs.h"

namespace Engine {

void FieldCodec<Rect>::Read(const nlohmann::json& j, Rect& out, FieldContext&) {
    float a[4];
    Codec::ReadNumbers(j, a, 4, "[x, y, width, height]");
    out = Rect(a[0], a[1], a[2], a[3]);
}

void FieldCodec<RectOffset>::Read(const nlohmann::json& j, RectOffset& out, FieldContext&) {
    float a[4];
    Codec::ReadNumbers(j, a, 4, "[left, right, top, bottom]");
    out = RectOffset{a[0], a[1], a[2], a[3]};
}

}  // namespace Engine

/*
 * Checks number arrays and colours from scene data and turns them into floats, throwing FieldError
 * for a wrong shape.
 */
#include "engine/Core/MathCodecs.h"

#include <cmath>
#include <string>

namespace Engine {

// Elements are stored as they pass, so [1, 2, "x"] with n = 3 fills two floats before it throws;
// callers read into a local array and assign afterwards.
void Codec::ReadNumbers(const nlohmann::json& j, float* out, std::size_t n, const char* what) {
    if (!j.is_array() || j.size() != n)
        throw FieldError(std::string("expected ") + what);
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number())
            throw FieldError(std::string("expected numbers in ") + what);
        double v = j[i].get<double>();
        if (!std::isfinite(v))
            throw FieldError("expected finite numbers");
        out[i] = static_cast<float>(v);
    }
}

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& c, FieldContext&) {
    if (j.is_string()) {
        if (!TryParseHtmlString(j.get<std::string>(), c)) {
            throw FieldError("expected a colour like \"#RRGGBB\"");
        }
        return;
    }
    if (j.is_array() && j.size() == 3) {
        float a[3];
        Codec::ReadNumbers(j, a, 3, "[r, g, b]");
        c = Color(a[0], a[1], a[2], 1.0f);
        return;
    }
    // Arrays of other lengths end here too, so [1, 2] is refused with the four-number form in the
    // message.
    float a[4];
    Codec::ReadNumbers(j, a, 4, "[r, g, b, a]");
    c = Color(a[0], a[1], a[2], a[3]);
}

}  // namespace Engine

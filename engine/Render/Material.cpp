/*
 * Looks up a material's named numbers, colours and keywords. A name that was not set gives the
 * caller's fallback, or off for a keyword, and looking adds no entry.
 */
#include "engine/Render/Material.h"

namespace Engine {

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats.find(property);
    return it == floats.end() ? fallback : it->second;
}

Color Material::GetColor(std::string_view property, const Color& fallback) const {
    auto it = colors.find(property);
    return it == colors.end() ? fallback : it->second;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    auto it = keywords.find(keyword);
    return it != keywords.end() && it->second;
}

}  // namespace Engine

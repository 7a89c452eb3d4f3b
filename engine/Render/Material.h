#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Math/Color.h"

namespace Engine {

class Texture2D;

// How a surface is drawn: kept as plain state headless, drawn by the desktop back end.
// Materials are shared by reference; a copy is made with Clone when one renderer needs its
// own colours.
class Material {
public:
    explicit Material(std::string name = {}) : name(std::move(name)) {}

    std::string name;
    std::string shader = "Standard";
    // Draw order: 2000 opaque geometry, 3000 and above transparent surfaces.
    int renderQueue = 2000;
    Color color = Color::white;
    Color emissionColor = Color::black;
    bool emission = false;
    std::shared_ptr<Texture2D> mainTexture;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, bool, std::less<>> keywords;

    void SetFloat(std::string_view property, float value) { floats[std::string(property)] = value; }
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    void SetColor(std::string_view property, const Color& value) {
        colors[std::string(property)] = value;
    }
    Color GetColor(std::string_view property, const Color& fallback = Color::black) const;
    void EnableKeyword(std::string_view keyword) { keywords[std::string(keyword)] = true; }
    void DisableKeyword(std::string_view keyword) { keywords[std::string(keyword)] = false; }
    bool IsKeywordEnabled(std::string_view keyword) const;

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};

}  // namespace Engine

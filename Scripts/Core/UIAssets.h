#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Math/Vector2.h"
#include "engine/Render/Texture2D.h"
#include "engine/Services/Png.h"
#include "engine/UI/UIAnimationClip.h"

// Interface assets the data store's pool hands out (Vendor::GetAndPool). Each LoadResource
// answers null for a file it cannot read.

// An interface animation clip (a menu fade) stored as the clip's JSON.
struct UIClipAsset {
    std::string name;
    Engine::UIAnimationClip clip;
    static std::shared_ptr<UIClipAsset> LoadResource(const std::filesystem::path& file,
                                                     const std::string& name);
};

// A sprite by name, with its size in pixels (a PNG).
struct SpriteAsset {
    std::string name;
    Engine::Vector2 size;
    // The pixels, for drawing.
    std::shared_ptr<Engine::Texture2D> texture;
    static std::shared_ptr<SpriteAsset> LoadResource(const std::filesystem::path& file,
                                                     const std::string& name);
};

// A texture (a PNG), bottom row first as textures keep it.
struct TextureAsset {
    std::shared_ptr<Engine::Texture2D> texture;
    static std::shared_ptr<TextureAsset> LoadResource(const std::filesystem::path& file,
                                                      const std::string& name);
    // A texture of decoded PNG pixels (rows top to bottom), flipped to bottom row first.
    static std::shared_ptr<Engine::Texture2D> TextureOf(const Engine::Png::Image& image,
                                                        const std::string& name);
};

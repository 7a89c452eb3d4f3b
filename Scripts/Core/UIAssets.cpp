/*
 * Loads interface clips from JSON and images from PNG files into shared assets. ReadPng serves
 * both sprites and plain textures, and TextureOf turns its decoded bytes into an engine texture.
 * Clips are filled by the field codec, with NoReferences answering its requests for scene objects.
 * A loader returns null when its file cannot be read or decoded; the decoding failures are logged
 * here, the reading failures are not.
 */
#include "Scripts/Core/UIAssets.h"

#include "engine/Core/Log.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "engine/Services/Png.h"

namespace {

// Clip data carries no object references.
class NoReferences : public Engine::FieldContext {
public:
    Engine::GameObject* ResolvePath(const std::string&) override { return nullptr; }
    Engine::GameObject* ResolveId(std::uint64_t) override { return nullptr; }
    nlohmann::json WriteReference(const Engine::GameObject*) override { return nullptr; }
    // Runs the action at once, because the clip loader has no later step in which a stored one
    // would run.
    void Defer(std::function<void()> action) override { action(); }
};

// An empty result covers both an unreadable file and bytes that are not a PNG; the warning is
// given for the second case alone.
std::optional<Engine::Png::Image> ReadPng(const std::filesystem::path& file) {
    auto bytes = Engine::FileSystem::ReadFile(file);
    if (!bytes)
        return std::nullopt;
    auto image = Engine::Png::Decode(bytes.Value());
    if (!image) {
        Engine::Log::Warning("{} is not a readable PNG: {}", file.filename().string(),
                             image.Error());
        return std::nullopt;
    }
    return std::move(image).Value();
}

}  // namespace

std::shared_ptr<UIClipAsset> UIClipAsset::LoadResource(const std::filesystem::path& file,
                                                       const std::string& name) {
    auto text = Engine::FileSystem::ReadText(file);
    if (!text)
        return nullptr;
    auto document = Engine::Json::ParseUnordered(text.Value());
    if (!document) {
        Engine::Log::Error("The interface clip {} could not be read: {}", file.string(),
                           document.Error());
        return nullptr;
    }
    // An exception thrown while the fields are read becomes a logged null, the same result as for
    // a file that does not parse, so callers have one failure to handle.
    try {
        auto asset = std::make_shared<UIClipAsset>();
        asset->name = name;
        NoReferences context;
        Engine::FieldCodec<Engine::UIAnimationClip>::Read(document.Value(), asset->clip, context);
        // A name given in the file wins; the resource name fills in when the clip has none. The
        // asset's own name is the resource name either way.
        if (asset->clip.name.empty())
            asset->clip.name = name;
        return asset;
    } catch (const std::exception& e) {
        Engine::Log::Error("The interface clip {} could not be read: {}", name, e.what());
        return nullptr;
    }
}

std::shared_ptr<SpriteAsset> SpriteAsset::LoadResource(const std::filesystem::path& file,
                                                       const std::string& name) {
    auto image = ReadPng(file);
    if (!image)
        return nullptr;
    auto asset = std::make_shared<SpriteAsset>();
    asset->name = name;
    // The sprite's size is the image's pixel size, one unit per pixel.
    asset->size = {static_cast<float>(image->width), static_cast<float>(image->height)};
    asset->texture = TextureAsset::TextureOf(*image, name);
    return asset;
}

std::shared_ptr<TextureAsset> TextureAsset::LoadResource(const std::filesystem::path& file,
                                                         const std::string& name) {
    auto image = ReadPng(file);
    if (!image)
        return nullptr;
    auto asset = std::make_shared<TextureAsset>();
    asset->texture = TextureOf(*image, name);
    return asset;
}

// Expects four bytes per pixel in image.rgba, for width times height pixels; the loops index it
// without checking its length.
std::shared_ptr<Engine::Texture2D> TextureAsset::TextureOf(const Engine::Png::Image& image,
                                                           const std::string& name) {
    auto texture = std::make_shared<Engine::Texture2D>(image.width, image.height);
    texture->name = name;
    std::vector<Engine::Color32> pixels(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        // Rows are copied in reverse order: in an image 4 pixels high, texture row 0 takes source
        // row 3 and row 3 takes source row 0. Without this the picture would be upside down.
        const int sourceRow = image.height - 1 - y;
        for (int x = 0; x < image.width; ++x) {
            // Byte offset of the pixel's red value, with green, blue and alpha after it: width 10,
            // source row 2 and x 3 give (20 + 3) * 4 = 92. The cast comes first so that the
            // product is computed in size_t rather than int.
            const std::size_t at = (static_cast<std::size_t>(sourceRow) * image.width + x) * 4;
            pixels[static_cast<std::size_t>(y) * image.width + x] = Engine::Color32(
                image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]);
        }
    }
    texture->SetPixels(std::move(pixels));
    return texture;
}

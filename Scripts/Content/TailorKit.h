#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Render/Material.h"
#include "engine/Render/Texture2D.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"
#include "engine/Services/Png.h"

namespace Kelm {

// A garment texture painted in the kit designer, stored inside its kit item as a PNG file in
// Base64 text. The decoded texture and its material are made on first use and shared with
// every kit item of the same painting.
class TailorKit {
public:
    // Synced data may not make a texture beyond this size, whatever the PNG claims.
    static constexpr int MaxTextureSize = 2048;
    // Longest Base64 text that is decoded at all.
    static constexpr std::size_t MaxTextLength = std::size_t{32} * 1024 * 1024;

    std::optional<std::string> _textureDataB64;  // null when nothing is painted
    int width = 1024;
    int height = 1024;
    Engine::DateTime dateCreated;   // local time
    Engine::DateTime dateModified;  // local time

    static void Describe(Engine::JsonFields<TailorKit>& f) {
        // Read through the setter, so that reading into a kit in place lets go of the old
        // painting's texture and material.
        f.AddCustom(
            "_textureDataB64",
            [](const TailorKit& kit, Engine::JsonNode& node) {
                Engine::JsonValue<std::optional<std::string>>::Write(kit._textureDataB64, node);
            },
            [](const Engine::JsonNode& node, TailorKit& kit, Engine::JsonReadContext& context) {
                std::optional<std::string> text;
                if (!Engine::JsonValue<std::optional<std::string>>::Read(node, text, context)) {
                    return false;
                }
                kit.SetTextureDataB64(std::move(text));
                return true;
            });
        // The texture is made this size before any painting is decoded into it.
        f.AddInRange("width", &TailorKit::width, 1, Engine::Png::DefaultMaxDimension);
        f.AddInRange("height", &TailorKit::height, 1, Engine::Png::DefaultMaxDimension);
        f.Add("dateCreated", &TailorKit::dateCreated);
        f.Add("dateModified", &TailorKit::dateModified);
    }

    const std::optional<std::string>& TextureDataB64() const { return _textureDataB64; }
    // A different text first lets go of the old text's texture and material.
    void SetTextureDataB64(std::optional<std::string> text);

    // Null when the text is null or "", or does not hold a usable PNG (logged once per text).
    std::shared_ptr<Engine::Texture2D> Texture();
    // The transparent material showing the texture on a rider; null whenever Texture is.
    std::shared_ptr<Engine::Material> Material();

private:
    bool HasText() const { return _textureDataB64 && !_textureDataB64->empty(); }
    std::string Checksum() const;
    std::shared_ptr<Engine::Texture2D> Decode() const;
    void Discard();

    std::shared_ptr<Engine::Texture2D> texture;
    std::shared_ptr<Engine::Material> material;
    bool decodeFailed = false;
};

}  // namespace Kelm

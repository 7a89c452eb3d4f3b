/*
 * Turns the Base64 text of a painted kit into a texture and a material, on demand. The MD5 of the
 * text is the key under which both are shared through KitPaintCache, so kits with the same
 * painting decode it once while the entry lives. Material() builds on Texture(), and a change of
 * text drops both before the new text is stored.
 */
#include "Scripts/Content/TailorKit.h"

#include <utility>

#include "Scripts/Content/KitPaintCache.h"
#include "engine/Core/Log.h"
#include "engine/Render/BlendFactor.h"
#include "engine/Services/Base64.h"
#include "engine/Services/Digest.h"
#include "engine/Services/Png.h"

namespace Kelm {

void TailorKit::SetTextureDataB64(std::optional<std::string> text) {
    if (text == _textureDataB64) {
        return;
    }
    // Must come before the assignment: Discard() computes the cache key from the text still held,
    // and with the new text it would release the wrong entry.
    Discard();
    _textureDataB64 = std::move(text);
}

// Needs a text to be present, as the optional is dereferenced unchecked; callers test HasText() or
// hold a texture first.
std::string TailorKit::Checksum() const {
    return Engine::Digest::Md5Hex(std::string_view(*_textureDataB64));
}

std::shared_ptr<Engine::Texture2D> TailorKit::Decode() const {
    const std::string& text = *_textureDataB64;
    // Checked before decoding, so an oversized text costs no further memory.
    if (text.size() > MaxTextLength) {
        Engine::Log::Error("Painted kit texture: {} characters of Base64 is more than {}",
                           text.size(), MaxTextLength);
        return nullptr;
    }
    const auto bytes = Engine::Base64::Decode(text);
    if (!bytes) {
        Engine::Log::Error("Painted kit texture: the text is not Base64");
        return nullptr;
    }
    auto image = Engine::Png::Decode(*bytes, MaxTextureSize);
    if (!image) {
        Engine::Log::Error("Painted kit texture: {}", image.Error());
        return nullptr;
    }
    auto made = Engine::Texture2D::FromImage(image.Value());
    if (!made)
        Engine::Log::Error("Painted kit texture: the picture's pixels do not match its size");
    return made;
}

std::shared_ptr<Engine::Texture2D> TailorKit::Texture() {
    if (!HasText() || decodeFailed) {
        return nullptr;
    }
    if (texture) {
        return texture;
    }
    const std::string checksum = Checksum();
    KitPaintCache& cache = KitPaintCache::Instance();
    texture = cache.FindTexture(checksum);
    if (!texture) {
        texture = Decode();
        if (!texture) {
            // Remembered so that later calls return at once instead of decoding and logging again;
            // Discard() clears it.
            decodeFailed = true;
            return nullptr;
        }
        texture->name = checksum;
        cache.AddTexture(checksum, texture);
    }
    return texture;
}

std::shared_ptr<Engine::Material> TailorKit::Material() {
    if (material) {
        return material;
    }
    // A non-null texture also proves that there is a text, which Checksum() below depends on.
    const auto shown = Texture();
    if (!shown) {
        return nullptr;
    }
    const std::string checksum = Checksum();
    KitPaintCache& cache = KitPaintCache::Instance();
    material = cache.FindMaterial(checksum);
    if (!material) {
        material = std::make_shared<Engine::Material>(checksum);
        material->shader = "Standard";
        // Transparent mode: alpha blending, no depth writes, the transparent queue.
        material->SetFloat("_Mode", 3);
        material->SetFloat("_SrcBlend", static_cast<float>(Engine::BlendFactor::SrcAlpha));
        material->SetFloat("_DstBlend", static_cast<float>(Engine::BlendFactor::OneMinusSrcAlpha));
        material->SetFloat("_ZWrite", 0);
        material->SetFloat("_Glossiness", 0.2f);
        material->DisableKeyword("_ALPHATEST_ON");
        material->EnableKeyword("_ALPHABLEND_ON");
        material->DisableKeyword("_ALPHAPREMULTIPLY_ON");
        material->renderQueue = 3000;
        material->mainTexture = shown;
        cache.AddMaterial(checksum, material);
    }
    return material;
}

void TailorKit::Discard() {
    // Noted before the resets, because a kit that never took a texture or material has nothing to
    // release. Its own references go first, so they don't count as a remaining use when the cache
    // is asked to let go.
    const bool held = texture || material;
    texture.reset();
    material.reset();
    decodeFailed = false;
    // Only entries that no other kit item still uses leave the cache.
    if (held && HasText()) {
        KitPaintCache::Instance().Release(Checksum());
    }
}

}  // namespace Kelm

#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Render/Material.h"
#include "engine/Render/Texture2D.h"

namespace Kelm {

// The textures and materials of painted kits, keyed by the MD5 checksum of their Base64
// text, so that kit items with the same painting share one texture and one material. The
// kit items hold them; the cache only refers to them, so a texture or material lives while
// some kit item still uses it and goes when the last one lets go. Main thread only.
class KitPaintCache {
public:
    static KitPaintCache& Instance();

    // Null when none is cached or the last user let it go.
    std::shared_ptr<Engine::Texture2D> FindTexture(const std::string& checksum);
    void AddTexture(const std::string& checksum, const std::shared_ptr<Engine::Texture2D>& texture);
    std::shared_ptr<Engine::Material> FindMaterial(const std::string& checksum);
    void AddMaterial(const std::string& checksum,
                     const std::shared_ptr<Engine::Material>& material);
    // Drops the checksum's entries that no kit item uses any longer.
    void Release(const std::string& checksum);

    // Entries still in use, for diagnostics.
    std::size_t TextureCount() const;
    std::size_t MaterialCount() const;

private:
    std::map<std::string, std::weak_ptr<Engine::Texture2D>> textures;
    std::map<std::string, std::weak_ptr<Engine::Material>> materials;
};

}  // namespace Kelm

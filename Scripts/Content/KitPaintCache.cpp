/*
 * Keeps weak references to painted textures and materials under a checksum. A Find call turns the
 * reference into a shared one, so the caller becomes an owner. An Add call doesn't keep the object
 * alive, so the caller must hold its own pointer. Dead entries leave the maps on a Find or Release
 * for their checksum, not when the last owner goes.
 */
#include "Scripts/Content/KitPaintCache.h"

namespace Kelm {

namespace {

template <typename T>
std::shared_ptr<T> Lookup(std::map<std::string, std::weak_ptr<T>>& cache,
                          const std::string& checksum) {
    auto found = cache.find(checksum);
    if (found == cache.end()) {
        return nullptr;
    }
    auto live = found->second.lock();
    // The last owner has gone, so the leftover entry is erased and the caller gets null, as for an
    // unknown checksum.
    if (!live) {
        cache.erase(found);
    }
    return live;
}

template <typename T>
void DropUnused(std::map<std::string, std::weak_ptr<T>>& cache, const std::string& checksum) {
    auto found = cache.find(checksum);
    // An entry that still has an owner stays, so others sharing the painting keep finding it.
    if (found != cache.end() && found->second.expired()) {
        cache.erase(found);
    }
}

template <typename T>
std::size_t CountLive(const std::map<std::string, std::weak_ptr<T>>& cache) {
    std::size_t count = 0;
    for (const auto& [checksum, entry] : cache) {
        count += entry.expired() ? 0 : 1;
    }
    return count;
}

}  // namespace

KitPaintCache& KitPaintCache::Instance() {
    static KitPaintCache cache;
    return cache;
}

std::shared_ptr<Engine::Texture2D> KitPaintCache::FindTexture(const std::string& checksum) {
    return Lookup(textures, checksum);
}

void KitPaintCache::AddTexture(const std::string& checksum,
                               const std::shared_ptr<Engine::Texture2D>& texture) {
    textures[checksum] = texture;
}

std::shared_ptr<Engine::Material> KitPaintCache::FindMaterial(const std::string& checksum) {
    return Lookup(materials, checksum);
}

void KitPaintCache::AddMaterial(const std::string& checksum,
                                const std::shared_ptr<Engine::Material>& material) {
    materials[checksum] = material;
}

void KitPaintCache::Release(const std::string& checksum) {
    DropUnused(textures, checksum);
    DropUnused(materials, checksum);
}

std::size_t KitPaintCache::TextureCount() const {
    return CountLive(textures);
}

std::size_t KitPaintCache::MaterialCount() const {
    return CountLive(materials);
}

}  // namespace Kelm

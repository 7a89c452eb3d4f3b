#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>

namespace Engine {

class RenderTexture;
class Texture2D;

// GPU copies of textures, made on first use and uploaded again when a texture's version
// changes; render textures get a framebuffer with a depth buffer. Entries of textures that
// nobody holds any more are freed by Prune.
class GpuTextures {
public:
    GpuTextures();
    ~GpuTextures();
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    // The texture to sample for `texture` (white for none or an empty one).
    GLuint Texture(const std::shared_ptr<Texture2D>& texture);
    // The framebuffer to draw into for a created render texture, or 0 when it cannot be had.
    GLuint Framebuffer(const std::shared_ptr<RenderTexture>& target);
    GLuint White() const { return white; }
    void Prune();

private:
    struct Entry {
        std::weak_ptr<Texture2D> source;
        GLuint texture = 0;
        GLuint framebuffer = 0;
        GLuint depth = 0;
        std::uint64_t version = 0;
        int width = 0;
        int height = 0;
    };
    Entry& EntryFor(const std::shared_ptr<Texture2D>& texture);
    static void Free(Entry& entry);

    std::map<const Texture2D*, Entry> entries;
    GLuint white = 0;
};

}  // namespace Engine

/*
 * Keeps a GL texture for each engine texture, looked up by address, and a framebuffer as well for
 * render textures. Texture uploads pixels when the version differs, and hands render textures on
 * to Framebuffer, which makes their storage and remakes it when the size changes. Both find their
 * entry through EntryFor, which throws out what a dead texture left at the same address. Whatever
 * cannot be sampled is replaced by a single white pixel, so callers of Texture get a usable name
 * in each case.
 */
#include "engine/Desktop/GpuTextures.h"

#include <vector>

#include "engine/Core/Log.h"
#include "engine/Render/RenderTexture.h"

namespace Engine {

GpuTextures::GpuTextures() {
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const std::uint8_t pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The default minifying filter expects mipmaps, and a texture with just one level would count
    // as incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuTextures::~GpuTextures() {
    for (auto& [key, entry] : entries)
        Free(entry);
    glDeleteTextures(1, &white);
}

void GpuTextures::Free(Entry& entry) {
    if (entry.framebuffer != 0)
        glDeleteFramebuffers(1, &entry.framebuffer);
    if (entry.depth != 0)
        glDeleteRenderbuffers(1, &entry.depth);
    if (entry.texture != 0)
        glDeleteTextures(1, &entry.texture);
    // Zeroed names make a second Free harmless and tell Texture and Framebuffer to create the
    // objects again.
    entry.framebuffer = entry.depth = entry.texture = 0;
}

GpuTextures::Entry& GpuTextures::EntryFor(const std::shared_ptr<Texture2D>& texture) {
    // A missing key gets an empty entry, whose expired source differs from the texture, so first
    // use and a reused address are handled alike. The reference stays good while other entries are
    // added, as std::map does not move its elements.
    Entry& entry = entries[texture.get()];
    if (entry.source.lock() != texture) {
        // A new texture at the address of a freed one.
        Free(entry);
        entry = Entry{};
        entry.source = texture;
    }
    return entry;
}

GLuint GpuTextures::Texture(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
        return white;
    if (auto target = std::dynamic_pointer_cast<RenderTexture>(texture)) {
        // Called for its effect of creating the colour texture. If that failed the entry's texture
        // is 0, or there is no entry, and white is sampled instead.
        Framebuffer(target);
        auto it = entries.find(texture.get());
        return it != entries.end() && it->second.texture != 0 ? it->second.texture : white;
    }
    Entry& entry = EntryFor(texture);
    // The version is stored only after an upload, so a texture refused for its pixel count is
    // checked, and logged, again on each call.
    if (entry.texture != 0 && entry.version == texture->Version())
        return entry.texture;
    const int w = texture->Width();
    const int h = texture->Height();
    const auto& pixels = texture->Pixels();
    // The upload reads exactly width * height pixels: never more than the list holds.
    if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        Log::Error("Texture {} holds {} pixels for {} x {}; not drawn", texture->name,
                   pixels.size(), w, h);
        return white;
    }
    // The name is made once and reused: glTexImage2D replaces the storage, so a new version may
    // have another size.
    if (entry.texture == 0)
        glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    entry.version = texture->Version();
    entry.width = w;
    entry.height = h;
    return entry.texture;
}

GLuint GpuTextures::Framebuffer(const std::shared_ptr<RenderTexture>& target) {
    if (!target || !target->IsCreated())
        return 0;
    Entry& entry = EntryFor(target);
    // Only the size is compared, not the version: the contents come from drawing on the GPU, not
    // from an upload.
    if (entry.framebuffer != 0 && entry.width == target->Width() &&
        entry.height == target->Height())
        return entry.framebuffer;
    // The colour texture and the depth buffer must match in size, so a change replaces them
    // together with the framebuffer, and the old picture is lost.
    Free(entry);
    entry.width = target->Width();
    entry.height = target->Height();
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    // No pixels are given, so the contents are undefined until something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, entry.width, entry.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &entry.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.texture, 0);
    if (target->Depth() > 0) {
        glGenRenderbuffers(1, &entry.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, entry.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, entry.width, entry.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  entry.depth);
    }
    // The check applies to the framebuffer bound at that moment, so it has to come before the
    // unbinding. Making a target thus leaves the default framebuffer bound, and the caller must
    // bind the returned one itself.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("Render texture {} x {} cannot be drawn into", entry.width, entry.height);
        // Also clears the framebuffer name, so the next call tries again from the start.
        Free(entry);
        return 0;
    }
    return entry.framebuffer;
}

// An entry goes when its texture is gone, and also when a render texture still exists but is no
// longer created, which gives back its GPU memory early.
void GpuTextures::Prune() {
    for (auto it = entries.begin(); it != entries.end();) {
        auto source = it->second.source.lock();
        auto target = std::dynamic_pointer_cast<RenderTexture>(source);
        if (!source || (target && !target->IsCreated())) {
            Free(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Engine

#pragma once

#include "engine/Render/Texture2D.h"

namespace Engine {

// A texture a camera draws into. Headless it is plain state (size, depth bits, created or
// not); the desktop back end gives a created one a framebuffer on the GPU and shows it
// wherever the texture is used. Its pixel list is not kept in step with the GPU picture.
class RenderTexture : public Texture2D {
public:
    // Fails (std::invalid_argument) on a size out of range or depth bits other than 0, 16,
    // 24 or 32.
    RenderTexture(int width, int height, int depth);

    static constexpr int MaximumTargetSize = 8192;

    int Depth() const { return depth; }
    // Makes the texture usable as a camera target; true when it is.
    bool Create();
    // Frees the GPU copy; the object stays and can be created again.
    void Release();
    bool IsCreated() const { return created; }

private:
    int depth;
    bool created = false;
};

}  // namespace Engine

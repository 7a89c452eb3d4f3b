/*
 * Validates a render target's size and depth before Reinitialize uses them, and switches its
 * created state.
 */
#include "engine/Render/RenderTexture.h"

#include <stdexcept>

namespace Engine {

RenderTexture::RenderTexture(int width, int height, int depthBits) : depth(depthBits) {
    if (width <= 0 || height <= 0 || width > MaximumTargetSize || height > MaximumTargetSize)
        throw std::invalid_argument("render texture size out of range");
    if (depthBits != 0 && depthBits != 16 && depthBits != 24 && depthBits != 32)
        throw std::invalid_argument("render texture depth must be 0, 16, 24 or 32 bits");
    Reinitialize(width, height);
}

bool RenderTexture::Create() {
    // The flag changes before Apply, as in Release, so it already holds the new state during that
    // call.
    created = true;
    Apply();
    return true;
}

void RenderTexture::Release() {
    created = false;
    Apply();
}

}  // namespace Engine

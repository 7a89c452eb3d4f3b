#pragma once

#include <memory>

#include "engine/Desktop/GlProgram.h"
#include "engine/Desktop/MotionBlurPainter.h"
#include "engine/Desktop/PrecipitationPainter.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class Camera;
class GpuMeshes;
class GpuTextures;

// Draws the world: every live camera in depth order, into the screen or its target texture,
// with the renderers it sees (the same visibility rule as headless), lit by the main
// directional light, with the sky colour and linear fog of the scene's render settings, and
// the weather's rain and snow in front of it all. A camera drawing to the screen whose object
// has a post-processing volume with motion blur switched on is blurred.
class ScenePainter {
public:
    ScenePainter();

    // Returns the number of renderers drawn.
    int Draw(GpuTextures& textures, GpuMeshes& meshes, const Vector2& screenSize);

private:
    int DrawCamera(const Camera& camera, GpuTextures& textures, GpuMeshes& meshes,
                   const Vector2& screenSize);

    GlProgram program;
    PrecipitationPainter precipitation;
    MotionBlurPainter motionBlur;
};

}  // namespace Engine

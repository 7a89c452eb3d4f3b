#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Desktop/GlProgram.h"
#include "engine/Desktop/MotionBlurPainter.h"
#include "engine/Desktop/PrecipitationPainter.h"
#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Vector2.h"

namespace Engine {

class Camera;
class GpuMeshes;
class LODGroup;
class Light;
class Renderer;
class GpuTextures;

// Draws the world: every live camera in depth order, into the screen or its target texture,
// with the renderers it sees (the same visibility rule as headless), lit by the main
// directional light, with the sky colour and linear fog of the scene's render settings, and
// the weather's rain and snow in front of it all. A camera drawing to the screen whose object
// has a post-processing volume with motion blur switched on is blurred.
//
// Renderers of one mesh are drawn together, one instanced draw a part and texture, each
// instance with its own pose, colours, bones and blend-shape weights: opaque ones in any
// order (the depth test sorts them out), transparent ones only when they follow each other
// back to front. Skinned meshes are skinned and blended in the vertex shader. A single-sided
// part (Mesh::IsDoubleSided) is drawn without the faces turned away from the eye.
class ScenePainter {
public:
    ScenePainter();
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // Returns the number of renderers drawn.
    int Draw(GpuTextures& textures, GpuMeshes& meshes, const Vector2& screenSize);
    // The draw calls of the last Draw.
    int DrawCalls() const { return drawCalls; }

private:
    int DrawCamera(const Camera& camera, GpuTextures& textures, GpuMeshes& meshes,
                   const Vector2& screenSize);

    GlProgram rigid;
    GlProgram skinned;
    PrecipitationPainter precipitation;
    MotionBlurPainter motionBlur;
    GLuint instanceBuffer = 0;
    GLuint boneBuffer = 0;
    GLuint boneTexture = 0;
    int drawCalls = 0;
    // Bones beyond the driver's buffer texture size are drawn at rest.
    std::size_t maxBoneTexels = 0;
    // Kept between frames so their memory is reused.
    struct Lists;
    std::unique_ptr<Lists> lists;
    std::vector<float> instances;
    std::vector<float> boneRows;
    std::vector<Matrix4x4> skin;
    // This frame's renderers and main light, and each level-of-detail group's level for the
    // camera being drawn.
    std::vector<Renderer*> renderers;
    const Light* mainLight = nullptr;
    std::unordered_map<const LODGroup*, int> groupLevels;
};

}  // namespace Engine

#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/Math/Vector3.h"

namespace Engine {

class Mesh;

// GPU copies of meshes (position, normal, colour, texture coordinates, bone indices and
// weights), uploaded again when a mesh's version changes, with the offsets of a few blend
// shapes in a buffer texture so the vertex shader can mix them. A mesh that is not well
// formed is never uploaded.
class GpuMeshes {
public:
    // Blend shapes the vertex shader mixes; a mesh with more (or too many vertices for the
    // driver's buffer textures) is blended on the CPU.
    static constexpr int MaxGpuShapes = 8;

    struct Buffers {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        std::uint64_t version = 0;
        std::size_t indexCount = 0;
        int vertexCount = 0;
        // The shapes' offsets, shape after shape, one texel a vertex (none: 0).
        GLuint shapeBuffer = 0;
        GLuint shapeTexture = 0;
        int shapeCount = 0;
    };

    GpuMeshes() = default;
    ~GpuMeshes();
    GpuMeshes(const GpuMeshes&) = delete;
    GpuMeshes& operator=(const GpuMeshes&) = delete;

    // nullptr when the mesh cannot be drawn.
    const Buffers* Get(const std::shared_ptr<const Mesh>& mesh);
    // Buffers for a mesh drawn with vertices of its own (blend shapes mixed on the CPU), keyed
    // by `owner`; `vertices` is asked for only when `version` differs from the last upload's.
    const Buffers* GetDeformed(const void* owner, const std::shared_ptr<const Mesh>& mesh,
                               std::uint64_t version,
                               const std::function<std::vector<Vector3>()>& vertices);
    void Prune();

private:
    struct Entry {
        std::weak_ptr<const Mesh> source;
        Buffers buffers;
        std::uint64_t deformedVersion = 0;
        bool used = false;
    };
    static void Upload(Buffers& b, const Mesh& mesh, const std::vector<Vector3>& vertices);
    static void UploadShapes(Buffers& b, const Mesh& mesh);
    static void Free(Buffers& b);

    std::map<const Mesh*, Entry> entries;
    std::map<const void*, Entry> deformed;
};

}  // namespace Engine

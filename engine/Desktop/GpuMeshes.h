#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/Math/Vector3.h"

namespace Engine {

class Mesh;

// GPU copies of meshes (position, normal, colour, texture coordinates), uploaded again when
// a mesh's version changes. A mesh that is not well formed is never uploaded.
class GpuMeshes {
public:
    struct Buffers {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        std::uint64_t version = 0;
        std::size_t indexCount = 0;
    };

    GpuMeshes() = default;
    ~GpuMeshes();
    GpuMeshes(const GpuMeshes&) = delete;
    GpuMeshes& operator=(const GpuMeshes&) = delete;

    // nullptr when the mesh cannot be drawn.
    const Buffers* Get(const std::shared_ptr<const Mesh>& mesh);
    // Buffers for a mesh drawn with vertices of its own (blend shapes), keyed by `owner`.
    const Buffers* GetDeformed(const void* owner, const std::shared_ptr<const Mesh>& mesh,
                               const std::vector<Vector3>& vertices);
    void Prune();

private:
    struct Entry {
        std::weak_ptr<const Mesh> source;
        Buffers buffers;
    };
    static void Upload(Buffers& b, const Mesh& mesh, const std::vector<Vector3>& vertices);
    static void Free(Buffers& b);

    std::map<const Mesh*, Entry> entries;
    std::map<const void*, Entry> deformed;
    std::map<const void*, bool> usedDeformed;
};

}  // namespace Engine

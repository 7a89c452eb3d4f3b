/*
 * Turns meshes into vertex arrays with one interleaved vertex buffer and an index buffer, and
 * keeps them until their source is gone or they fall out of use. Get serves shared meshes by
 * address and adds a buffer texture of blend shape offsets; GetDeformed serves vertices already
 * moved on the CPU, by owner. Both go through Upload when a version differs. Prune does the
 * clearing out, and relies on the used mark that GetDeformed sets. The GL context must be current
 * in all of them, the destructor included.
 */
#include "engine/Desktop/GpuMeshes.h"

#include "engine/Render/Mesh.h"

namespace Engine {

namespace {
// position 3, normal 3, colour 4, uv 2, and for a skinned mesh bone indices 4, bone weights 4
constexpr int RigidFloats = 12;
constexpr int SkinnedFloats = 20;
// The position in this list is the attribute's index in the shader. The first four sizes add up to
// RigidFloats (3 + 3 + 4 + 2 = 12), all six to SkinnedFloats (20); a change to one must be made in
// the others and in the order Upload writes.
constexpr int AttributeSizes[] = {3, 3, 4, 2, 4, 4};
constexpr GLuint RigidAttributes = 4;
}  // namespace

GpuMeshes::~GpuMeshes() {
    for (auto& [k, e] : entries)
        Free(e.buffers);
    for (auto& [k, e] : deformed)
        Free(e.buffers);
}

// The reset at the end also clears the version and the counts, so freed buffers have vao 0, which
// makes the next request upload again.
void GpuMeshes::Free(Buffers& b) {
    if (b.vao != 0)
        glDeleteVertexArrays(1, &b.vao);
    if (b.vbo != 0)
        glDeleteBuffers(1, &b.vbo);
    if (b.ibo != 0)
        glDeleteBuffers(1, &b.ibo);
    if (b.shapeTexture != 0)
        glDeleteTextures(1, &b.shapeTexture);
    if (b.shapeBuffer != 0)
        glDeleteBuffers(1, &b.shapeBuffer);
    b = Buffers{};
}

void GpuMeshes::Upload(Buffers& b, const Mesh& mesh, const std::vector<Vector3>& vertices) {
    // The skinned layout needs exactly one bone weight entry for each vertex; with any other
    // number the mesh is uploaded as rigid.
    const bool skinned = !mesh.boneWeights.empty() && mesh.boneWeights.size() == vertices.size();
    const int floatsPerVertex = skinned ? SkinnedFloats : RigidFloats;
    std::vector<float> data;
    data.reserve(vertices.size() * static_cast<std::size_t>(floatsPerVertex));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // An absent array gets a default for every vertex. One that is present is indexed by
        // vertex number, which is why both callers test IsWellFormed before they come here.
        const Vector3 n = mesh.normals.empty() ? Vector3::up : mesh.normals[i];
        const Color c = mesh.colors.empty() ? Color::white : mesh.colors[i];
        const Vector2 uv = mesh.uv.empty() ? Vector2::zero : mesh.uv[i];
        data.insert(data.end(), {vertices[i].x, vertices[i].y, vertices[i].z, n.x, n.y, n.z, c.r,
                                 c.g, c.b, c.a, uv.x, uv.y});
        if (!skinned)
            continue;
        const Mesh::BoneWeight& w = mesh.boneWeights[i];
        // Bone indices go in as floats because the whole buffer is one float array, described as
        // GL_FLOAT below.
        for (std::uint16_t bone : w.bone)
            data.push_back(static_cast<float>(bone));
        data.insert(data.end(), w.weight.begin(), w.weight.end());
    }
    if (b.vao == 0) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
    }
    // The vertex array must be bound first: it records the index buffer binding and the attribute
    // pointers set from here on. It is unbound at the end so that later index buffer bindings do
    // not change it.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    // A rigid mesh leaves the bone attributes off: they read as a constant 0 (no bones).
    const GLsizei stride = floatsPerVertex * static_cast<GLsizei>(sizeof(float));
    std::size_t offset = 0;
    for (GLuint a = 0; a < std::size(AttributeSizes); ++a) {
        if (!skinned && a >= RigidAttributes) {
            // Switched off explicitly, since the same vertex array may have held a skinned version
            // of the mesh before.
            glDisableVertexAttribArray(a);
            continue;
        }
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, AttributeSizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        // Counted in floats: the attributes start at 0, 3, 6, 10, 12 and 16, the last two only
        // when skinned.
        offset += static_cast<std::size_t>(AttributeSizes[a]);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(std::uint32_t)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    b.indexCount = mesh.triangles.size();
    b.vertexCount = static_cast<int>(vertices.size());
    b.version = mesh.Version();
}

void GpuMeshes::UploadShapes(Buffers& b, const Mesh& mesh) {
    // Set to 0 before the checks, so an early return means no shapes on the GPU, even if a buffer
    // from an earlier version is still there.
    b.shapeCount = 0;
    const int count = mesh.BlendShapeCount();
    GLint texels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &texels);
    // One texel is needed per shape and vertex: 8 shapes of 10000 vertices take 80000, more than
    // the 65536 that OpenGL guarantees, so the driver's own limit decides.
    if (count == 0 || count > MaxGpuShapes ||
        static_cast<std::size_t>(count) * mesh.vertices.size() > static_cast<std::size_t>(texels))
        return;
    std::vector<float> offsets;
    offsets.reserve(static_cast<std::size_t>(count) * mesh.vertices.size() * 4);
    for (const Mesh::BlendShape& shape : mesh.blendShapes) {
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
            // A shape of the wrong length adds nothing, as on the CPU.
            const Vector3 d = shape.deltaVertices.size() == mesh.vertices.size()
                                  ? shape.deltaVertices[v]
                                  : Vector3::zero;
            // The fourth float only fills up the RGBA32F texel. Vertex v of shape s ends up at
            // texel s * vertexCount + v.
            offsets.insert(offsets.end(), {d.x, d.y, d.z, 0.0f});
        }
    }
    if (b.shapeBuffer == 0) {
        glGenBuffers(1, &b.shapeBuffer);
        glGenTextures(1, &b.shapeTexture);
    }
    glBindBuffer(GL_TEXTURE_BUFFER, b.shapeBuffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(offsets.size() * sizeof(float)),
                 offsets.data(), GL_STATIC_DRAW);
    glBindTexture(GL_TEXTURE_BUFFER, b.shapeTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, b.shapeBuffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    b.shapeCount = count;
}

const GpuMeshes::Buffers* GpuMeshes::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->triangles.empty())
        return nullptr;
    Entry& e = entries[mesh.get()];
    // The key is a bare address, which a new mesh can get after an old one is freed. The weak
    // pointer tells them apart, and a fresh entry, whose pointer is empty, takes the same path.
    if (e.source.lock() != mesh) {
        Free(e.buffers);
        e.source = mesh;
    }
    if (e.buffers.vao == 0 || e.buffers.version != mesh->Version()) {
        // The stored version is left as it was, so a malformed mesh is tested again on each call
        // and is uploaded once it is well formed.
        if (!mesh->IsWellFormed())
            return nullptr;
        Upload(e.buffers, *mesh, mesh->vertices);
        UploadShapes(e.buffers, *mesh);
    }
    return &e.buffers;
}

const GpuMeshes::Buffers* GpuMeshes::GetDeformed(
    const void* owner, const std::shared_ptr<const Mesh>& mesh, std::uint64_t version,
    const std::function<std::vector<Vector3>()>& vertices) {
    if (!mesh || mesh->triangles.empty() || !mesh->IsWellFormed())
        return nullptr;
    Entry& e = deformed[owner];
    // The buffers are kept only if the mesh object, its own version and the caller's deformation
    // version are all unchanged; a change in the mesh alone can alter normals, colours or
    // triangles. UploadShapes is not called here, so shapeCount stays 0 for vertices that are
    // already blended.
    if (e.source.lock() != mesh || e.buffers.vao == 0 || e.buffers.version != mesh->Version() ||
        e.deformedVersion != version) {
        const std::vector<Vector3> moved = vertices();
        // The triangles and the other arrays belong to the original vertices, so a list of another
        // length cannot be combined with them.
        if (moved.size() != mesh->vertices.size())
            return nullptr;
        e.source = mesh;
        e.deformedVersion = version;
        Upload(e.buffers, *mesh, moved);
    }
    e.used = true;
    return &e.buffers;
}

// Shared meshes go when their last owner does. A deformed copy goes when no GetDeformed succeeded
// for it since the previous Prune: each pass clears the mark that the next one looks for, so
// calling this twice within a frame would drop copies still in use.
void GpuMeshes::Prune() {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.source.expired()) {
            Free(it->second.buffers);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    // Deformed copies live while their renderer draws every frame.
    for (auto it = deformed.begin(); it != deformed.end();) {
        if (!it->second.used) {
            Free(it->second.buffers);
            it = deformed.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace Engine

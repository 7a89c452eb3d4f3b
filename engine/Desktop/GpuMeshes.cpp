#include "engine/Desktop/GpuMeshes.h"

#include "engine/Render/Mesh.h"

namespace Engine {

namespace {
constexpr int FloatsPerVertex = 12;  // position 3, normal 3, colour 4, uv 2
}

GpuMeshes::~GpuMeshes() {
    for (auto& [k, e] : entries)
        Free(e.buffers);
    for (auto& [k, e] : deformed)
        Free(e.buffers);
}

void GpuMeshes::Free(Buffers& b) {
    if (b.vao != 0)
        glDeleteVertexArrays(1, &b.vao);
    if (b.vbo != 0)
        glDeleteBuffers(1, &b.vbo);
    if (b.ibo != 0)
        glDeleteBuffers(1, &b.ibo);
    b = Buffers{};
}

void GpuMeshes::Upload(Buffers& b, const Mesh& mesh, const std::vector<Vector3>& vertices) {
    std::vector<float> data;
    data.reserve(vertices.size() * FloatsPerVertex);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3 n = mesh.normals.empty() ? Vector3::up : mesh.normals[i];
        const Color c = mesh.colors.empty() ? Color::white : mesh.colors[i];
        const Vector2 uv = mesh.uv.empty() ? Vector2::zero : mesh.uv[i];
        data.insert(data.end(), {vertices[i].x, vertices[i].y, vertices[i].z, n.x, n.y, n.z, c.r,
                                 c.g, c.b, c.a, uv.x, uv.y});
    }
    if (b.vao == 0) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        const GLsizei stride = FloatsPerVertex * sizeof(float);
        const int sizes[4] = {3, 3, 4, 2};
        std::size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
            offset += static_cast<std::size_t>(sizes[a]);
        }
    } else {
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(std::uint32_t)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    b.indexCount = mesh.triangles.size();
    b.version = mesh.Version();
}

const GpuMeshes::Buffers* GpuMeshes::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->triangles.empty())
        return nullptr;
    Entry& e = entries[mesh.get()];
    if (e.source.lock() != mesh) {
        Free(e.buffers);
        e.source = mesh;
    }
    if (e.buffers.vao == 0 || e.buffers.version != mesh->Version()) {
        if (!mesh->IsWellFormed())
            return nullptr;
        Upload(e.buffers, *mesh, mesh->vertices);
    }
    return &e.buffers;
}

const GpuMeshes::Buffers* GpuMeshes::GetDeformed(const void* owner,
                                                 const std::shared_ptr<const Mesh>& mesh,
                                                 const std::vector<Vector3>& vertices) {
    if (!mesh || mesh->triangles.empty() || !mesh->IsWellFormed() ||
        vertices.size() != mesh->vertices.size())
        return nullptr;
    Entry& e = deformed[owner];
    e.source = mesh;
    Upload(e.buffers, *mesh, vertices);
    usedDeformed[owner] = true;
    return &e.buffers;
}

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
        if (!usedDeformed[it->first]) {
            Free(it->second.buffers);
            usedDeformed.erase(it->first);
            it = deformed.erase(it);
        } else {
            usedDeformed[it->first] = false;
            ++it;
        }
    }
}

}  // namespace Engine

/*
 * Keeps up and checks the lists that make up a mesh. The bounds are stored rather than worked out
 * on request, so RecalculateBounds must follow an edit of the vertices before GetBounds is right
 * again. Clear and RecalculateNormals mark the change themselves, while RecalculateBounds leaves
 * that to its caller.
 */
#include "engine/Render/Mesh.h"

namespace Engine {

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    colors.clear();
    uv.clear();
    triangles.clear();
    subMeshStarts.clear();
    blendShapes.clear();
    boneWeights.clear();
    singleSided.clear();
    bounds = Bounds();
    MarkChanged();
}

int Mesh::SubMeshCount() const {
    // A mesh with no starts counts as one sub-mesh even when it has no triangles.
    return subMeshStarts.empty() ? 1 : static_cast<int>(subMeshStarts.size());
}

std::pair<std::size_t, std::size_t> Mesh::SubMeshRange(int subMesh) const {
    if (subMeshStarts.empty())
        return subMesh == 0 ? std::pair<std::size_t, std::size_t>{0, triangles.size()}
                            : std::pair<std::size_t, std::size_t>{0, 0};
    if (subMesh < 0 || subMesh >= static_cast<int>(subMeshStarts.size()))
        return {0, 0};
    // Starts past the end of the list are pulled back to it, so the range stays inside triangles.
    // With starts {0, 6} and 15 indices, sub-mesh 0 is [0, 6) and sub-mesh 1 is [6, 15).
    std::size_t first =
        std::min(subMeshStarts[static_cast<std::size_t>(subMesh)], triangles.size());
    std::size_t last = static_cast<std::size_t>(subMesh + 1) < subMeshStarts.size()
                           ? subMeshStarts[static_cast<std::size_t>(subMesh) + 1]
                           : triangles.size();
    // An end that comes before its start gives an empty range instead of a negative one.
    last = std::min(std::max(last, first), triangles.size());
    return {first, last};
}

bool Mesh::IsDoubleSided(int subMesh) const {
    return subMesh < 0 || static_cast<std::size_t>(subMesh) >= singleSided.size() ||
           !singleSided[static_cast<std::size_t>(subMesh)];
}

bool Mesh::IsWellFormed() const {
    const std::size_t n = vertices.size();
    if ((!normals.empty() && normals.size() != n) || (!colors.empty() && colors.size() != n) ||
        (!uv.empty() && uv.size() != n) || (!boneWeights.empty() && boneWeights.size() != n) ||
        triangles.size() % 3 != 0)
        return false;
    for (std::uint32_t index : triangles) {
        if (index >= n)
            return false;
    }
    // A blend shape has no empty form: it needs an offset for each vertex.
    for (const auto& shape : blendShapes) {
        if (shape.deltaVertices.size() != n)
            return false;
    }
    return true;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    // Starting from the first vertex keeps the origin out of the box unless the mesh reaches it.
    bounds = Bounds(vertices.front(), Vector3::zero);
    for (const Vector3& v : vertices)
        bounds.Encapsulate(v);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero);
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
            continue;
        // The length of the cross product is twice the triangle's area, so larger faces pull a
        // shared normal further their way. Normalising therefore waits until the faces are summed.
        Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& n : normals)
        n = n.Normalized();
    MarkChanged();
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
    for (std::size_t i = 0; i < blendShapes.size(); ++i) {
        if (blendShapes[i].name == shapeName)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace Engine

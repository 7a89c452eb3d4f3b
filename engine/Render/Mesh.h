#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math/Bounds.h"
#include "engine/Math/Color.h"
#include "engine/Math/Vector2.h"
#include "engine/Math/Vector3.h"

namespace Engine {

// Triangles in an object's local space. Optional per-vertex lists (normals, colours, texture
// coordinates) are either empty or as long as the vertex list. Sub-meshes split the triangle
// list by material: sub-mesh i is drawn with material i of its renderer.
class Mesh {
public:
    // Up to four bones a vertex follows, by index into its skin's bone list, weights summing
    // to 1 (unused slots weigh 0).
    struct BoneWeight {
        std::array<std::uint16_t, 4> bone{};
        std::array<float, 4> weight{};
    };
    struct BlendShape {
        std::string name;
        std::vector<Vector3> deltaVertices;  // one per vertex, added at full weight
    };

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<Vector2> uv;
    // Indices into vertices, three per triangle, grouped by sub-mesh.
    std::vector<std::uint32_t> triangles;
    // Where each sub-mesh starts in triangles; empty means one sub-mesh of everything.
    std::vector<std::size_t> subMeshStarts;
    std::vector<BlendShape> blendShapes;
    // Empty for a rigid mesh, else one per vertex.
    std::vector<BoneWeight> boneWeights;
    // Per sub-mesh: whether only the faces wound anticlockwise towards the eye are drawn (a
    // closed, outward-wound surface). A sub-mesh without an entry shows both faces, since a
    // mesh made in code need not keep to a winding.
    std::vector<bool> singleSided;

    void Clear();
    int SubMeshCount() const;
    // The index range [first, last) of a sub-mesh's triangle list; empty when out of range.
    std::pair<std::size_t, std::size_t> SubMeshRange(int subMesh) const;
    // Whether a sub-mesh's back faces are drawn too.
    bool IsDoubleSided(int subMesh) const;

    // Whether every index points at a vertex and every optional list has the vertex count.
    bool IsWellFormed() const;
    const Bounds& GetBounds() const { return bounds; }
    void RecalculateBounds();
    // Flat-shaded normals averaged per vertex.
    void RecalculateNormals();
    int BlendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    int GetBlendShapeIndex(std::string_view shapeName) const;

    // Bumped by every change the GPU copy must follow; call after editing the lists.
    void MarkChanged() { ++version; }
    std::uint64_t Version() const { return version; }

private:
    Bounds bounds;
    std::uint64_t version = 1;
};

}  // namespace Engine

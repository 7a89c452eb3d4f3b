/*
 * Builds flat-shaded solids by adding faces to one mesh. Box, Cylinder, Ring and Sphere are made
 * of Quad and Triangle calls, and Triangle appends to the vertex, normal, colour and texture
 * coordinate lists together, so these stay equally long. Build comes last: it works out the bounds
 * and hands out the builder's own mesh, so shapes added later would change the mesh already given
 * out.
 */
#include "engine/Render/MeshBuilder.h"

#include <cmath>

#include "engine/Math/Mathf.h"

namespace Engine {

namespace {

// Two unit vectors perpendicular to `axis` and to each other.
void Perpendiculars(const Vector3& axis, Vector3& u, Vector3& v) {
    const Vector3 n = axis.Normalized();
    // The helper must lean well away from the axis, or the cross product shrinks towards zero. An
    // upright axis (0, 1, 0) takes right; a level one takes up.
    const Vector3 helper = std::abs(n.y) < 0.9f ? Vector3::up : Vector3::right;
    u = Vector3::Cross(helper, n).Normalized();
    // n and u are unit vectors at right angles, so v has length 1 without normalising.
    v = Vector3::Cross(n, u);
}

}  // namespace

MeshBuilder::MeshBuilder(std::string name) : mesh(std::make_shared<Mesh>()) {
    mesh->name = std::move(name);
}

MeshBuilder& MeshBuilder::Triangle(const Vector3& a, const Vector3& b, const Vector3& c,
                                   const Color& color) {
    // The normal follows the order of the corners; swapping two of them turns it round.
    const Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
    // Index of the first of the three new vertices: with 6 already there, the triangle is 6, 7, 8.
    const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
    for (const Vector3* p : {&a, &b, &c}) {
        mesh->vertices.push_back(*p);
        mesh->normals.push_back(normal);
        mesh->colors.push_back(color);
        mesh->uv.push_back(Vector2::zero);
    }
    mesh->triangles.insert(mesh->triangles.end(), {base, base + 1, base + 2});
    return *this;
}

MeshBuilder& MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c,
                               const Vector3& d, const Color& color) {
    // The split runs along the diagonal from a to c, so the corners must go round the outline in
    // order. The two halves share no vertices, which makes six for a quad.
    Triangle(a, b, c, color);
    return Triangle(a, c, d, color);
}

MeshBuilder& MeshBuilder::Box(const Vector3& center, const Vector3& size, const Color& color,
                              const Quaternion& rotation) {
    const Vector3 h = size * 0.5f;
    // Turns the corner about the box's own centre before moving it into place.
    auto p = [&](float x, float y, float z) { return center + rotation * Vector3(x, y, z); };
    // Corners 0 to 3 go round the -z side and 4 to 7 repeat them at +z. The faces below depend on
    // this numbering, and their corner order makes the normals point outwards for a positive size.
    const Vector3 c[8] = {p(-h.x, -h.y, -h.z), p(h.x, -h.y, -h.z), p(h.x, h.y, -h.z),
                          p(-h.x, h.y, -h.z),  p(-h.x, -h.y, h.z), p(h.x, -h.y, h.z),
                          p(h.x, h.y, h.z),    p(-h.x, h.y, h.z)};
    Quad(c[0], c[3], c[2], c[1], color);  // front (-z)
    Quad(c[5], c[6], c[7], c[4], color);  // back (+z)
    Quad(c[4], c[7], c[3], c[0], color);  // left
    Quad(c[1], c[2], c[6], c[5], color);  // right
    Quad(c[3], c[7], c[6], c[2], color);  // top
    Quad(c[4], c[0], c[1], c[5], color);  // bottom
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(const Vector3& a, const Vector3& b, float radius,
                                   const Color& color, int segments) {
    Vector3 u, v;
    Perpendiculars(b - a, u, v);
    for (int i = 0; i < segments; ++i) {
        const float t0 = Mathf::PI * 2.0f * static_cast<float>(i) / static_cast<float>(segments);
        // The last segment ends at a full turn, where the first began, which closes the tube. With
        // 12 segments each covers 30 degrees.
        const float t1 =
            Mathf::PI * 2.0f * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 r0 = (u * std::cos(t0) + v * std::sin(t0)) * radius;
        const Vector3 r1 = (u * std::cos(t1) + v * std::sin(t1)) * radius;
        Quad(a + r0, b + r0, b + r1, a + r1, color);
        Triangle(a, a + r0, a + r1, color);
        Triangle(b, b + r1, b + r0, color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Ring(const Vector3& center, const Vector3& axis, float radius,
                               float thickness, const Color& color, int segments) {
    Vector3 u, v;
    Perpendiculars(axis, u, v);
    // The thickness is taken inwards: radius 1 and thickness 0.2 leave a hole of radius 0.8.
    const float inner = radius - thickness;
    for (int i = 0; i < segments; ++i) {
        const float t0 = Mathf::PI * 2.0f * static_cast<float>(i) / static_cast<float>(segments);
        const float t1 =
            Mathf::PI * 2.0f * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0 = u * std::cos(t0) + v * std::sin(t0);
        const Vector3 d1 = u * std::cos(t1) + v * std::sin(t1);
        // One face: both sides of a surface are drawn.
        Quad(center + d0 * inner, center + d0 * radius, center + d1 * radius, center + d1 * inner,
             color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Sphere(const Vector3& center, float radius, const Color& color, int rings,
                                 int segments) {
    auto point = [&](int ring, int segment) {
        // Ring 0 is the top pole and the last ring the bottom one. With 6 rings the steps are 30
        // degrees and ring 3 is the equator.
        const float theta = Mathf::PI * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi =
            Mathf::PI * 2.0f * static_cast<float>(segment) / static_cast<float>(segments);
        return center + Vector3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                std::sin(theta) * std::sin(phi)) *
                            radius;
    };
    for (int r = 0; r < rings; ++r) {
        // Next to a pole two corners of the quad meet, so one of its two triangles has practically
        // no area.
        for (int s = 0; s < segments; ++s)
            Quad(point(r, s), point(r, s + 1), point(r + 1, s + 1), point(r + 1, s), color);
    }
    return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build() {
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    return mesh;
}

}  // namespace Engine

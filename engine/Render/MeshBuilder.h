#pragma once

#include <memory>

#include "engine/Math/Quaternion.h"
#include "engine/Render/Mesh.h"

namespace Engine {

// Builds simple solids into one mesh, each face with its own vertices (flat shading) and a
// vertex colour.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name);

    // A box of the given size, centred on `center`, turned by `rotation`.
    MeshBuilder& Box(const Vector3& center, const Vector3& size, const Color& color,
                     const Quaternion& rotation = Quaternion::identity);
    // A closed cylinder from `a` to `b`.
    MeshBuilder& Cylinder(const Vector3& a, const Vector3& b, float radius, const Color& color,
                          int segments = 12);
    // A flat ring (a wheel) around `center` in the plane normal to `axis`.
    MeshBuilder& Ring(const Vector3& center, const Vector3& axis, float radius, float thickness,
                      const Color& color, int segments = 16);
    MeshBuilder& Sphere(const Vector3& center, float radius, const Color& color, int rings = 6,
                        int segments = 10);
    MeshBuilder& Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color);
    MeshBuilder& Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                      const Color& color);

    std::shared_ptr<Mesh> Build();

private:
    std::shared_ptr<Mesh> mesh;
};

}  // namespace Engine

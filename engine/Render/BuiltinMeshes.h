#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math/Vector3.h"
#include "engine/Render/Mesh.h"

namespace Engine {

class Spline;

// Simple procedural meshes, so a world can be seen before real models exist: "Cube",
// "Plane", "Rider", "Bike", "CarBody", "CarWheel", "MotorbikeBody", "MotorbikeWheel",
// "Helicopter". The cube (1 unit) is centred on the origin; a wheel is centred on it with its
// axle along x, so it turns as a child object of its vehicle; the others face +z, stand on
// y = 0 and are sized in world units (one unit is 1.5 m). Every call builds a new mesh.
class BuiltinMeshes {
public:
    // nullptr for an unknown name.
    static std::shared_ptr<Mesh> Get(std::string_view name);
    // One copy per name, built on first use and shared by every caller (renderers naming a
    // built-in mesh, so a crowd of riders holds one rider mesh). Never edit it: copy first.
    static std::shared_ptr<Mesh> Shared(std::string_view name);

    static std::shared_ptr<Mesh> Cube();
    static std::shared_ptr<Mesh> Plane(float size = 10.0f);
    static std::shared_ptr<Mesh> Rider();
    static std::shared_ptr<Mesh> Bike();
    static constexpr float CarWheelRadius = 0.22f, MotorbikeWheelRadius = 0.22f;
    static std::shared_ptr<Mesh> CarBody();
    static std::shared_ptr<Mesh> CarWheel();
    static std::shared_ptr<Mesh> MotorbikeBody();
    static std::shared_ptr<Mesh> MotorbikeWheel();
    static std::shared_ptr<Mesh> Helicopter();

    // A terrain surface from a grid of heights, row by row along +z, `columns` along +x,
    // `cellSize` apart, starting at the local origin. Fails (std::invalid_argument) when the
    // grid is smaller than 2 x 2 or the list does not hold columns * rows heights.
    static std::shared_ptr<Mesh> HeightField(const std::vector<float>& heights, int columns,
                                             int rows, float cellSize);
    // A flat band along a polyline of road centre points, `width` across, lifted `lift`
    // above them so it does not fight with the ground.
    static std::shared_ptr<Mesh> RoadRibbon(const std::vector<Vector3>& centre, float width,
                                            float lift = 0.02f);
    // The same along a spline, sampled every `spacing` world units, in world space (for an
    // object at the origin with no rotation).
    static std::shared_ptr<Mesh> RoadRibbon(const Spline& spline, float width,
                                            float spacing = 2.0f);
};

}  // namespace Engine

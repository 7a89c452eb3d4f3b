/*
 * Builds meshes from code. The vehicles, the rider, the cube and the plane are put together
 * through MeshBuilder, while height fields and road ribbons write their vertex and triangle lists
 * directly. Get makes a new mesh on each call; Shared keeps one per name in a static. Bike and
 * Rider draw the same bike through AddBike, so their proportions depend on its numbers, and the
 * spline RoadRibbon only samples points for the polyline one.
 */
#include "engine/Render/BuiltinMeshes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Render/MeshBuilder.h"
#include "engine/Spline/Spline.h"

namespace Engine {

namespace {

const Color skin{0.88f, 0.67f, 0.41f, 1.0f};
const Color jersey{0.85f, 0.12f, 0.12f, 1.0f};
const Color shorts{0.08f, 0.08f, 0.1f, 1.0f};
const Color frame{0.15f, 0.35f, 0.8f, 1.0f};
const Color tyre{0.05f, 0.05f, 0.05f, 1.0f};
const Color metal{0.6f, 0.6f, 0.62f, 1.0f};
const Color glass{0.3f, 0.4f, 0.5f, 1.0f};

// The bike's frame and wheels, the front wheel towards +z.
void AddBike(MeshBuilder& b) {
    // Serves as both ring radius and height of the wheel centres, so the wheels stay on y = 0 when
    // it changes.
    const float r = 0.23f;
    const Vector3 rear(0.0f, r, -0.38f), front(0.0f, r, 0.38f);
    const Vector3 crank(0.0f, 0.2f, -0.08f), seat(0.0f, 0.62f, -0.2f), head(0.0f, 0.6f, 0.28f);
    b.Ring(rear, Vector3::right, r, 0.03f, tyre).Ring(front, Vector3::right, r, 0.03f, tyre);
    b.Cylinder(rear, crank, 0.015f, frame, 6)
        .Cylinder(crank, seat, 0.018f, frame, 6)
        .Cylinder(seat, head, 0.018f, frame, 6)
        .Cylinder(crank, head, 0.02f, frame, 6)
        .Cylinder(rear, seat, 0.012f, frame, 6)
        .Cylinder(head, front, 0.015f, metal, 6);
    b.Box(seat + Vector3(0.0f, 0.03f, 0.0f), {0.06f, 0.02f, 0.16f}, shorts);
    // The bar is 0.28 wide at z = 0.3, so its ends lie at x = -0.14 and 0.14, where Rider puts the
    // hands; move both together.
    b.Box(head + Vector3(0.0f, 0.08f, 0.02f), {0.28f, 0.02f, 0.03f}, metal);
}

// A road wheel around the origin, its axle along x: the tyre, the rim, and spokes that show
// it turning.
std::shared_ptr<Mesh> Wheel(const char* name, float radius, float tyreDepth, int spokes) {
    MeshBuilder b(name);
    b.Ring(Vector3::zero, Vector3::right, radius, tyreDepth, tyre, 16);
    // What the tyre leaves of the radius, so tyreDepth must be the smaller: 0.22 - 0.07 gives a
    // rim of 0.15.
    const float rim = radius - tyreDepth;
    b.Ring(Vector3::zero, Vector3::right, rim, rim * 0.18f, metal, 16);
    for (int k = 0; k < spokes; ++k) {
        // Five spokes stand 72 degrees apart. With no spokes the loop does not run, so nothing is
        // divided by zero.
        const Quaternion turn = Quaternion::AngleAxis(
            360.0f * static_cast<float>(k) / static_cast<float>(spokes), Vector3::right);
        // The same turn moves the box's centre and tilts the box, so it lies along its spoke. For
        // a rim of 0.15 the centre is 0.075 out and the length 0.15, reaching from axle to rim.
        b.Box(turn * Vector3(0.0f, rim * 0.5f, 0.0f), {0.03f, rim, rim * 0.22f}, metal, turn);
    }
    // The hub is 0.05 wide against the spokes' 0.03, so it covers their crossing ends and stands
    // out 0.01 on each side.
    b.Box(Vector3::zero, {0.05f, rim * 0.35f, rim * 0.35f}, glass);
    return b.Build();
}

}  // namespace

// Names match exactly, case included. Shared has its own list, so a new mesh must be entered in
// both.
std::shared_ptr<Mesh> BuiltinMeshes::Get(std::string_view name) {
    if (name == "Cube")
        return Cube();
    if (name == "Plane")
        return Plane();
    if (name == "Rider")
        return Rider();
    if (name == "Bike")
        return Bike();
    if (name == "CarBody")
        return CarBody();
    if (name == "CarWheel")
        return CarWheel();
    if (name == "MotorbikeBody")
        return MotorbikeBody();
    if (name == "MotorbikeWheel")
        return MotorbikeWheel();
    if (name == "Helicopter")
        return Helicopter();
    return nullptr;
}

std::shared_ptr<Mesh> BuiltinMeshes::Shared(std::string_view name) {
    // Each is built on first use (thread-safe static initialisation) and never changed.
#define TAVRIN_SHARED_BUILTIN(Name)      \
    if (name == #Name) {                 \
        static const auto mesh = Name(); \
        return mesh;                     \
    }
    // The one token is both the text compared and the function called, so each entry must be
    // callable without arguments; Plane gets its default size. The static sits inside the if, so
    // asking for one name builds no other mesh.
    TAVRIN_SHARED_BUILTIN(Cube)
    TAVRIN_SHARED_BUILTIN(Plane)
    TAVRIN_SHARED_BUILTIN(Rider)
    TAVRIN_SHARED_BUILTIN(Bike)
    TAVRIN_SHARED_BUILTIN(CarBody)
    TAVRIN_SHARED_BUILTIN(CarWheel)
    TAVRIN_SHARED_BUILTIN(MotorbikeBody)
    TAVRIN_SHARED_BUILTIN(MotorbikeWheel)
    TAVRIN_SHARED_BUILTIN(Helicopter)
#undef TAVRIN_SHARED_BUILTIN
    return nullptr;
}

std::shared_ptr<Mesh> BuiltinMeshes::Cube() {
    return MeshBuilder("Cube").Box(Vector3::zero, Vector3::one, Color::white).Build();
}

std::shared_ptr<Mesh> BuiltinMeshes::Plane(float size) {
    // Half the size each way centres the square on the origin. The corners run clockwise seen from
    // above, as the triangles of the surfaces below do.
    const float h = size * 0.5f;
    return MeshBuilder("Plane")
        .Quad({-h, 0.0f, -h}, {-h, 0.0f, h}, {h, 0.0f, h}, {h, 0.0f, -h}, Color::white)
        .Build();
}

std::shared_ptr<Mesh> BuiltinMeshes::Bike() {
    MeshBuilder b("Bike");
    AddBike(b);
    return b.Build();
}

std::shared_ptr<Mesh> BuiltinMeshes::Rider() {
    // A rider on the bike: legs to the pedals, torso leaning to the bars.
    MeshBuilder b("Rider");
    AddBike(b);
    const Vector3 hip(0.0f, 0.68f, -0.18f), shoulder(0.0f, 0.95f, 0.12f);
    for (float side : {-0.07f, 0.07f}) {
        // The foot ends at the crank's height of 0.2 and 0.02 ahead of it, so it must follow the
        // crank in AddBike.
        const Vector3 knee(side, 0.5f, 0.05f), foot(side, 0.2f, -0.06f);
        b.Cylinder(hip + Vector3(side, 0.0f, 0.0f), knee, 0.045f, shorts, 8);
        b.Cylinder(knee, foot, 0.035f, skin, 8);
        // Twice the 0.07 leg offset gives 0.14, the end of the handlebar.
        const Vector3 hand(side * 2.0f, 0.7f, 0.3f);
        b.Cylinder(shoulder + Vector3(side * 1.6f, 0.0f, 0.0f), hand, 0.03f, jersey, 8);
    }
    b.Cylinder(hip, shoulder, 0.1f, jersey, 10);
    b.Sphere(shoulder + Vector3(0.0f, 0.12f, 0.06f), 0.08f, skin);
    return b.Build();
}

std::shared_ptr<Mesh> BuiltinMeshes::CarBody() {
    MeshBuilder b("CarBody");
    const Color paint{0.9f, 0.9f, 0.92f, 1.0f};
    // The body stands clear of the wheels' tops at the sides; the arches are dark.
    b.Box({0.0f, 0.48f, 0.0f}, {1.1f, 0.42f, 3.0f}, paint);
    // The cabin starts at y = 0.65, below the body's top at 0.69, so the two overlap and leave no
    // gap.
    b.Box({0.0f, 0.8f, -0.2f}, {1.05f, 0.3f, 1.6f}, glass);
    b.Box({0.0f, 1.0f, -0.5f}, {1.0f, 0.06f, 0.5f}, metal);  // roof rack for spare bikes
    for (float z : {-1.0f, 1.0f})
        b.Box({0.0f, 0.3f, z}, {1.1f, 0.08f, 0.5f}, tyre);
    return b.Build();
}

std::shared_ptr<Mesh> BuiltinMeshes::CarWheel() {
    return Wheel("CarWheel", CarWheelRadius, 0.07f, 5);
}

std::shared_ptr<Mesh> BuiltinMeshes::MotorbikeBody() {
    MeshBuilder b("MotorbikeBody");
    const Color body{0.1f, 0.1f, 0.12f, 1.0f};
    b.Box({0.0f, 0.45f, 0.0f}, {0.3f, 0.3f, 0.9f}, body);
    b.Box({0.0f, 0.62f, -0.2f}, {0.28f, 0.08f, 0.5f}, shorts);
    // Fork and swingarm both end at y = 0.22, the value of MotorbikeWheelRadius, so wheels centred
    // there touch y = 0. A new radius needs both ends moved.
    b.Cylinder({0.0f, 0.6f, 0.4f}, {0.06f, 0.22f, 0.55f}, 0.03f, metal, 6);     // the fork
    b.Cylinder({0.0f, 0.35f, -0.2f}, {0.06f, 0.22f, -0.55f}, 0.03f, metal, 6);  // the swingarm
    // The driver and the camera operator behind him.
    for (float z : {0.0f, -0.35f}) {
        b.Cylinder({0.0f, 0.7f, z - 0.05f}, {0.0f, 1.05f, z + 0.05f}, 0.12f, jersey, 8);
        b.Sphere({0.0f, 1.18f, z + 0.07f}, 0.09f, metal);
    }
    return b.Build();
}

std::shared_ptr<Mesh> BuiltinMeshes::MotorbikeWheel() {
    return Wheel("MotorbikeWheel", MotorbikeWheelRadius, 0.07f, 3);
}

std::shared_ptr<Mesh> BuiltinMeshes::Helicopter() {
    MeshBuilder b("Helicopter");
    const Color body{0.2f, 0.3f, 0.25f, 1.0f};
    b.Sphere({0.0f, 1.2f, 0.6f}, 1.1f, body, 8, 12);
    b.Cylinder({0.0f, 1.3f, -0.3f}, {0.0f, 1.5f, -5.0f}, 0.25f, body, 8);
    b.Box({0.0f, 1.9f, -5.0f}, {0.08f, 1.0f, 0.5f}, body);
    // Two crossed boxes at one height make the rotor. They belong to the body's mesh and so turn
    // only with it.
    b.Box({0.0f, 2.45f, 0.4f}, {0.12f, 0.04f, 8.0f}, metal);
    b.Box({0.0f, 2.45f, 0.4f}, {8.0f, 0.04f, 0.12f}, metal);
    for (float x : {-0.7f, 0.7f})
        b.Box({x, 0.05f, 0.4f}, {0.08f, 0.08f, 2.4f}, metal);
    return b.Build();
}

std::shared_ptr<Mesh> BuiltinMeshes::HeightField(const std::vector<float>& heights, int columns,
                                                 int rows, float cellSize) {
    // The size tests come first, so a negative count is refused before it is cast to an unsigned
    // size.
    if (columns < 2 || rows < 2 ||
        heights.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        throw std::invalid_argument("a height grid needs at least 2 x 2 heights, all given");
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "HeightField";
    mesh->vertices.reserve(heights.size());
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x)
            mesh->vertices.emplace_back(static_cast<float>(x) * cellSize,
                                        heights[static_cast<std::size_t>(z * columns + x)],
                                        static_cast<float>(z) * cellSize);
    }
    // Each cell is named by its corner nearest the origin, so the last row and column start none.
    // With 3 columns, cell x = 1, z = 0 has i = 1 and gives triangles 1, 4, 5 and 1, 5, 2,
    // clockwise from above so that they face up.
    for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < columns; ++x) {
            const auto i = static_cast<std::uint32_t>(z * columns + x);
            const auto c = static_cast<std::uint32_t>(columns);
            mesh->triangles.insert(mesh->triangles.end(),
                                   {i, i + c, i + c + 1, i, i + c + 1, i + 1});
        }
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> BuiltinMeshes::RoadRibbon(const std::vector<Vector3>& centre, float width,
                                                float lift) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "RoadRibbon";
    // Too few points give a named mesh with no vertices, not nullptr.
    if (centre.size() < 2)
        return mesh;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        // The direction at a point runs from its previous neighbour to its next, which shares a
        // bend between both segments. At either end the missing neighbour is replaced by the point
        // itself.
        const Vector3 ahead =
            centre[std::min(i + 1, centre.size() - 1)] - centre[i > 0 ? i - 1 : 0];
        // Dropping the height keeps the band level from side to side on a slope. For a road along
        // +z the cross product gives +x, the right-hand side. Coinciding or vertically stacked
        // neighbours give no direction, hence the fallback.
        Vector3 side = Vector3::Cross(Vector3::up, Vector3(ahead.x, 0.0f, ahead.z)).Normalized();
        if (side == Vector3::zero)
            side = Vector3::right;
        const Vector3 lifted = centre[i] + Vector3(0.0f, lift, 0.0f);
        mesh->vertices.push_back(lifted - side * (width * 0.5f));
        mesh->vertices.push_back(lifted + side * (width * 0.5f));
        if (i + 1 < centre.size()) {
            // Point i owns vertices 2i on the left and 2i + 1 on the right. k + 2 and k + 3 are
            // added by the next pass, so the last point starts no triangles.
            const auto k = static_cast<std::uint32_t>(i * 2);
            mesh->triangles.insert(mesh->triangles.end(), {k, k + 2, k + 3, k, k + 3, k + 1});
        }
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> BuiltinMeshes::RoadRibbon(const Spline& spline, float width, float spacing) {
    std::vector<Vector3> centre;
    const float length = spline.Length();
    // The list is still empty here, so the result is the empty ribbon. A length that is not finite
    // could not be turned into a step count.
    if (spacing <= 0.0f || !std::isfinite(length))
        return RoadRibbon(centre, width);
    // Bounded, whatever the spline's length.
    const int steps = std::clamp(static_cast<int>(std::ceil(length / spacing)), 1, 100000);
    // Rounding up keeps the steps within the spacing unless the cap applies: length 7 at spacing 2
    // gives 4 steps of 1.75 and 5 points, both ends included.
    for (int i = 0; i <= steps; ++i)
        centre.push_back(spline.PositionAtDistance(length * static_cast<float>(i) / steps));
    return RoadRibbon(centre, width);
}

}  // namespace Engine

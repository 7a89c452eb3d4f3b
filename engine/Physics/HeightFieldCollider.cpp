/*
 * Turns a height file or the `heights` field into a HeightGrid and hands that grid to Bullet as a
 * height field. Awake loads the grid from the reflected fields, while SetGrid replaces it from
 * code and asks for a new shape. The cached gridMin and gridMax feed both the shape and its
 * origin, so they have to change together with the grid.
 */
#include "engine/Physics/HeightFieldCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Physics/BulletMath.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/FileSystem.h"

namespace Engine {

void HeightFieldCollider::Reflect(TypeBuilder<HeightFieldCollider>& t) {
    t.Field("heightMap", &HeightFieldCollider::heightMap)
        .Field("width", &HeightFieldCollider::width)
        .Field("depth", &HeightFieldCollider::depth)
        .Field("spacing", &HeightFieldCollider::spacing)
        .Field("minHeight", &HeightFieldCollider::minHeight)
        .Field("maxHeight", &HeightFieldCollider::maxHeight)
        .Field("heights", &HeightFieldCollider::heights);
}

void HeightFieldCollider::Awake() {
    // A collider made in code gets its grid from SetGrid.
    if (!heightMap.empty() || width != 0 || depth != 0 || !heights.empty())
        LoadGrid();
}

// Works on a local grid and returns early on failure, so an error is logged and the current grid
// stays as it was.
void HeightFieldCollider::LoadGrid() {
    HeightGrid loaded;
    if (!heightMap.empty()) {
        const auto file = ContentIndex::Instance().Find(ContentCategory, heightMap);
        if (!file) {
            Log::Error("Height map \"{}\" of {} is not in the content", heightMap,
                       gameObject->name);
            return;
        }
        // Negative counts become 0 before the cast, which would otherwise wrap them to huge sizes.
        // For 513 x 513 samples this gives 526338 bytes.
        const std::size_t expected = static_cast<std::size_t>(std::max(width, 0)) *
                                     static_cast<std::size_t>(std::max(depth, 0)) * 2;
        auto bytes = FileSystem::ReadFile(*file, expected + 1);
        if (!bytes) {
            Log::Error("Height map \"{}\": {}", heightMap, bytes.Error());
            return;
        }
        auto made =
            HeightGrid::FromRaw16(bytes.Value(), width, depth, spacing, minHeight, maxHeight);
        if (!made) {
            Log::Error("Height map \"{}\": {}", heightMap, made.Error());
            return;
        }
        loaded = std::move(made).Value();
    } else {
        loaded.width = width;
        loaded.depth = depth;
        loaded.spacing = spacing;
        loaded.heights = heights;
        if (!loaded.Valid()) {
            Log::Error("Height field of {} has {} heights for {} x {} samples", gameObject->name,
                       heights.size(), width, depth);
            return;
        }
    }
    grid = std::move(loaded);
    gridMin = grid.MinHeight();
    gridMax = grid.MaxHeight();
}

void HeightFieldCollider::SetGrid(HeightGrid value) {
    // A live Bullet shape reads the heights through a raw pointer into the old grid, so the
    // Refresh below must follow before any query runs.
    grid = std::move(value);
    gridMin = grid.MinHeight();
    gridMax = grid.MaxHeight();
    Refresh();
}

float HeightFieldCollider::SampleHeight(float worldX, float worldZ) const {
    const Vector3 origin = transform->Position();
    return origin.y + grid.SampleBilinear(worldX - origin.x, worldZ - origin.z);
}

// Puts the first sample at the object's position when `center` is zero. With 5 x 5 samples,
// spacing 2 and heights from 0 to 10, the offset is (4, 5, 4).
Vector3 HeightFieldCollider::LocalShapeOrigin() const {
    // The collision library centres a height field on its box.
    return center + Vector3(grid.SizeX() * 0.5f, (gridMin + gridMax) * 0.5f, grid.SizeZ() * 0.5f);
}

std::unique_ptr<btCollisionShape> HeightFieldCollider::MakeShape(const Vector3& scale) {
    // Without a shape, PhysicsWorld::SyncEntry leaves the collider out of the collision world.
    if (!grid.Valid())
        return nullptr;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(
        grid.width, grid.depth, grid.heights.data(), gridMin, gridMax, 1, false);
    // Bullet sets samples one unit apart, so the spacing goes into the horizontal scale: spacing 2
    // on an object scaled by 3 gives 6 units. Heights are already in units and take only the
    // object's scale.
    shape->setLocalScaling(btVector3(grid.spacing * scale.x, scale.y, grid.spacing * scale.z));
    return shape;
}

TAVRIN_REGISTER_COMPONENT(HeightFieldCollider);

}  // namespace Engine

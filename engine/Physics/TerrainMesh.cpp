/*
 * Draws the ground once, at start, from the height grid that the collider on the same object
 * holds.
 */
#include "engine/Physics/TerrainMesh.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/MeshRenderer.h"

namespace Engine {

void TerrainMesh::Reflect(TypeBuilder<TerrainMesh>& t) {
    t.Field("color", &TerrainMesh::color);
}

void TerrainMesh::Start() {
    // The collider has read its grid when it woke.
    auto field = GetComponent<HeightFieldCollider>();
    // A missing collider and an invalid grid end the same way: one warning, and no mesh is shown.
    if (!field || !field->Grid().Valid()) {
        Log::Warning("{}: no valid height field to draw", gameObject->name);
        return;
    }
    const HeightGrid& grid = field->Grid();
    MeshRenderer::Show(
        *gameObject, BuiltinMeshes::HeightField(grid.heights, grid.width, grid.depth, grid.spacing),
        color, "Terrain");
}

TAVRIN_REGISTER_COMPONENT(TerrainMesh);

}  // namespace Engine

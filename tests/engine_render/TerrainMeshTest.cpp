/*
 * Builds terrain tiles and road ribbons as components on objects, steps the runtime, and looks at
 * the MeshRenderer that appears on the object. The step matters, because the renderer is looked up
 * only after it and is missing when there is nothing to draw. Expected bounds are worked out from
 * the object's position plus the local shape.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Physics/TerrainMesh.h"
#include "engine/Render/Camera.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/RoadRibbonMesh.h"
#include "engine/Spline/SplineComponent.h"

using namespace Engine;

namespace {

struct Drawn : ::testing::Test {
    Runtime runtime;

    // The collider gets its grid before the TerrainMesh is added, and that component has no grid
    // of its own here: it draws the one the collider holds.
    GameObject& Tile(const Vector3& position, HeightGrid grid) {
        auto object = runtime.CreateObject("Tile");
        object->transform.SetPosition(position);
        object->AddComponent<HeightFieldCollider>()->SetGrid(std::move(grid));
        object->AddComponent<TerrainMesh>();
        return *object;
    }
};

TEST_F(Drawn, ATerrainTileIsDrawnFromItsOwnGrid) {
    HeightGrid grid;
    grid.width = 3;
    grid.depth = 2;
    grid.spacing = 4.0f;
    // Heights run row by row, three to a row: 0, 1, 2 and then 3, 4, 9.
    grid.heights = {0, 1, 2, 3, 4, 9};
    GameObject& tile = Tile({100, 5, 200}, grid);
    runtime.Step();
    auto renderer = tile.GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    auto mesh = renderer->DrawnMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertices.size(), 6u);
    // Index 5 is 1 * 3 + 2, so x is 2 * 4 = 8, z is 1 * 4 = 4 and the height is 9.
    EXPECT_EQ(mesh->vertices[5], Vector3(8, 9, 4)) << "last sample: column 2, row 1";
    // Three by two samples enclose two cells, each of two triangles with three indices.
    EXPECT_EQ(mesh->triangles.size(), 2u * 2u * 3u);
    // In the world it covers the grid from the object's position, like its collider.
    const Bounds bounds = renderer->WorldBounds();
    // The far edges are the object's position plus the last sample: z is 200 + 4 and y is 5 + 9.
    EXPECT_NEAR(bounds.min().x, 100, 1e-4);
    EXPECT_NEAR(bounds.max().z, 204, 1e-4);
    EXPECT_NEAR(bounds.max().y, 14, 1e-4);
    ASSERT_EQ(renderer->materials.size(), 1u);
    EXPECT_EQ(renderer->materials[0]->color, tile.GetComponent<TerrainMesh>()->color);

    auto eye = runtime.CreateObject("Eye");
    eye->transform.SetPosition({104, 40, 180});
    eye->transform.LookAt({104, 5, 202});
    auto camera = eye->AddComponent<Camera>();
    runtime.Step();
    EXPECT_TRUE(renderer->IsVisible());
    // Turns the eye from the tile, which begins at z 200, towards z 100; the renderer itself is
    // not touched.
    eye->transform.LookAt({104, 5, 100});
    runtime.Step();
    EXPECT_FALSE(renderer->IsVisible()) << "behind the camera";
}

TEST_F(Drawn, ATileWithoutAGridDrawsNothing) {
    GameObject& tile = Tile({0, 0, 0}, HeightGrid{});
    runtime.Step();
    EXPECT_FALSE(tile.GetComponent<MeshRenderer>());
}

TEST_F(Drawn, ARoadRibbonLiesOnItsSplineWhereverItsObjectStands) {
    auto road = runtime.CreateObject("Road");
    road->transform.SetPosition({50, 2, -30});
    auto spline = road->AddComponent<SplineComponent>();
    spline->GetSpline().AddPoint({0, 0, 0});
    spline->GetSpline().AddPoint({0, 0, 40});
    // Called once the points are in and before the ribbon is built from them.
    spline->Refresh();
    auto ribbon = road->AddComponent<RoadRibbonMesh>();
    ribbon->width = 8.0f;
    runtime.Step();
    auto renderer = road->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->DrawnMesh());
    const Bounds bounds = renderer->WorldBounds();
    // Half of the 8 m width lies on each side of x 50, and z runs from -30 to -30 + 40 = 10. The
    // spline's points are local to the object.
    EXPECT_NEAR(bounds.min().x, 46, 1e-3);
    EXPECT_NEAR(bounds.max().x, 54, 1e-3);
    EXPECT_NEAR(bounds.min().z, -30, 1e-3);
    EXPECT_NEAR(bounds.max().z, 10, 1e-3);
    // The object stands at y 2, so the lift is 0.02 m.
    EXPECT_NEAR(bounds.center.y, 2.02, 1e-3) << "lifted just above the road";
}

TEST_F(Drawn, ARibbonNeedsASplineAndAWidth) {
    auto bare = runtime.CreateObject("Bare");
    bare->AddComponent<RoadRibbonMesh>();
    auto flat = runtime.CreateObject("NoWidth");
    flat->AddComponent<SplineComponent>();
    flat->AddComponent<RoadRibbonMesh>()->width = 0.0f;
    runtime.Step();
    // A missing spline or a width of zero leaves the object without a renderer, and neither stops
    // the step.
    EXPECT_FALSE(bare->GetComponent<MeshRenderer>());
    EXPECT_FALSE(flat->GetComponent<MeshRenderer>());
}

}  // namespace

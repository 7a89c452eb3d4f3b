/*
 * Builds a flat terrain tile with a straight road over it, renders one frame from above through an
 * offscreen window, and reads single pixels back. World points are projected through the same
 * camera that drew the picture, so each colour check names a place on the ground instead of a
 * screen position.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Pictures.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Physics/TerrainMesh.h"
#include "engine/Render/Camera.h"
#include "engine/Render/RoadRibbonMesh.h"
#include "engine/Spline/SplineComponent.h"

using namespace Engine;
using Pictures::Rgb;

namespace {

// A terrain tile with a road across it, seen from above in a real window (SDL's offscreen
// driver with Mesa's software renderer).
TEST(TerrainDraw, TheGroundAndItsRoadAreDrawnWhereTheyLie) {
    // SDL picks its video driver when it initialises, so this has to be set before the back end
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto runtime = std::make_unique<Runtime>();
    DesktopBackEnd::Options options;
    options.audio = false;
    options.window.vsync = false;
    std::string error;
    auto backEnd = DesktopBackEnd::Start(*runtime, options, error);
    if (!backEnd)
        GTEST_SKIP() << "no OpenGL can be had here: " << error;

    auto tile = runtime->CreateObject("Tile");
    tile->transform.SetPosition({-20, 0, -20});
    HeightGrid grid;
    // Five samples 10 apart make four cells, so from its corner at -20 the tile spans -20 to 20 on
    // x and z, and needs 5 * 5 = 25 heights.
    grid.width = grid.depth = 5;
    grid.spacing = 10.0f;
    grid.heights.assign(25, 0.0f);
    tile->AddComponent<HeightFieldCollider>()->SetGrid(grid);
    tile->AddComponent<TerrainMesh>();
    auto road = runtime->CreateObject("Road");
    auto spline = road->AddComponent<SplineComponent>();
    spline->GetSpline().AddPoint({-20, 0, 0});
    spline->GetSpline().AddPoint({20, 0, 0});
    spline->Refresh();
    road->AddComponent<RoadRibbonMesh>()->width = 6.0f;

    auto eye = runtime->CreateObject("Main Camera");
    eye->tag = Camera::MainCameraTag;
    eye->transform.SetPosition({0, 30, -10});
    eye->transform.LookAt({0, 0, 0});
    auto camera = eye->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    runtime->Step();
    backEnd->CaptureNextFrame();
    runtime->Step();
    const auto image = backEnd->TakeCapture();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(backEnd->LastFrame().renderers, 2);

    const auto pixel = [&](const Vector3& world) {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        return Pictures::At(*image, static_cast<int>(screen.x), static_cast<int>(screen.y));
    };
    const Rgb ground = pixel({0, 0, 12});
    EXPECT_GT(ground.g, ground.r) << "grass green";
    EXPECT_GT(ground.g, ground.b);
    const Rgb tarmac = pixel({5, 0, 0});
    EXPECT_LT(std::abs(tarmac.r - tarmac.g), 12) << "grey road";
    EXPECT_LT(tarmac.g, ground.g);
    // A black pixel would pass both checks above, so this one tells the road from the cleared
    // background.
    EXPECT_GT(tarmac.r, 10) << "lit, not the background";
    // x = 26 lies 6 past the tile's edge at 20.
    EXPECT_EQ(pixel({26, 0, 0}), (Rgb{0, 0, 0})) << "beyond the tile";

    backEnd.reset();
    runtime.reset();
}

}  // namespace

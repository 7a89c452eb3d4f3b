/*
 * Holds the baked maps to account: the ground must meet the roads, every tile and road must have a
 * mesh, and the road graph must lead over the junction. The fixtures boot the game and load one
 * map scene afresh for each test. Tests that need ground then load the tile scenes named by the
 * terrain streamer themselves, before they cast rays or look at meshes. The last test needs no
 * runtime, as it only adds up file sizes on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/PointGraphManager.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "engine/Engine.h"
#include "engine/Physics/HeightFieldCollider.h"
#include "engine/Physics/PhysicsWorld.h"
#include "engine/Render/Mesh.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/RoadRibbonMesh.h"
#include "engine/Services/ContentIndex.h"

namespace {

// Fixed to RidersParadise because its tests use coordinates and counts that belong to that map;
// checks that hold for any map go on BakedMap instead.
struct TestMap : ::testing::Test {
    Engine::Runtime runtime;
    void SetUp() override {
        ASSERT_TRUE(GameBoot::Boot(runtime));
        ASSERT_TRUE(runtime.Scenes().LoadScene("RidersParadise"));
    }
};

// Each baked map, loaded on its own.
struct BakedMap : ::testing::TestWithParam<const char*> {
    Engine::Runtime runtime;
    void SetUp() override {
        ASSERT_TRUE(GameBoot::Boot(runtime));
        ASSERT_TRUE(runtime.Scenes().LoadScene(GetParam()));
    }
};

// A further map gets the ground check by adding its scene name here; GetParam() hands that name to
// SetUp.
INSTANTIATE_TEST_SUITE_P(Maps, BakedMap, ::testing::Values("RidersParadise", "HighRidge"));

TEST_P(BakedMap, TheGroundLiesUnderEveryRoadWithinAFewCentimetres) {
    auto* streamer = Kelm::Terrain::TerrainStreaming::Instance();
    ASSERT_NE(streamer, nullptr);
    ASSERT_FALSE(streamer->streamableTerrains.empty());
    // The rays below cross the whole map, so every tile has to be loaded first; a tile left out
    // would show up as a ray without a hit.
    for (const auto& tile : streamer->streamableTerrains)
        ASSERT_TRUE(runtime.Scenes().LoadScene(tile.regularSceneName)) << tile.regularSceneName;
    auto& physics = runtime.Physics();
    int rays = 0;
    float worst = 0.0f;
    // The roads and the junction splines riders take between them.
    for (const auto& spline : runtime.FindObjectsOfType<GameSpline>()) {
        const Engine::Spline& s = spline->GetSpline();
        // One sample per world unit of arc length, with both the start and, for a whole-number
        // length, the end included: a length of 3 gives samples at 0, 1, 2 and 3.
        for (float d = 0.0f; d <= s.Length(); d += 1.0f) {
            const Engine::Vector3 p = s.PositionAtDistance(d);
            // The ray starts 5 units above the road so that ground lying slightly too high is
            // still hit from above, and the offset can be measured in either direction.
            const auto hit = physics.Raycast(
                Engine::Ray(p + Engine::Vector3(0, 5, 0), Engine::Vector3::down), 100.0f);
            ASSERT_TRUE(hit.has_value()) << spline->gameObject->name << " at " << d;
            const float off = std::fabs(hit->point.y - p.y);
            EXPECT_LT(off, 0.03f) << spline->gameObject->name << " at " << d << " (" << p.x << ", "
                                  << p.y << ", " << p.z << ") hit " << hit->point.y;
            worst = std::max(worst, off);
            ++rays;
        }
    }
    // The worst offset goes into the test report in whole millimetres, cut off rather than
    // rounded: 0.0128 is recorded as 12.
    RecordProperty("worstOffsetMm", static_cast<int>(worst * 1000.0f));
    // Guards against passing on nothing: with no splines found, the loops would check no points
    // and the worst offset would stay 0.
    EXPECT_GT(rays, 1500);
    EXPECT_LT(worst, 0.03f);
}

TEST_F(TestMap, ImposterTilesCollideLikeRegularOnes) {
    auto* streamer = Kelm::Terrain::TerrainStreaming::Instance();
    ASSERT_NE(streamer, nullptr);
    for (const auto& tile : streamer->streamableTerrains)
        ASSERT_TRUE(runtime.Scenes().LoadScene(tile.imposterSceneName));
    const auto hit =
        runtime.Physics().Raycast(Engine::Ray({240, 50, 0}, Engine::Vector3::down), 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 9.996f, 0.03f);
    // Every tile's heights are a plain grid for drawing.
    for (const auto& field : runtime.FindObjectsOfType<Engine::HeightFieldCollider>())
        EXPECT_TRUE(field->Grid().Valid()) << field->gameObject->name;
}

TEST_F(TestMap, EveryTileAndRoadIsDrawn) {
    auto* streamer = Kelm::Terrain::TerrainStreaming::Instance();
    ASSERT_NE(streamer, nullptr);
    for (const auto& tile : streamer->streamableTerrains)
        ASSERT_TRUE(runtime.Scenes().LoadScene(tile.regularSceneName));
    runtime.Step();
    for (const auto& field : runtime.FindObjectsOfType<Engine::HeightFieldCollider>()) {
        auto renderer = field->GetComponent<Engine::MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->DrawnMesh()) << field->gameObject->name;
        // One vertex per height sample, so the drawn ground has the same resolution as the ground
        // that is collided with.
        EXPECT_EQ(renderer->DrawnMesh()->vertices.size(), field->Grid().heights.size());
    }
    int roads = 0;
    for (const auto& ribbon : runtime.FindObjectsOfType<Engine::RoadRibbonMesh>()) {
        auto renderer = ribbon->GetComponent<Engine::MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->DrawnMesh()) << ribbon->gameObject->name;
        EXPECT_GT(renderer->DrawnMesh()->triangles.size(), 100u);
        ++roads;
    }
    EXPECT_EQ(roads, 2) << "the two roads, not the junction or route splines";
}

TEST_F(TestMap, TheSavedRoadGraphRoutesOverTheJunction) {
    runtime.Step();
    ASSERT_TRUE(PointGraphManager::Instance);
    const auto& graph = PointGraphManager::Instance->Graph();
    // The two terms are the point counts expected of the map's two roads; adding or removing a
    // road point means changing them and saving the graph again.
    EXPECT_EQ(graph.NodeCount(), 51 + 31);
    const auto path =
        graph.FindPath(graph.NearestNode({0, 0, 0}), graph.NearestNode({502, 58, 612}));
    ASSERT_FALSE(path.error);
    // The path starts near x = 0 and ends near x = 502, z = 612. A middle point already at about x
    // = 500 shows that it follows the first road out before turning up the other, rather than
    // cutting across.
    EXPECT_NEAR(path.points[path.points.size() / 2].x, 500.0f, 10.0f);
}

TEST(TestMapData, TerrainDataStaysSmall) {
    const auto folder = Engine::ContentIndex::DefaultRoot() / "terrain";
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    EXPECT_LT(bytes, 400u * 1024u);
}

}  // namespace

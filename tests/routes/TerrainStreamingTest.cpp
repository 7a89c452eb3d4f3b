/*
 * Runs TerrainStreaming with made-up tiles in a small runtime, and once inside the loaded game.
 * The eye's position and the quality level decide a loading mode per tile, and the modes lead to
 * load and unload requests that the runtime carries out over later frames. The tests watch the
 * modes, the scenes, the log and World's WaitingForTerrainsReady. streamingEnabled has to be set
 * after the streamer is activated, because waking switches it off; tests that leave it off make
 * their requests by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Scripts/Routes/TerrainEye.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"

using Engine::Vector3;
using Kelm::Terrain::LoadingMode;
using Kelm::Terrain::StreamableTerrain;
using Kelm::Terrain::TerrainStreaming;

namespace {

StreamableTerrain Tile(const std::string& name, Vector3 center, Vector3 size) {
    StreamableTerrain tile;
    tile.regularSceneName = name;
    tile.imposterSceneName = name + "_Imposter";
    tile.boundsCenter = center;
    tile.boundsSize = size;
    return tile;
}

struct Streaming : ::testing::Test {
    Engine::Runtime runtime;
    Engine::Handle<World> world = runtime.CreateObject("World")->AddComponent<World>();
    Engine::Handle<Engine::GameObject> eye = runtime.CreateObject("Eye");
    Engine::Handle<TerrainStreaming> streamer;
    // Counted from sceneLoaded and not lowered on unload, so a scene loaded twice shows as 2.
    std::map<std::string, int> loads;

    Streaming() {
        runtime.Scenes().sceneLoaded.push_back(
            [this](const Engine::SceneInfo& scene) { ++loads[scene.name]; });
    }

    // Four 100-unit tiles over [0, 200] x [0, 200], a small one just left of the origin and
    // a far one; the scenes of all but "Missing" exist.
    void MakeStreamer(std::vector<StreamableTerrain> tiles = {}) {
        // An empty list stands for the six default tiles, so a test cannot get a streamer without
        // tiles this way.
        if (tiles.empty()) {
            const Vector3 size(100, 50, 100);
            tiles = {Tile("A", {50, 0, 50}, size),          Tile("B", {150, 0, 50}, size),
                     Tile("C", {50, 0, 150}, size),         Tile("D", {150, 0, 150}, size),
                     Tile("E", {-106, 0, 0}, {10, 10, 10}), Tile("Far", {5000, 0, 5000}, size)};
        }
        for (const auto& tile : tiles) {
            for (const auto& name : {tile.regularSceneName, tile.imposterSceneName}) {
                // Names starting with Missing stay unregistered, imposters included, so that
                // loading them fails. The HasScene check keeps a name from being registered twice.
                if (name.rfind("Missing", 0) != 0 && !runtime.Scenes().HasScene(name))
                    runtime.Scenes().RegisterSceneData(name, {{"objects", nlohmann::json::array()}},
                                                       "test");
            }
        }
        auto object = runtime.CreateObject("Terrain Streaming");
        // The object stays inactive until the fields are filled, so that the component wakes with
        // its tiles, eye and limits in place.
        object->SetActive(false);
        streamer = object->AddComponent<TerrainStreaming>();
        streamer->streamableTerrains = tiles;
        streamer->terrainEye = eye;
        streamer->regularLoadingRange = 100;
        streamer->imposterLoadingRange = 300;
        streamer->maxRegularPerQuality = {0, 1, 2, 3, 4};
        object->SetActive(true);
    }

    std::string Modes() const {
        std::string text;
        for (const auto& tile : streamer->streamableTerrains)
            text += "RIN"[tile.loadingMode == LoadingMode::Regular    ? 0
                          : tile.loadingMode == LoadingMode::Imposter ? 1
                                                                      : 2];
        return text;
    }

    bool Loaded(const std::string& scene) {
        const auto* info = runtime.Scenes().GetSceneByName(scene);
        return info != nullptr && !info->unloading;
    }
};

TEST_F(Streaming, ModesFollowTheEyeAndTheQualityCap) {
    MakeStreamer();
    struct Case {
        Vector3 eye;
        int quality;
        const char* modes;  // A B C D E Far
    };
    // Each range is half the width of a cube around the eye, held against the tile's bounds. From
    // the origin the regular cube reaches x = 100, where B begins, while E ends at -101 and stays
    // outside. From x = -150 it spans -250 to -50, which takes in E but not A, which starts at 0.
    // In the last row the eye is at Far's centre, but level 0 allows no full tile.
    const Case cases[] = {
        {{0, 0, 0}, 4, "RRRRIN"},        // B, C and D only touch the regular cube
        {{10, 0, 0}, 2, "RRIIIN"},       // the nearest two in full
        {{0, 0, 0}, 3, "RRRIIN"},        // E is nearer than B but only an imposter: not counted
        {{10, 0, 0}, 9, "IIIIIN"},       // a level the table does not reach: cap 0
        {{-150, 0, 50}, 4, "IIIIRN"},    // only E in the regular cube
        {{-500, 0, -500}, 4, "NNNNNN"},  // nothing near
        {{5000, 0, 5000}, 0, "NNNNNI"},
    };
    streamer->streamingEnabled = true;
    for (const Case& c : cases) {
        eye->transform.SetPosition(c.eye);
        runtime.Quality().level = c.quality;
        streamer->Decide();
        EXPECT_EQ(Modes(), c.modes) << c.eye.x << " " << c.eye.z << " q" << c.quality;
    }
    runtime.Quality().level = 1;
    EXPECT_EQ(streamer->MaxRegularLoads(), 1);
    streamer->maxRegularPerQuality.clear();
    EXPECT_EQ(streamer->MaxRegularLoads(), 0);
}

TEST_F(Streaming, ScenesFollowTheDecisionsAndTheFirstRegularEndsTheWait) {
    MakeStreamer();
    // Level 1 allows one full tile, and A is the nearest; B to E get their imposters.
    runtime.Quality().level = 1;
    eye->transform.SetPosition({10, 0, 0});
    world->WaitingForTerrainsReady = true;
    streamer->streamingEnabled = true;
    runtime.RunUntil([&] { return Loaded("A"); }, 20);
    runtime.Step();
    EXPECT_TRUE(Loaded("A"));
    EXPECT_FALSE(world->WaitingForTerrainsReady);
    for (const char* imposter : {"B_Imposter", "C_Imposter", "D_Imposter", "E_Imposter"})
        EXPECT_TRUE(Loaded(imposter)) << imposter;
    EXPECT_FALSE(Loaded("A_Imposter") || Loaded("Far") || Loaded("Far_Imposter"));
    runtime.RunFrames(10);  // requests repeat every frame and change nothing
    EXPECT_EQ(loads["A"], 1);
    EXPECT_EQ(loads["B_Imposter"], 1);

    // The eye moves away: everything unloads, once.
    eye->transform.SetPosition({-2000, 0, -2000});
    runtime.RunFrames(10);
    for (const char* scene : {"A", "B_Imposter", "E_Imposter"})
        EXPECT_FALSE(Loaded(scene)) << scene;
    for (const auto& tile : streamer->streamableTerrains)
        EXPECT_FALSE(Loaded(tile.regularSceneName) || Loaded(tile.imposterSceneName));
}

TEST_F(Streaming, FlippingRequestsNeverLoadAColliderTwice) {
    // streamingEnabled stays off, so the only requests are the ones made by hand below.
    MakeStreamer();
    // Load, unload and load again before the first load is done.
    streamer->LoadTerrainScene("A", {});
    streamer->UnloadTerrainScene("A");
    streamer->LoadTerrainScene("A", {});
    runtime.RunFrames(6);
    EXPECT_TRUE(Loaded("A"));
    EXPECT_EQ(loads["A"], 1);
    // Unload, load and unload again while the unload runs.
    streamer->UnloadTerrainScene("A");
    streamer->LoadTerrainScene("A", {});
    streamer->UnloadTerrainScene("A");
    // The last request is to unload, and it wins. The count staying at 1 shows that the load in
    // the middle was never carried out.
    runtime.RunFrames(6);
    EXPECT_FALSE(Loaded("A"));
    EXPECT_EQ(loads["A"], 1);
}

TEST_F(Streaming, AnAlreadyLoadedSceneRecordsTheRequestWithoutAction) {
    MakeStreamer();
    ASSERT_TRUE(runtime.Scenes().LoadScene("A"));
    bool ran = false;
    streamer->LoadTerrainScene("A", [&] { ran = true; });
    runtime.RunFrames(5);
    // The request is noted as wanted but its callback does not run, so a caller cannot count on
    // the callback when the scene is already there.
    EXPECT_TRUE(streamer->sceneIdentifierToggle.at("A"));
    EXPECT_FALSE(ran);
}

TEST_F(Streaming, AFailingTileIsRetriedThenReportedAndTheWaitEnds) {
    MakeStreamer({Tile("Missing", {0, 0, 0}, {100, 10, 100})});
    // The cap must be at least 1 here: with 0 the tile would not be asked for in full, and the
    // wait would end without a failed load.
    runtime.Quality().level = 1;
    world->WaitingForTerrainsReady = true;
    Engine::LogCapture log;
    streamer->streamingEnabled = true;
    runtime.RunFrames(20);
    // Each attempt fails once; the report repeats the reason.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no scene named Missing"),
              TerrainStreaming::MaxLoadAttempts + 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Terrain scene Missing failed to load after"), 1);
    EXPECT_FALSE(world->WaitingForTerrainsReady);
}

TEST_F(Streaming, AFreshRequestGetsEveryAttemptAgain) {
    MakeStreamer({Tile("Missing", {0, 0, 0}, {100, 10, 100})});
    {
        // One failed attempt, then the scene is no longer wanted.
        Engine::LogCapture log;
        streamer->LoadTerrainScene("Missing", {});
        // Stops at the first error, so that the unload comes before the attempts are used up.
        runtime.RunUntil([&] { return log.Count(Engine::LogLevel::Error, "Missing") > 0; }, 20);
        streamer->UnloadTerrainScene("Missing");
        runtime.RunFrames(5);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no scene named Missing"), 1);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "failed to load after"), 0);
    }
    // A new capture leaves the failure above out of the count. The full MaxLoadAttempts + 1
    // messages then show that the abandoned request used up none of the new one's attempts.
    Engine::LogCapture log;
    streamer->LoadTerrainScene("Missing", {});
    runtime.RunFrames(20);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no scene named Missing"),
              TerrainStreaming::MaxLoadAttempts + 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "failed to load after"), 1);
}

TEST_F(Streaming, ACapOfZeroDoesNotKeepTheRideWaiting) {
    MakeStreamer();
    runtime.Quality().level = 0;
    world->WaitingForTerrainsReady = true;
    streamer->streamingEnabled = true;
    // With a cap of 0 no full tile will load, so the wait cannot end through one and has to end
    // within this single step.
    runtime.Step();
    EXPECT_FALSE(world->WaitingForTerrainsReady);
}

TEST_F(Streaming, ManualLoadingAndTheSingleton) {
    MakeStreamer();
    EXPECT_FALSE(streamer->streamingEnabled);  // switched off when it woke
    EXPECT_EQ(TerrainStreaming::Instance(), streamer.Get());
    streamer->streamingEnabled = true;
    Engine::LogCapture log;
    streamer->LoadAll(LoadingMode::Imposter);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, TerrainStreaming::ManualLoadingWarning), 1);
    // No frame has run since streaming was switched on, so a mode other than N could only come
    // from LoadAll, which must do no more than warn.
    EXPECT_EQ(Modes(), "NNNNNN");
    streamer->streamingEnabled = false;
    streamer->LoadAll(LoadingMode::Imposter);
    runtime.RunFrames(4);
    // LoadAll pays no regard to distance: even Far gets its imposter.
    EXPECT_EQ(Modes(), "IIIIII");
    EXPECT_TRUE(Loaded("Far_Imposter"));

    auto second = runtime.CreateObject("Second streamer");
    second->AddComponent<TerrainStreaming>();
    runtime.Step();
    // The handle turns false once its object is destroyed: a second streamer takes its whole
    // object with it, and the first stays the instance.
    EXPECT_FALSE(second);
    EXPECT_EQ(TerrainStreaming::Instance(), streamer.Get());
}

TEST(TerrainEyeFollows, TheActiveCamera) {
    Engine::Runtime runtime;
    auto camera = runtime.CreateObject("Camera");
    camera->transform.SetPosition({3, 4, 5});
    camera->transform.SetEulerAngles({0, 90, 0});
    auto eye = runtime.CreateObject("Eye")->AddComponent<Kelm::Terrain::TerrainEye>();
    runtime.Step();
    // Without an activeCamera the eye stays put, even though a camera object exists.
    EXPECT_EQ(eye->transform->Position(), Vector3());
    eye->activeCamera = camera;
    runtime.Step();
    EXPECT_EQ(eye->transform->Position(), Vector3(3, 4, 5));
    EXPECT_NEAR(eye->transform->EulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace

TEST(StreamingInTheGame, ATileThatNeverLoadsEndsTheWaitWithANotice) {
    Engine::Runtime runtime;
    runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
    ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
    runtime.Step();
    // ASSERT stops the test here, since both instances are dereferenced further down.
    ASSERT_NE(World::Instance(), nullptr);
    ASSERT_NE(GameUI::Instance(), nullptr);
    auto object = runtime.CreateObject("Terrain Streaming");
    object->SetActive(false);
    auto streamer = object->AddComponent<TerrainStreaming>();
    streamer->streamableTerrains = {Tile("MissingTile", {0, 0, 0}, {100, 10, 100})};
    streamer->terrainEye = object;
    // The test does not set the quality level, so the table gives 1 for levels 0 to 5. A cap of 0
    // would end the wait without trying the tile.
    streamer->maxRegularPerQuality = {1, 1, 1, 1, 1, 1};
    object->SetActive(true);
    World::Instance()->WaitingForTerrainsReady = true;
    streamer->streamingEnabled = true;
    Engine::LogCapture log;
    runtime.RunFrames(20);
    EXPECT_FALSE(World::Instance()->WaitingForTerrainsReady);
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing("Notice"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Terrain scene MissingTile failed to load"), 1);
}

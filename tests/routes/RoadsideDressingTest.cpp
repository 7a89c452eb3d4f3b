// The small components that dress the world's road sides, on a fixture scene of a ground
// slab, a roof above it and a few props, run through the frame loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Routes/CheckUpDown.h"
#include "Scripts/Routes/LODMaxLevelOnQuality.h"
#include "Scripts/Routes/LODObject.h"
#include "Scripts/Routes/RuntimeShaderFindAndReplace.h"
#include "Scripts/Routes/SceneShaderFindAndReplace.h"
#include "Scripts/Routes/ScrollUV.h"
#include "engine/Engine.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Material.h"
#include "engine/Render/MeshRenderer.h"

using Engine::GameObject;
using Engine::Handle;
using Engine::Vector3;

namespace {

// The runtime is declared before the roof handle, and the constructor body fills the scene after
// both exist, so each test starts with the two slabs in place.
class RoadsideDressing : public ::testing::Test {
protected:
    RoadsideDressing() {
        // The ground: a slab whose top is at height 0; a roof whose underside is at 20.
        Slab("Ground", {0.0f, -1.0f, 0.0f});
        roof = Slab("Roof", {0.0f, 21.0f, 0.0f});
    }
    Handle<GameObject> Slab(const std::string& name, const Vector3& centre) {
        Handle<GameObject> slab = runtime.CreateObject(name);
        slab->transform.SetPosition(centre);
        auto box = slab->AddComponent<Engine::BoxCollider>();
        // Two units thick and 200 wide, centred on the object. The ground therefore spans heights
        // -2 to 0, the roof 20 to 22, and both reach from -100 to 100 in x and z; the expected
        // heights below rest on these figures.
        box->size = {200.0f, 2.0f, 200.0f};
        box->Refresh();
        return slab;
    }
    Handle<GameObject> Prop(const std::string& name, const Vector3& at) {
        Handle<GameObject> prop = runtime.CreateObject(name);
        prop->transform.SetPosition(at);
        return prop;
    }
    // Makes a new material on each call, so two calls with the same shader name never share an
    // object.
    static std::shared_ptr<Engine::Material> Shaded(const std::string& shader) {
        auto material = std::make_shared<Engine::Material>("M");
        material->shader = shader;
        return material;
    }

    Engine::Runtime runtime;
    Handle<GameObject> roof;
};

}  // namespace

TEST_F(RoadsideDressing, CheckUpDownPutsPropsOnTheSurfaceBelowOrAbove) {
    struct Case {
        const char* what;
        Vector3 start;
        Vector3 offsetLocal;
        float expectedY;
    };
    // From height 8 the ground's top at 0 lies below. From -30 there is nothing below, and the
    // first surface above is the ground's underside at -2. At x = 500 both slabs are out of reach,
    // so the height stays 8.
    const Case cases[] = {
        {"floating between ground and roof: down onto the ground", {5, 8, 5}, {}, 0.0f},
        {"with a local offset", {5, 8, 5}, {0, 0.5f, 0}, 0.5f},
        {"under the ground with nothing below: up onto its underside", {5, -30, 5}, {}, -2.0f},
        {"beside the slabs with nothing either way: stays", {500, 8, 5}, {}, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle<GameObject> prop = Prop("Sign", c.start);
        auto check = prop->AddComponent<CheckUpDown>();
        check->offsetLocal = c.offsetLocal;
        // The component does its work within the first frame, so a single step is enough to see
        // the final height.
        runtime.Step();
        EXPECT_NEAR(prop->transform.Position().y, c.expectedY, 1e-3f);
        // Removed at once, so that one case's prop is not around for the next.
        runtime.DestroyImmediate(*prop);
    }
    // A tagged object of another root under the prop destroys it.
    roof->tag = "Road";
    // Height 30 is above the roof's top at 22, so the first surface under the prop is the tagged
    // roof and not the ground.
    Handle<GameObject> prop = Prop("Tree", {5, 30, 5});
    prop->AddComponent<CheckUpDown>()->destroyIfCollidesWithTag = "Road";
    runtime.RunFrames(2);
    // A handle tests false once its object is destroyed, which is how the removal is seen.
    EXPECT_FALSE(prop);
}

TEST_F(RoadsideDressing, LODObjectHidesItsRenderersBeyondTheCullDistanceButNotNestedOnes) {
    Handle<GameObject> cameraObject = runtime.CreateObject("Cam");
    auto camera = cameraObject->AddComponent<Engine::Camera>();
    Handle<GameObject> managerObject = runtime.CreateObject("Cameras");
    auto manager = managerObject->AddComponent<CameraManager>();
    // The distance is measured from the manager's active camera, so the LODObject has nothing to
    // measure against until this is set.
    manager->activeCamera = camera;
    Handle<GameObject> barn = Prop("Barn", {0, 0, 0});
    auto own = barn->AddComponent<Engine::MeshRenderer>();
    auto lod = barn->AddComponent<LODObject>();
    lod->calculateByBounds = false;
    Handle<GameObject> silo = runtime.CreateObject("Silo", &barn->transform);
    auto nestedRenderer = silo->AddComponent<Engine::MeshRenderer>();
    // The nested object has its own, far larger distance. If the barn's LODObject also took charge
    // of the silo's renderer, that renderer would go off at 200.5 together with the barn's.
    silo->AddComponent<LODObject>()->distanceUntilCulled = 1e6f;
    runtime.Step();
    // The cull distance is offset + bias x multiplier x distance: 200 with the defaults.
    ASSERT_FLOAT_EQ(lod->CullDistance(), 200.0f);
    struct Case {
        float distance;
        bool shown;
    };
    // The limit itself still counts as shown, and half a unit more hides the renderer. The nearer
    // case comes last to prove that a hidden renderer comes back.
    for (const Case& c : {Case{200.0f, true}, Case{200.5f, false}, Case{50.0f, true}}) {
        SCOPED_TRACE(c.distance);
        cameraObject->transform.SetPosition({c.distance, 0, 0});
        runtime.RunFrames(60);  // past the slowest check rate
        EXPECT_EQ(own->Enabled(), c.shown);
        EXPECT_TRUE(nestedRenderer->Enabled());
    }
    // Without an active camera everything shows and the checks end.
    cameraObject->transform.SetPosition({1000, 0, 0});
    // The barn is hidden first, so that finding it shown afterwards can only come from the camera
    // being taken away.
    runtime.RunFrames(60);
    ASSERT_FALSE(own->Enabled());
    manager->activeCamera = {};
    runtime.RunFrames(60);
    EXPECT_TRUE(own->Enabled());
    EXPECT_FALSE(lod->Enabled());
}

TEST_F(RoadsideDressing, LowQualityDropsTheFinestLevelsUntilQualityRises) {
    struct Case {
        int quality;
        int startLODIndex;
        std::size_t levels;
    };
    // With start index 1, qualities 0 and 1 drop one of the three levels, while quality 2 keeps
    // them all. A start index of 3 equals the level count, so nothing is left.
    for (const Case& c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 1, 3}, Case{0, 3, 0}}) {
        SCOPED_TRACE(std::to_string(c.quality) + " from " + std::to_string(c.startLODIndex));
        runtime.Quality().level = c.quality;
        Handle<GameObject> tree = Prop("Tree", {});
        auto group = tree->AddComponent<Engine::LODGroup>();
        group->lods.resize(3);
        // Marks the finest level, the one dropped first, so the check after restoring can tell
        // that the original entry came back and not a blank one.
        group->lods[0].screenRelativeTransitionHeight = 0.6f;
        auto limit = tree->AddComponent<LODMaxLevelOnQuality>();
        limit->startLODIndex = c.startLODIndex;
        // Called directly so the reduced count can be read before a frame runs with the raised
        // quality.
        limit->Apply();
        EXPECT_EQ(group->lods.size(), c.levels);
        // Quality changing back up restores every level the next frame.
        runtime.Quality().level = 5;
        runtime.Step();
        ASSERT_EQ(group->lods.size(), 3u);
        EXPECT_FLOAT_EQ(group->lods[0].screenRelativeTransitionHeight, 0.6f);
        runtime.DestroyImmediate(*tree);
    }
}

TEST_F(RoadsideDressing, ScrollUVMovesTheTextureSteadilyOnItsOwnMaterial) {
    Handle<GameObject> water = Prop("Water", {});
    auto renderer = water->AddComponent<Engine::MeshRenderer>();
    auto shared = std::make_shared<Engine::Material>("Water");
    renderer->materials = {shared};
    auto scroll = water->AddComponent<ScrollUV>();
    scroll->scrollSpeed_X = 0.1f;
    scroll->scrollSpeed_Y = 0.0f;
    runtime.RunFrames(30);  // half a second
    // Taken after the first frames, because by then the component has put its own material in the
    // renderer. The same reference is read again 30 frames later, so the offset must go on growing
    // in that one material: 0.1 a second gives 0.05, then 0.1.
    const Engine::Material& own = *renderer->materials.front();
    EXPECT_NE(&own, shared.get());
    EXPECT_NEAR(own.GetFloat(ScrollUV::OffsetX), 0.05f, 0.002f);
    runtime.RunFrames(30);
    EXPECT_NEAR(own.GetFloat(ScrollUV::OffsetX), 0.1f, 0.002f);
    // The shared material must stay untouched, or every other object using it would scroll as
    // well.
    EXPECT_FLOAT_EQ(shared->GetFloat(ScrollUV::OffsetX), 0.0f);
}

TEST_F(RoadsideDressing, ShadersAreReplacedBelowTheObjectAndInLoadedScenesByOneInstance) {
    Handle<GameObject> house = Prop("House", {});
    auto renderer = house->AddComponent<Engine::MeshRenderer>();
    auto shared = Shaded("Mobile/Diffuse");
    renderer->materials = {shared, Shaded("Standard")};
    auto replace = house->AddComponent<RuntimeShaderFindAndReplace>();
    replace->findShaders = {"Mobile/Diffuse"};
    replace->replacementShader = "Standard";
    runtime.Step();
    EXPECT_EQ(renderer->materials[0]->shader, "Standard");
    EXPECT_EQ(shared->shader, "Mobile/Diffuse");  // the shared material itself is kept
    // A mask naming other platforms only leaves this build alone.
    EXPECT_FALSE(RuntimeShaderFindAndReplace::Admits(1 | 8));
    EXPECT_TRUE(RuntimeShaderFindAndReplace::Admits(-1));

    Handle<GameObject> first = runtime.CreateObject("Shaders");
    first->AddComponent<SceneShaderFindAndReplace>();
    Handle<GameObject> second = runtime.CreateObject("Shaders2");
    second->AddComponent<SceneShaderFindAndReplace>();
    // Both components exist before the frame runs. The one added first stays as the instance, and
    // the later one is destroyed along with its object.
    runtime.Step();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(SceneShaderFindAndReplace::Instance(),
              first->GetComponent<SceneShaderFindAndReplace>().Get());
}

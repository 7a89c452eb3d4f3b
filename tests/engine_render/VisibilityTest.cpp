#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Light.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/Texture2D.h"

using namespace Engine;

namespace {

struct Visibility : ::testing::Test {
    Runtime runtime;
    Handle<Camera> camera;

    void SetUp() override {
        auto object = runtime.CreateObject("Main Camera");
        object->tag = Camera::MainCameraTag;
        camera = object->AddComponent<Camera>();
        camera->farClipPlane = 100.0f;
    }

    Handle<Renderer> Box(const Vector3& position, int layer = 0) {
        auto object = runtime.CreateObject("Box");
        object->layer = layer;
        object->transform.SetPosition(position);
        return object->AddComponent<Renderer>();
    }
};

TEST_F(Visibility, FollowsTheFrustumAndTheCullingMask) {
    struct Case {
        const char* what;
        Vector3 position;
        int layer;
        int cullingMask;
        bool visible;
    };
    const Case cases[] = {
        {"in front", {0, 0, 10}, 0, -1, true},
        {"behind", {0, 0, -10}, 0, -1, false},
        {"beyond the far plane", {0, 0, 150}, 0, -1, false},
        {"straddling the far plane", {0, 0, 100.4f}, 0, -1, true},
        {"off to the side", {40, 0, 10}, 0, -1, false},
        {"at the edge of the view", {0, 6.2f, 10}, 0, -1, true},
        {"culled by the mask", {0, 0, 10}, 6, ~(1 << 6), false},
        {"drawn by the mask", {0, 0, 10}, 6, 1 << 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->cullingMask = c.cullingMask;
        auto box = Box(c.position, c.layer);
        EXPECT_EQ(box->IsVisible(), c.visible);
        runtime.DestroyImmediate(*box->gameObject);
    }
}

TEST_F(Visibility, NeedsALiveRendererAndALiveCamera) {
    auto box = Box({0, 0, 10});
    ASSERT_TRUE(box->IsVisible());
    box->SetEnabled(false);
    EXPECT_FALSE(box->IsVisible());
    box->SetEnabled(true);
    camera->SetEnabled(false);
    EXPECT_FALSE(box->IsVisible()) << "no camera draws it";
}

TEST_F(Visibility, TheCameraListFollowsEnablingActivityAndDestruction) {
    auto second = runtime.CreateObject("Second")->AddComponent<Camera>();
    auto third = runtime.CreateObject("Third")->AddComponent<Camera>();
    auto names = [] {
        std::vector<std::string> out;
        for (const Camera* c : Camera::AllCameras())
            out.push_back(c->gameObject->name);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(), (Names{"Main Camera", "Second", "Third"}));
    // Depth first; equal depths keep the order the objects were made in, even after a
    // camera goes off and on again.
    camera->depth = 1.0f;
    second->SetEnabled(false);
    second->SetEnabled(true);
    EXPECT_EQ(names(), (Names{"Second", "Third", "Main Camera"}));
    third->gameObject->SetActive(false);
    EXPECT_EQ(names(), (Names{"Second", "Main Camera"}));
    third->gameObject->SetActive(true);
    runtime.Destroy(*second->gameObject);
    EXPECT_EQ(names(), (Names{"Third", "Main Camera"})) << "gone once destruction is asked for";
    runtime.Step();
    EXPECT_EQ(names(), (Names{"Third", "Main Camera"}));
    runtime.DestroyImmediate(*camera->gameObject);
    EXPECT_EQ(names(), (Names{"Third"}));
}

TEST_F(Visibility, UsesTheMeshBoundsAndTheTurnedCamera) {
    auto object = runtime.CreateObject("Car");
    object->transform.SetPosition({0, 0, -20});
    object->AddComponent<MeshFilter>()->mesh = BuiltinMeshes::CarBody();
    auto renderer = object->AddComponent<MeshRenderer>();
    EXPECT_FALSE(renderer->IsVisible());
    camera->transform->SetRotation(Quaternion::Euler({0, 180, 0}));
    EXPECT_TRUE(renderer->IsVisible());
}

TEST_F(Visibility, ALevelOfDetailGroupShowsOneLevel) {
    auto root = runtime.CreateObject("Rider");
    root->transform.SetPosition({0, 0, 10});
    auto fine = runtime.CreateObject("Fine", &root->transform)->AddComponent<Renderer>();
    auto coarse = runtime.CreateObject("Coarse", &root->transform)->AddComponent<Renderer>();
    auto group = root->AddComponent<LODGroup>();
    group->lods = {{0.05f, {fine}}, {0.01f, {coarse}}};
    EXPECT_TRUE(fine->IsVisible()) << "near: the fine level";
    EXPECT_FALSE(coarse->IsVisible());
    root->transform.SetPosition({0, 0, 60});
    EXPECT_FALSE(fine->IsVisible()) << "far: the coarse level";
    EXPECT_TRUE(coarse->IsVisible());
    group->ForceLOD(0);
    EXPECT_TRUE(fine->IsVisible());
    group->ForceLOD(5);
    EXPECT_FALSE(fine->IsVisible());
    EXPECT_FALSE(coarse->IsVisible());
}

// A small item carried deep under the thing (a helmet on a head) goes with the group's finer
// levels only, and never changes which level the group shows.
TEST_F(Visibility, AnItemAttachedToAGroupShowsUpToItsLastLevel) {
    auto root = runtime.CreateObject("Rider");
    auto fine = runtime.CreateObject("Fine", &root->transform)->AddComponent<Renderer>();
    auto middle = runtime.CreateObject("Middle", &root->transform)->AddComponent<Renderer>();
    auto coarse = runtime.CreateObject("Coarse", &root->transform)->AddComponent<Renderer>();
    auto head =
        runtime.CreateObject("Head", &runtime.CreateObject("Neck", &root->transform)->transform);
    auto item = runtime.CreateObject("Helmet", &head->transform)->AddComponent<Renderer>();
    // Far larger than the bodies: were it measured, the group would keep its finest level.
    item->localBounds = Bounds(Vector3::zero, Vector3::one * 20.0f);
    auto group = root->AddComponent<LODGroup>();
    group->lods = {{0.05f, {fine}}, {0.02f, {middle}}, {0.01f, {coarse}}};
    struct Case {
        float distance;
        int level;
        bool shown;
    };
    const Case cases[] = {{10, 0, true}, {30, 1, true}, {60, 2, false}, {99, 3, false}};
    const Renderer* bodies[] = {fine.Get(), middle.Get(), coarse.Get()};
    for (const int lastLevel : {-1, 1}) {
        if (lastLevel >= 0)
            group->Attach(item, lastLevel);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.distance << " m, attached: " << lastLevel);
            root->transform.SetPosition({0, 0, c.distance});
            EXPECT_EQ(group->ActiveLevel(*camera), c.level);
            for (int level = 0; level < 3; ++level)
                EXPECT_EQ(bodies[level]->IsVisible(), level == c.level);
            EXPECT_EQ(item->IsVisible(), lastLevel < 0 || c.shown)
                << "outside a group an item shows at any distance";
            const Renderer* alone[] = {item.Get()};
            EXPECT_EQ(Renderer::AnyVisible(alone), item->IsVisible());
        }
    }
    root->transform.SetPosition({0, 0, 30});
    group->Attach(item, 0);
    EXPECT_FALSE(item->IsVisible()) << "attached again, with its new last level";
    group->ForceLOD(0);
    EXPECT_TRUE(item->IsVisible());
    group->ForceLOD(-1);
    auto other = runtime.CreateObject("Shoe", &root->transform)->AddComponent<Renderer>();
    runtime.DestroyImmediate(*item->gameObject);
    group->Attach(other, 1);
    ASSERT_EQ(group->attached.size(), 1u) << "the gone item is dropped";
    EXPECT_TRUE(other->IsVisible());
}

// The painter's lists come from the live components, in the order a search of the scene would
// give them.
TEST_F(Visibility, TheLiveRenderersAndTheMainLightFollowEnablingActivityAndDestruction) {
    auto a = Box({0, 0, 10});
    auto b = Box({0, 0, 10});
    auto c = Box({0, 0, 10});
    std::vector<Renderer*> live;
    const auto listed = [&] {
        Renderer::Live(live);
        return live;
    };
    using List = std::vector<Renderer*>;
    EXPECT_EQ(listed(), (List{a.Get(), b.Get(), c.Get()}));
    a->SetEnabled(false);
    a->SetEnabled(true);
    b->gameObject->SetActive(false);
    EXPECT_EQ(listed(), (List{a.Get(), c.Get()})) << "creation order, not the order they came on";
    b->gameObject->SetActive(true);
    runtime.Destroy(*c->gameObject);
    EXPECT_EQ(listed(), (List{a.Get(), b.Get()})) << "gone once destruction is asked for";

    const auto light = [&](const char* name, float intensity,
                           Light::LightType type = Light::LightType::Directional) {
        auto made = runtime.CreateObject(name)->AddComponent<Light>();
        made->intensity = intensity;
        made->type = type;
        return made;
    };
    EXPECT_EQ(Light::MainDirectional(), nullptr);
    auto dim = light("Dim", 0.5f);
    auto first = light("First", 1.0f);
    auto second = light("Second", 1.0f);
    light("Spot", 5.0f, Light::LightType::Spot);
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(Light::MainDirectional(), first.Get()) << "of equally bright ones the first made";
    first->gameObject->SetActive(false);
    EXPECT_EQ(Light::MainDirectional(), second.Get());
    runtime.Destroy(*second->gameObject);
    EXPECT_EQ(Light::MainDirectional(), dim.Get());
}

// Asking for a set at once is only quicker: it answers as asking each renderer would.
TEST_F(Visibility, ASetIsVisibleWhenAnyOfItsRenderersIs) {
    // A second camera, turned round and drawing only layer 3.
    auto back = runtime.CreateObject("Back")->AddComponent<Camera>();
    back->transform->SetRotation(Quaternion::Euler({0, 180, 0}));
    back->cullingMask = 1 << 3;
    auto root = runtime.CreateObject("Rider");
    auto fine = runtime.CreateObject("Fine", &root->transform)->AddComponent<Renderer>();
    auto coarse = runtime.CreateObject("Coarse", &root->transform)->AddComponent<Renderer>();
    auto group = root->AddComponent<LODGroup>();
    group->lods = {{0.05f, {fine}}, {0.01f, {coarse}}};
    auto loose = runtime.CreateObject("Loose")->AddComponent<Renderer>();
    struct Case {
        const char* what;
        Vector3 rider, loose;
        int layer, forced;
        bool fineOn, visible;
    };
    const Case cases[] = {
        {"near: the fine level", {0, 0, 10}, {0, 0, -300}, 0, -1, true, true},
        {"far: the coarse level", {0, 0, 60}, {0, 0, -300}, 0, -1, true, true},
        {"near but the fine level is off", {0, 0, 10}, {0, 0, -300}, 0, -1, false, false},
        {"beyond every level", {0, 0, 99}, {0, 0, -300}, 0, 9, true, false},
        {"behind the main camera, off the back one's layer",
         {0, 0, -10},
         {0, 0, -300},
         0,
         -1,
         true,
         false},
        {"behind, on the back camera's layer", {0, 0, -10}, {0, 0, -300}, 3, -1, true, true},
        {"only the loose one in view", {0, 0, -10}, {0, 0, 5}, 0, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->transform.SetPosition(c.rider);
        loose->transform->SetPosition(c.loose);
        for (Transform* part : root->transform.Children())
            part->gameObject->layer = c.layer;
        group->ForceLOD(c.forced);
        fine->SetEnabled(c.fineOn);
        const std::vector<const Renderer*> set = {fine.Get(), nullptr, coarse.Get(), loose.Get()};
        const bool each = fine->IsVisible() || coarse->IsVisible() || loose->IsVisible();
        EXPECT_EQ(each, c.visible);
        EXPECT_EQ(Renderer::AnyVisible(set), c.visible);
    }
    EXPECT_FALSE(Renderer::AnyVisible({})) << "an empty set";
}

// The enclosing box rules renderers out before their exact box is worked out, so it must hold
// that box whatever the chain of poses: turned and unevenly scaled parents, a rotation a
// little off unit length, far from the origin.
TEST_F(Visibility, TheEnclosingBoxHoldsTheWorldBoxInEveryPose) {
    std::mt19937 random(31);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto root = runtime.CreateObject("Root");
    auto middle = runtime.CreateObject("Middle", &root->transform);
    auto renderer = runtime.CreateObject("Part", &middle->transform)->AddComponent<Renderer>();
    auto expectHolds = [&](const std::string& what) {
        Bounds enclosing;
        ASSERT_TRUE(renderer->EnclosingWorldBounds(enclosing)) << what;
        const Bounds exact = renderer->WorldBounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(enclosing.min()[axis], exact.min()[axis]) << what;
            EXPECT_GE(enclosing.max()[axis], exact.max()[axis]) << what;
        }
    };
    // A half turn by a quaternion 1 % too long stretches a rod along it by 2 %: the worst a
    // rotation off unit length does.
    const float longer = std::sqrt(1.01f);
    middle->transform.SetLocalRotation(Quaternion(0, 0, longer, 0));
    renderer->localBounds = Bounds(Vector3::zero, {10, 0, 0});
    expectHolds("a long half turn");
    for (int i = 0; i < 300; ++i) {
        const float far = i % 3 == 0 ? 5000.0f : 50.0f;
        root->transform.SetPosition({far * unit(random), 10 * unit(random), far * unit(random)});
        root->transform.SetRotation(Quaternion::Euler({180 * unit(random), 180 * unit(random), 0}));
        root->transform.SetLocalScale({1.5f + unit(random), 1.0f, 1.2f + unit(random)});
        middle->transform.SetLocalPosition({unit(random), 2 * unit(random), unit(random)});
        // Rotations built up in floats drift off unit length.
        const float drift = 1.0f + 0.01f * unit(random);
        const Quaternion turn = Quaternion::Euler({90 * unit(random), 90 * unit(random), 0});
        middle->transform.SetLocalRotation(
            Quaternion(turn.x * drift, turn.y * drift, turn.z * drift, turn.w * drift));
        middle->transform.SetLocalScale({0.5f + unit(random), 2.0f, 1.0f});
        renderer->localBounds = Bounds({unit(random), unit(random), 0},
                                       {0.1f + std::abs(3 * unit(random)), 1.0f, 0.5f});
        expectHolds("pose " + std::to_string(i));
    }
    // A pose that is not finite gives no box, and the renderer is judged by its exact one.
    root->transform.SetPosition({std::numeric_limits<float>::infinity(), 0, 0});
    Bounds none;
    EXPECT_FALSE(renderer->EnclosingWorldBounds(none));
}

TEST_F(Visibility, ViewportPointsAndRaysAgree) {
    camera->transform->SetPosition({1, 2, 3});
    const Vector3 ahead = camera->WorldToViewportPoint({1, 2, 13});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    const Vector3 world{4, 5, 20};
    const Vector3 v = camera->WorldToViewportPoint(world);
    const Vector3 back = camera->ViewportToWorldPoint(v);
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
    EXPECT_NEAR(back.z, world.z, 1e-3f);
    const Ray ray =
        camera->ScreenPointToRay({v.x * camera->pixelSize.x, v.y * camera->pixelSize.y});
    const Vector3 onRay = ray.GetPoint(Vector3::Distance(ray.origin, world));
    EXPECT_NEAR(onRay.x, world.x, 1e-2f);
    EXPECT_NEAR(onRay.y, world.y, 1e-2f);
}

TEST(BuiltinMeshes, TerrainAndRoadsFromData) {
    const std::vector<float> heights = {0, 1, 2, 3, 4, 5};
    auto ground = BuiltinMeshes::HeightField(heights, 3, 2, 10.0f);
    ASSERT_TRUE(ground->IsWellFormed());
    EXPECT_EQ(ground->vertices.size(), 6u);
    EXPECT_EQ(ground->triangles.size(), 12u);
    EXPECT_EQ(ground->vertices[5], Vector3(20, 5, 10));
    EXPECT_EQ(ground->GetBounds().max(), Vector3(20, 5, 10));
    EXPECT_THROW(BuiltinMeshes::HeightField(heights, 4, 2, 1.0f), std::invalid_argument);
    EXPECT_THROW(BuiltinMeshes::HeightField({1, 2}, 1, 2, 1.0f), std::invalid_argument);

    auto road = BuiltinMeshes::RoadRibbon({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, 6.0f);
    ASSERT_TRUE(road->IsWellFormed());
    EXPECT_EQ(road->vertices.size(), 6u);
    EXPECT_NEAR(road->GetBounds().size().x, 6.0f, 1e-4f);
    EXPECT_TRUE(
        BuiltinMeshes::RoadRibbon(std::vector<Vector3>{{1, 2, 3}}, 6.0f)->triangles.empty());
    for (const char* name : {"Rider", "Bike", "CarBody", "MotorbikeBody", "Helicopter", "Plane"}) {
        SCOPED_TRACE(name);
        auto mesh = BuiltinMeshes::Get(name);
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(mesh->IsWellFormed());
        EXPECT_GE(mesh->GetBounds().min().y, -1e-3f) << "stands on the ground";
    }
    // Wheels turn about their own centre, the axle along x.
    for (const char* name : {"CarWheel", "MotorbikeWheel"}) {
        SCOPED_TRACE(name);
        auto mesh = BuiltinMeshes::Get(name);
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(mesh->IsWellFormed());
        EXPECT_NEAR(mesh->GetBounds().center.y, 0, 1e-3f);
        EXPECT_NEAR(mesh->GetBounds().center.z, 0, 1e-3f);
        EXPECT_NEAR(mesh->GetBounds().extents.y, 0.22f, 1e-3f);
    }
    EXPECT_FALSE(BuiltinMeshes::Get("Unicycle"));
}

}  // namespace

namespace {

TEST(Textures, FromAPictureOnlyWhenItsPixelsMatchItsSize) {
    Png::Image picture{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255}};
    auto texture = Texture2D::FromImage(picture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetPixel32(0, 1), Color32(255, 0, 0, 255)) << "the top row is row 1";
    EXPECT_EQ(texture->GetPixel32(1, 0), Color32(9, 9, 9, 255));
    picture.rgba.resize(12);
    EXPECT_FALSE(Texture2D::FromImage(picture)) << "short pixel list";
    picture = Png::Image{100000, 1, {}};
    EXPECT_FALSE(Texture2D::FromImage(picture)) << "a size field larger than the pixels";
}

}  // namespace

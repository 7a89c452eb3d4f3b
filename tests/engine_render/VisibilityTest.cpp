/*
 * Asks cameras, renderers, level-of-detail groups and lights what is seen, and checks that the
 * answers keep up with changes to the scene. Most tests share a fixture with one main camera at
 * the origin looking along +z; they change one thing and ask again, often without stepping the
 * runtime, so an answer kept from before would show. Renderer::AnyVisible is checked against
 * IsVisible on the single renderers, as the two must agree. The last tests cover viewport
 * conversions, built-in meshes and textures made from pictures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Light.h"
#include "engine/Render/Mesh.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/Texture2D.h"

using namespace Engine;

namespace {

// The runtime owns the objects and the tests hold handles to them. It is made anew for each test,
// so cameras and lights do not carry over.
struct Visibility : ::testing::Test {
    Runtime runtime;
    Handle<Camera> camera;

    void SetUp() override {
        auto object = runtime.CreateObject("Main Camera");
        object->tag = Camera::MainCameraTag;
        camera = object->AddComponent<Camera>();
        // The distances used in the tests, such as 99 and 100.4, are chosen around this far plane.
        camera->farClipPlane = 100.0f;
    }

    // Adds a plain Renderer with no mesh, so its default local bounds are what gets tested against
    // the view.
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
    // The two edge cases have their centres outside the view and are visible by their extent. At
    // 10 m a vertical field of 60 degrees reaches 10 * tan 30° = 5.77 m up, below the centre at
    // 6.2. A mask of -1 has every layer's bit set, and ~(1 << 6) clears just the bit of layer 6.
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
        // Removed at once, so that the next case starts with the camera alone.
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
    // Copies the names out, so that no camera pointer is kept past the destruction of its object.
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
    // Going off and on must not move the camera behind Third, which has the same depth.
    second->SetEnabled(false);
    second->SetEnabled(true);
    EXPECT_EQ(names(), (Names{"Second", "Third", "Main Camera"}));
    third->gameObject->SetActive(false);
    EXPECT_EQ(names(), (Names{"Second", "Main Camera"}));
    third->gameObject->SetActive(true);
    // Destroy leaves the object in place until a step, but the camera is out of the list at once.
    // The same list is expected before and after the step, so finishing the destruction changes
    // nothing more.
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
    // With a MeshFilter on the object the renderer's bounds are those of the car body.
    object->AddComponent<MeshFilter>()->mesh = BuiltinMeshes::CarBody();
    auto renderer = object->AddComponent<MeshRenderer>();
    EXPECT_FALSE(renderer->IsVisible());
    // Half a turn about y makes the camera look along -z, where the car stands. Nothing on the car
    // changes, so the new answer comes from the camera.
    camera->transform->SetRotation(Quaternion::Euler({0, 180, 0}));
    EXPECT_TRUE(renderer->IsVisible());
}

TEST_F(Visibility, ALevelOfDetailGroupShowsOneLevel) {
    auto root = runtime.CreateObject("Rider");
    root->transform.SetPosition({0, 0, 10});
    auto fine = runtime.CreateObject("Fine", &root->transform)->AddComponent<Renderer>();
    auto coarse = runtime.CreateObject("Coarse", &root->transform)->AddComponent<Renderer>();
    auto group = root->AddComponent<LODGroup>();
    // The number beside each level is the smallest share of the view's height at which it still
    // shows. A body 1 m high in a 60 degree view fills 1 / (2 * d * tan 30°): 0.087 at 10 m, above
    // 0.05, and 0.014 at 60 m, which only the second level's 0.01 admits.
    group->lods = {{0.05f, {fine}}, {0.01f, {coarse}}};
    EXPECT_TRUE(fine->IsVisible()) << "near: the fine level";
    EXPECT_FALSE(coarse->IsVisible());
    root->transform.SetPosition({0, 0, 60});
    EXPECT_FALSE(fine->IsVisible()) << "far: the coarse level";
    EXPECT_TRUE(coarse->IsVisible());
    // A forced level overrides the distance: the object is still 60 m away.
    group->ForceLOD(0);
    EXPECT_TRUE(fine->IsVisible());
    // A level past the end of the list is allowed and hides the whole group.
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
    // Two plain objects lie between the item and the group, so the group has to be found further
    // up than the direct parent.
    auto head =
        runtime.CreateObject("Head", &runtime.CreateObject("Neck", &root->transform)->transform);
    auto item = runtime.CreateObject("Helmet", &head->transform)->AddComponent<Renderer>();
    // Far larger than the bodies: were it measured, the group would keep its finest level.
    item->localBounds = Bounds(Vector3::zero, Vector3::one * 20.0f);
    auto group = root->AddComponent<LODGroup>();
    // By the same measure a 1 m body fills 0.087 at 10 m, 0.029 at 30 m, 0.014 at 60 m and 0.009
    // at 99 m, which gives levels 0, 1, 2 and none.
    group->lods = {{0.05f, {fine}}, {0.02f, {middle}}, {0.01f, {coarse}}};
    struct Case {
        float distance;
        int level;
        bool shown;
    };
    // Level 3 is one past the last level and stands for nothing shown. The shown column holds for
    // an item attached up to level 1.
    const Case cases[] = {{10, 0, true}, {30, 1, true}, {60, 2, false}, {99, 3, false}};
    const Renderer* bodies[] = {fine.Get(), middle.Get(), coarse.Get()};
    // The first pass, with -1, leaves the item unattached. It has to come first, because an
    // attachment stays in force for the rest of the test.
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
            // A set of one must give the same answer as the renderer asked alone.
            const Renderer* alone[] = {item.Get()};
            EXPECT_EQ(Renderer::AnyVisible(alone), item->IsVisible());
        }
    }
    // At 30 m the group shows level 1, past the item's new last level 0, so the item is hidden
    // until level 0 is forced.
    root->transform.SetPosition({0, 0, 30});
    group->Attach(item, 0);
    EXPECT_FALSE(item->IsVisible()) << "attached again, with its new last level";
    group->ForceLOD(0);
    EXPECT_TRUE(item->IsVisible());
    // -1 hands the choice back to the distance, which is level 1 here; that is why the shoe,
    // attached up to level 1, shows below.
    group->ForceLOD(-1);
    auto other = runtime.CreateObject("Shoe", &root->transform)->AddComponent<Renderer>();
    // The item has to be gone before the next Attach, as the size checked afterwards shows the
    // dead entry dropped.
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
    // The same vector is passed in each time, and the shorter lists expected later show that Live
    // replaces its contents instead of adding to them.
    const auto listed = [&] {
        Renderer::Live(live);
        return live;
    };
    using List = std::vector<Renderer*>;
    EXPECT_EQ(listed(), (List{a.Get(), b.Get(), c.Get()}));
    // Coming back on last must not put a behind c in the list.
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
    // With no directional light in the scene the answer is null, so callers have to check it.
    EXPECT_EQ(Light::MainDirectional(), nullptr);
    auto dim = light("Dim", 0.5f);
    auto first = light("First", 1.0f);
    auto second = light("Second", 1.0f);
    // The brightest light of the scene, yet passed over because it is not directional.
    light("Spot", 5.0f, Light::LightType::Spot);
    // Switched off and on, it would lose the tie to Second if the order of enabling counted.
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(Light::MainDirectional(), first.Get()) << "of equally bright ones the first made";
    first->gameObject->SetActive(false);
    EXPECT_EQ(Light::MainDirectional(), second.Get());
    // No step follows: a light whose destruction has been asked for stops being the main one right
    // away, and the dimmer one takes over.
    runtime.Destroy(*second->gameObject);
    EXPECT_EQ(Light::MainDirectional(), dim.Get());
}

// Asking for a set at once is only quicker: it answers as asking each renderer would.
TEST_F(Visibility, ASetIsVisibleWhenAnyOfItsRenderersIs) {
    // A second camera, turned round and drawing only layer 3.
    auto back = runtime.CreateObject("Back")->AddComponent<Camera>();
    back->transform->SetRotation(Quaternion::Euler({0, 180, 0}));
    // Objects start on layer 0, so this camera sees nothing until a case moves parts to layer 3.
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
        // forced goes to ForceLOD: -1 chooses by distance and 9 lies beyond the two levels.
        int layer, forced;
        bool fineOn, visible;
    };
    // The loose renderer is parked at z -300, behind the main camera, and stays on layer 0, which
    // the back camera does not draw. It counts in the last case only. With the fine level switched
    // off the answer is no: the coarse level does not step in for a disabled renderer.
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
        // The layer goes to the group's parts; the loose renderer is no child of the root and
        // keeps its own.
        for (Transform* part : root->transform.Children())
            part->gameObject->layer = c.layer;
        group->ForceLOD(c.forced);
        fine->SetEnabled(c.fineOn);
        // The null entry is there on purpose: a set may contain one, and it has to be passed over.
        const std::vector<const Renderer*> set = {fine.Get(), nullptr, coarse.Get(), loose.Get()};
        // The reference answer, one renderer at a time; it is checked against the table before the
        // set is.
        const bool each = fine->IsVisible() || coarse->IsVisible() || loose->IsVisible();
        EXPECT_EQ(each, c.visible);
        EXPECT_EQ(Renderer::AnyVisible(set), c.visible);
    }
    EXPECT_FALSE(Renderer::AnyVisible({})) << "an empty set";
}

// Each camera's view and each renderer's world box are kept between questions: whatever they
// are made from, changed between two questions, gives the second question the new answer, and
// a kept view is the one a camera that never kept one works out, to the bit.
TEST_F(Visibility, AKeptViewOrBoxFollowsEveryChangeBetweenQuestions) {
    struct Case {
        const char* what;
        Vector3 box;
        // The rig is the camera's parent for the case that needs one.
        std::function<void(Camera&, Transform& parent, Transform& rig, Renderer&)> change;
    };
    // In each case the box starts in view and one change takes it out. The change touches a single
    // input of the kept view or box, so a failing case names the input that was not noticed.
    const Case cases[] = {
        {"the camera moves past",
         {0, 0, 10},
         [](Camera& c, Transform&, Transform&, Renderer&) {
             c.transform->SetPosition({0, 0, 30});
         }},
        {"the camera turns round",
         {0, 0, 10},
         [](Camera& c, Transform&, Transform&, Renderer&) {
             c.transform->SetRotation(Quaternion::Euler({0, 180, 0}));
         }},
        {"the camera's parent moves it",
         {0, 0, 10},
         [](Camera& c, Transform&, Transform& rig, Renderer&) {
             // The rig is still at the origin when the camera joins it, so the view moves only
             // with the next line, through the parent alone.
             c.transform->SetParent(&rig, false);
             rig.SetPosition({0, 0, 30});
         }},
        {"the field of view narrows",
         {3, 0, 10},
         [](Camera& c, Transform&, Transform&, Renderer&) { c.fieldOfView = 10; }},
        {"the far plane comes in",
         {0, 0, 10},
         [](Camera& c, Transform&, Transform&, Renderer&) { c.farClipPlane = 5; }},
        {"the near plane goes out",
         {0, 0, 10},
         [](Camera& c, Transform&, Transform&, Renderer&) { c.nearClipPlane = 20; }},
        {"a small orthographic view",
         {3, 0, 10},
         [](Camera& c, Transform&, Transform&, Renderer&) {
             c.orthographic = true;
             c.orthographicSize = 1;
         }},
        {"a narrow screen",
         {3, 0, 10},
         [](Camera& c, Transform&, Transform&, Renderer&) {
             // The aspect falls to 0.1, so at 10 m the view reaches about 5.77 * 0.1 = 0.58 m to
             // the side, far short of the box at x 3.
             c.pixelSize = {100, 1000};
         }},
        {"the renderer moves behind",
         {0, 0, 10},
         [](Camera&, Transform&, Transform&, Renderer& r) {
             r.transform->SetLocalPosition({0, 0, -10});
         }},
        {"its parent moves",
         {0, 0, 10},
         [](Camera&, Transform& parent, Transform&, Renderer&) {
             parent.SetPosition({0, 0, -50});
         }},
        {"its parent turns",
         {0, 0, 10},
         [](Camera&, Transform& parent, Transform&, Renderer&) {
             // Half a turn of the parent about y swings the child from z 10 to z -10, though its
             // local position stays the same.
             parent.SetRotation(Quaternion::Euler({0, 180, 0}));
         }},
        {"its bounds move",
         {0, 0, 10},
         [](Camera&, Transform&, Transform&, Renderer& r) {
             // The bounds are local: with the renderer at z 10 their centre lands at -20, behind
             // the camera.
             r.localBounds = Bounds({0, 0, -30}, Vector3::one);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = runtime.CreateObject("Parent");
        auto rig = runtime.CreateObject("Rig");
        auto renderer = runtime.CreateObject("Box", &parent->transform)->AddComponent<Renderer>();
        renderer->transform->SetLocalPosition(c.box);
        const Renderer* set[] = {renderer.Get()};
        // These two questions come before the change so that there is a kept view and box to go
        // stale. Without them everything would be worked out for the first time afterwards, and
        // the test would prove nothing.
        ASSERT_TRUE(renderer->IsVisible());
        ASSERT_TRUE(Renderer::AnyVisible(set));
        c.change(*camera, parent->transform, rig->transform, *renderer);
        EXPECT_FALSE(renderer->IsVisible());
        EXPECT_FALSE(Renderer::AnyVisible(set));
        // A new camera at the same pose with the same settings works its view out afresh.
        auto fresh = runtime.CreateObject("Fresh")->AddComponent<Camera>();
        // Takes the world pose, since in one case the camera hangs under the rig and its local
        // pose alone would not match.
        fresh->transform->SetPositionAndRotation(camera->transform->Position(),
                                                 camera->transform->Rotation());
        // A case that changes some other camera setting needs that setting copied here and put
        // back at the end of the loop.
        fresh->fieldOfView = camera->fieldOfView;
        fresh->nearClipPlane = camera->nearClipPlane;
        fresh->farClipPlane = camera->farClipPlane;
        fresh->orthographic = camera->orthographic;
        fresh->orthographicSize = camera->orthographicSize;
        fresh->pixelSize = camera->pixelSize;
        const Frustum kept = camera->GetFrustum();
        const Frustum afresh = fresh->GetFrustum();
        // Compares bytes, so a difference in the last bit counts, which a tolerance would let
        // through.
        EXPECT_EQ(std::memcmp(&kept, &afresh, sizeof kept), 0) << "the same view to the bit";
        // So does a second renderer on the same object.
        auto twin = renderer->gameObject->AddComponent<Renderer>();
        // The twin shares the transform but not the bounds, which the last case has changed.
        twin->localBounds = renderer->localBounds;
        const Bounds keptBox = renderer->WorldBounds();
        const Bounds freshBox = twin->WorldBounds();
        EXPECT_EQ(std::memcmp(&keptBox, &freshBox, sizeof keptBox), 0) << "the same box";

        // The extra camera has to go, or it would still see the next case's box when the main
        // camera no longer does.
        runtime.DestroyImmediate(*fresh->gameObject);
        // Taken off the rig first, so that the camera is not its child when the rig is destroyed.
        // The pose and settings are then put back for the next case.
        camera->transform->SetParent(nullptr, false);
        runtime.DestroyImmediate(*parent);
        runtime.DestroyImmediate(*rig);
        camera->transform->SetPositionAndRotation(Vector3::zero, Quaternion::identity);
        camera->fieldOfView = 60.0f;
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 100.0f;
        camera->orthographic = false;
        camera->pixelSize = {1920.0f, 1080.0f};
    }
}

// The group a renderer answers to is looked for up its chain again whenever the tree changes,
// and each group's switch and lists are read on every question.
TEST_F(Visibility, TheOwningGroupFollowsTheTreeAndTheGroupsOwnState) {
    // Far enough that the group's only level does not show.
    auto rider = runtime.CreateObject("Rider");
    rider->transform.SetPosition({0, 0, 60});
    auto other = runtime.CreateObject("Other");
    // At the same place as the rider, so that moving the body across changes which group is above
    // it and not how far away it is.
    other->transform.SetPosition({0, 0, 60});
    auto body = runtime.CreateObject("Body", &rider->transform);
    auto part = runtime.CreateObject("Part", &body->transform)->AddComponent<Renderer>();
    const Renderer* set[] = {part.Get()};
    // Asks both ways after each change, because the single question and the set question must
    // follow the tree alike.
    auto expectVisible = [&](bool visible, const char* what) {
        EXPECT_EQ(part->IsVisible(), visible) << what;
        EXPECT_EQ(Renderer::AnyVisible(set), visible) << what;
    };
    expectVisible(true, "no group");
    auto group = rider->AddComponent<LODGroup>();
    group->lods = {{0.5f, {part}}};
    expectVisible(false, "a group added above");
    // A group that is switched off has no say, so the renderer shows by its own bounds again.
    group->SetEnabled(false);
    expectVisible(true, "the group switched off");
    group->SetEnabled(true);
    // The group is still above the renderer, but it governs only what its lists name.
    group->lods[0].renderers.clear();
    expectVisible(true, "the group no longer lists it");
    group->lods[0].renderers = {part};
    expectVisible(false, "listed again");
    // The renderer's own parent stays the same; the change is one level higher, and must still be
    // noticed.
    body->transform.SetParent(&other->transform);
    expectVisible(true, "moved under an object without a group");
    body->transform.SetParent(&rider->transform);
    expectVisible(false, "back under the group");
    auto nearer = body->AddComponent<LODGroup>();
    // A threshold of zero is met at any distance. The nearest group up the chain decides, even
    // though the rider's group also lists this renderer.
    nearer->lods = {{0.0f, {part}}};
    expectVisible(true, "a nearer group that always shows it");
    runtime.Destroy(*nearer);
    // The step carries out the destruction; after it the search up the chain reaches the rider's
    // group again.
    runtime.Step();
    expectVisible(false, "the nearer group destroyed");
}

// A mesh renderer's bounds are its mesh's: the filter it takes them from is kept until the
// tree changes, its mesh read on every question.
TEST_F(Visibility, AMeshRendererFollowsItsFilterAndItsMesh) {
    auto meshAt = [](float z) {
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = {{0, 0, z}, {1, 1, z + 1}};
        // The bounds do not follow from setting the vertices, so they are computed here before the
        // mesh is handed out.
        mesh->RecalculateBounds();
        return mesh;
    };
    auto object = runtime.CreateObject("Car");
    object->transform.SetPosition({0, 0, 10});
    auto renderer = object->AddComponent<MeshRenderer>();
    EXPECT_TRUE(renderer->IsVisible()) << "no filter: its own bounds";
    auto filter = object->AddComponent<MeshFilter>();
    // The object stands at z 10, so the mesh lies from z -30 to -29, behind the camera.
    filter->mesh = meshAt(-40);
    EXPECT_FALSE(renderer->IsVisible()) << "a filter added, its mesh behind the camera";
    filter->mesh = meshAt(0);
    EXPECT_TRUE(renderer->IsVisible()) << "the mesh replaced";
    filter->mesh = meshAt(-40);
    EXPECT_FALSE(renderer->IsVisible());
    runtime.Destroy(*filter);
    // After the step the renderer must be back on its own bounds and not on those of the filter it
    // had found.
    runtime.Step();
    EXPECT_TRUE(renderer->IsVisible()) << "the filter gone";
}

TEST_F(Visibility, ViewportPointsAndRaysAgree) {
    camera->transform->SetPosition({1, 2, 3});
    // The point lies 10 m straight ahead, so it maps to the middle of the view, and the third
    // value is its distance in front of the camera.
    const Vector3 ahead = camera->WorldToViewportPoint({1, 2, 13});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    const Vector3 world{4, 5, 20};
    const Vector3 v = camera->WorldToViewportPoint(world);
    // The third value of v carries the depth; without it the way back would have no single point
    // to return.
    const Vector3 back = camera->ViewportToWorldPoint(v);
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
    EXPECT_NEAR(back.z, world.z, 1e-3f);
    // A screen point is the viewport point times the size in pixels, so both routes should lead to
    // the same place.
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
    // Sample 5 is column 2, row 1 of a grid 10 m apart, which gives x 20 and z 10 with its height
    // of 5.
    EXPECT_EQ(ground->vertices[5], Vector3(20, 5, 10));
    EXPECT_EQ(ground->GetBounds().max(), Vector3(20, 5, 10));
    // Four by two needs eight heights and there are six. In the next call the count is right, 1 *
    // 2, but a single column encloses no cell.
    EXPECT_THROW(BuiltinMeshes::HeightField(heights, 4, 2, 1.0f), std::invalid_argument);
    EXPECT_THROW(BuiltinMeshes::HeightField({1, 2}, 1, 2, 1.0f), std::invalid_argument);

    auto road = BuiltinMeshes::RoadRibbon({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, 6.0f);
    ASSERT_TRUE(road->IsWellFormed());
    // Two vertices, one per edge of the road, for each of the three points.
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
        // Half the height of a wheel centred on its axle is its radius, 0.22 m.
        EXPECT_NEAR(mesh->GetBounds().extents.y, 0.22f, 1e-3f);
    }
    // An unknown name gives null and does not throw.
    EXPECT_FALSE(BuiltinMeshes::Get("Unicycle"));
}

}  // namespace

namespace {

TEST(Textures, FromAPictureOnlyWhenItsPixelsMatchItsSize) {
    // Four bytes per pixel, top row first: red and green, then blue and grey. The texture counts
    // its rows from the bottom, so the picture's top left pixel is found at (0, 1).
    Png::Image picture{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255}};
    auto texture = Texture2D::FromImage(picture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetPixel32(0, 1), Color32(255, 0, 0, 255)) << "the top row is row 1";
    EXPECT_EQ(texture->GetPixel32(1, 0), Color32(9, 9, 9, 255));
    // Twelve bytes hold three of the four pixels that 2 by 2 needs.
    picture.rgba.resize(12);
    EXPECT_FALSE(Texture2D::FromImage(picture)) << "short pixel list";
    // This size would need 400,000 bytes and the list is empty, so the size alone must not be
    // relied on.
    picture = Png::Image{100000, 1, {}};
    EXPECT_FALSE(Texture2D::FromImage(picture)) << "a size field larger than the pixels";
}

}  // namespace

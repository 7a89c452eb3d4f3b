// Skinned and batched drawing in a real window (SDL's offscreen driver with Mesa's software
// renderer): the vertex shader's skinning and blend shapes against the CPU's, and renderers
// drawn together against the same renderers drawn one by one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Pictures.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/BoneBinding.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Light.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/ModelLibrary.h"
#include "engine/Render/ModelPose.h"
#include "engine/Render/SkinnedMeshRenderer.h"

using namespace Engine;

namespace {

// Draws small scenes in one hidden window and judges them by counting pixels: how many are lit,
// and how many differ between two pictures. Most tests draw the same scene in two ways that must
// look alike, such as skinned by the shader and by the CPU, or batched and one by one. The runtime
// and the window are shared by the whole suite, while the camera, the light and the objects are
// made anew for each test and destroyed after it. Objects therefore have to be made through the
// fixture, or be added to its list, to be cleared away.
struct SkinnedDraw : ::testing::Test {
    static inline std::unique_ptr<Runtime> runtime;
    static inline std::unique_ptr<DesktopBackEnd> backEnd;
    static inline std::string error;

    static void SetUpTestSuite() {
        // Has to be set before the back end starts, as SDL picks its video driver when it is
        // initialised.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        runtime = std::make_unique<Runtime>();
        DesktopBackEnd::Options options;
        options.audio = false;
        options.window.vsync = false;
        // The pixel counts the tests ask for, and the centre at (160, 120), go with this size.
        options.window.width = 320;
        options.window.height = 240;
        backEnd = DesktopBackEnd::Start(*runtime, options, error);
    }
    static void TearDownTestSuite() {
        // The back end was started on the runtime, so it is released while the runtime still
        // exists.
        backEnd.reset();
        runtime.reset();
    }

    // What TearDown destroys. An object left out of it would still be drawn in the next test's
    // pictures.
    std::vector<Handle<GameObject>> made;

    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so the tests themselves need not
        // check for a window.
        if (!backEnd)
            GTEST_SKIP() << "no OpenGL can be had here: " << error;
        auto eye = Made("Main Camera");
        eye->tag = Camera::MainCameraTag;
        eye->transform.SetPosition({1.6f, 1.4f, -2.4f});
        eye->transform.LookAt({0, 0.8f, 0});
        auto camera = eye->AddComponent<Camera>();
        camera->clearFlags = Camera::ClearFlags::SolidColor;
        // A black background is what lets a lit pixel be taken for a drawn one.
        camera->backgroundColor = Color::black;
        auto sun = Made("Sun");
        sun->transform.SetEulerAngles({50, 30, 0});
        sun->AddComponent<Light>();
    }
    // The handle is tested first because an object may have gone already, for instance a child
    // along with its parent.
    void TearDown() override {
        for (auto& object : made)
            if (object)
                runtime->DestroyImmediate(*object);
    }

    Handle<GameObject> Made(std::string name, Transform* parent = nullptr) {
        made.push_back(runtime->CreateObject(std::move(name), parent));
        return made.back();
    }
    // Runs one frame and returns it. Without a capture the test is marked as failed and an empty
    // image is returned, which has no lit pixels and no differences from any other picture.
    static Png::Image Picture() {
        backEnd->CaptureNextFrame();
        runtime->Step();
        auto image = backEnd->TakeCapture();
        EXPECT_TRUE(image.has_value());
        return image ? *image : Png::Image{};
    }
    // For a look by eye: TAVRIN_PICTURES_OUT=folder keeps the picture there.
    static void Keep(const Png::Image& image, const std::string& name) {
        // Does nothing when the variable is unset or the image can't be encoded, so keeping
        // pictures can't fail a test.
        if (const char* folder = std::getenv("TAVRIN_PICTURES_OUT"))
            if (auto png = Png::Encode(image); png.Ok())
                std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.Value().data()),
                           static_cast<std::streamsize>(png.Value().size()));
    }
    // Counts pixels, four bytes each, whose red, green or blue is not exactly equal; alpha is
    // ignored. Pictures of different sizes are compared up to the end of the shorter, so an empty
    // one gives 0.
    static int Differing(const Png::Image& a, const Png::Image& b) {
        int differing = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
            differing += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
                                 a.rgba[i + 2] != b.rgba[i + 2]
                             ? 1
                             : 0;
        return differing;
    }
    // A pixel counts as soon as one colour channel is above 0, so even very dark shading on an
    // object is included.
    static int Lit(const Png::Image& a) {
        int lit = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
            lit += a.rgba[i] + a.rgba[i + 1] + a.rgba[i + 2] > 0 ? 1 : 0;
        return lit;
    }

    // The rider model's body under `parent`, skinned to an armature of the model's own tree.
    Handle<SkinnedMeshRenderer> Rider(Transform& parent, const Color& kit) {
        auto armature = BoneBinding::MakeSkeleton(*ModelLibrary::Shared("rider"), parent);
        // The armature isn't created through Made, so it is added to the list by hand.
        made.push_back(armature);
        auto body = Made("Body", &parent);
        auto renderer = body->AddComponent<SkinnedMeshRenderer>();
        renderer->model = "rider";
        renderer->sharedMesh = ModelLibrary::SharedMesh("rider", "Rider");
        renderer->rootBone = armature;
        // The first material is the skin and the second the kit. Tests rely on this order when
        // they change the materials of single parts.
        renderer->materials = {std::make_shared<Material>("Skin"),
                               std::make_shared<Material>("Kit")};
        renderer->materials[1]->color = kit;
        // Binding comes last, once the mesh and the root bone it has to match are both set.
        EXPECT_TRUE(renderer->BindBones());
        return renderer;
    }
    // A rigid copy of `mesh` with `vertices`, for drawing what the CPU works out.
    static std::shared_ptr<Mesh> Frozen(const Mesh& mesh, std::vector<Vector3> vertices,
                                        std::vector<Vector3> normals) {
        auto copy = std::make_shared<Mesh>(mesh);
        copy->vertices = std::move(vertices);
        copy->normals = std::move(normals);
        // Without weights and shapes the copy is drawn just where the given vertices are; left in,
        // they could be applied a second time.
        copy->boneWeights.clear();
        copy->blendShapes.clear();
        copy->MarkChanged();
        return copy;
    }
    static void Bend(Transform& armature, const char* bone, const Vector3& degrees) {
        Transform* t = armature.Find(bone);
        ASSERT_NE(t, nullptr) << bone;
        // The turn is multiplied on the left, so it is added to the bone's resting rotation and
        // works about the parent's axes. A missing bone ends this function alone: the test is
        // marked as failed but its body goes on.
        t->SetLocalRotation(Quaternion::Euler(degrees) * t->LocalRotation());
    }
};

// A rigid renderer stands in the same place as the skinned one and serves as the reference. The
// two are first compared at rest, then the rigid one is given vertices worked out by the CPU for
// each pose. One of the two is always switched off while a picture is taken.
TEST_F(SkinnedDraw, TheShaderSkinsAndShapesAsTheCpuDoes) {
    auto rider = Made("Rider");
    auto skinned = Rider(rider->transform, Color::red);
    const auto mesh = skinned->sharedMesh;
    auto rigid = Made("Rigid");
    auto rigidRenderer = MeshRenderer::Show(*rigid, mesh, Color::white, "Skin");
    // Sharing the very same materials rules out colour as a cause of differences.
    rigidRenderer->materials = skinned->materials;
    auto filter = rigid->GetComponent<MeshFilter>();

    skinned->SetEnabled(false);
    const Png::Image rest = Picture();
    ASSERT_GT(Lit(rest), 1000) << "the rider is in view";
    rigidRenderer->SetEnabled(false);
    skinned->SetEnabled(true);
    EXPECT_EQ(Differing(Picture(), rest), 0) << "at rest the skinned body is the rest mesh";

    Transform& armature = skinned->rootBone->transform;
    Bend(armature, "root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L", {70, 0, 0});
    Bend(armature, "root/spine05/spine04/spine03/spine02/spine01/clavicle.R/shoulder01.R",
         {0, 0, 60});
    const int shapes[] = {mesh->GetBlendShapeIndex("belly"), mesh->GetBlendShapeIndex("height")};
    ASSERT_GE(shapes[0], 0);
    ASSERT_GE(shapes[1], 0);
    std::vector<Matrix4x4> skin;
    // Taken once, after both bones are bent: the cases below change the shapes and not the bones,
    // so these matrices hold for all three.
    ASSERT_TRUE(skinned->SkinMatrices(skin));
    const struct {
        const char* pose;
        float belly, height;
        bool cpuShapes;  // a mesh with more shapes than the shader mixes
    } cases[] = {
        {"bent", 0, 0, false},
        {"bent and shaped", 100, 60, false},
        {"bent and shaped on the CPU", 100, 60, true},
    };
    for (const auto& c : cases) {
        if (c.cpuShapes) {
            auto many = std::make_shared<Mesh>(*mesh);
            // Adds shapes until there are nine. They would lift each vertex by 1, but their
            // weights are not set, so the picture must stay that of the case before. Being added
            // at the end, they leave the indices of the two real shapes as they were.
            while (many->BlendShapeCount() <= 8)
                many->blendShapes.push_back(
                    {"extra", std::vector<Vector3>(many->vertices.size(), Vector3{0, 1, 0})});
            skinned->sharedMesh = many;
        }
        skinned->SetBlendShapeWeight(shapes[0], c.belly);
        skinned->SetBlendShapeWeight(shapes[1], c.height);
        const Png::Image gpu = Picture();
        Keep(gpu, std::string("skinned ") + c.pose);
        EXPECT_GT(Differing(gpu, rest), 300) << c.pose << ": the body moved";
        // The shapes are applied first and the bones after, on positions alone: the normals come
        // from the unshaped mesh.
        const auto cpu = ModelPose::Skin(*mesh, skinned->BlendedVertices(), skin);
        filter->mesh = Frozen(*mesh, cpu, ModelPose::SkinNormals(*mesh, skin));
        skinned->SetEnabled(false);
        rigidRenderer->SetEnabled(true);
        const Png::Image reference = Picture();
        // Put back for the next turn, which begins with the skinned body showing and the rigid one
        // hidden.
        rigidRenderer->SetEnabled(false);
        skinned->SetEnabled(true);
        // Only rounding apart: a few pixels along the edges.
        EXPECT_LT(Differing(gpu, reference), Lit(reference) / 100) << c.pose;
    }
}

// Draws the same six riders with shared meshes and then with a mesh each, which rules batching
// out. The counts of draw calls show that the two pictures were really made in different ways; the
// pixels must then match exactly.
TEST_F(SkinnedDraw, RenderersOfOneMeshDrawnTogetherLookAsEachDrawnAlone) {
    const auto bike = ModelLibrary::SharedMesh("rider", "Bike");
    ASSERT_TRUE(bike);
    std::vector<Handle<MeshRenderer>> bikes;
    std::vector<Handle<SkinnedMeshRenderer>> riders;
    for (int i = 0; i < 6; ++i) {
        auto rider = Made("Rider" + std::to_string(i));
        // Two rows of three: the fifth rider, i = 4, stands at x = 0 and z = 1.8.
        rider->transform.SetPosition(
            {static_cast<float>(i % 3) * 0.9f - 0.9f, 0, static_cast<float>(i / 3) * 1.8f});
        // Each rider has its own colour and its own bend of the knee, from 0 to 75 degrees. A
        // batch that gave one rider another's colour or bones would change the picture.
        const Color kit{0.2f + 0.15f * static_cast<float>(i), 0.9f - 0.1f * static_cast<float>(i),
                        0.3f, 1};
        riders.push_back(Rider(rider->transform, kit));
        Bend(riders.back()->rootBone->transform,
             "root/pelvis.R/upperleg01.R/upperleg02.R/lowerleg02.R",
             {15.0f * static_cast<float>(i), 0, 0});
        bikes.push_back(MeshRenderer::Show(*Made("Bike", &rider->transform), bike, kit, "Bike"));
    }
    const Png::Image together = Picture();
    Keep(together, "six riders together");
    const int batchedCalls = backEnd->LastFrame().drawCalls;
    // Six bodies and six bikes.
    ASSERT_EQ(backEnd->LastFrame().renderers, 12);
    EXPECT_EQ(batchedCalls, 11) << "one for each of the bikes' two parts and the bodies' nine "
                                   "(skin, body, garments, leader's jersey layers)";

    // Each with a mesh of its own cannot be drawn with another.
    for (auto& b : bikes)
        b->gameObject->GetComponent<MeshFilter>()->mesh = std::make_shared<Mesh>(*bike);
    for (auto& r : riders)
        r->sharedMesh = std::make_shared<Mesh>(*r->sharedMesh);
    const Png::Image alone = Picture();
    // Six riders times the same eleven parts, now with nothing shared.
    EXPECT_EQ(backEnd->LastFrame().drawCalls, 66);
    // Two black pictures would also be equal, so enough has to be lit for the comparison to mean
    // something.
    EXPECT_GT(Lit(together), 5000);
    EXPECT_EQ(Differing(together, alone), 0);
}

// The painter follows the visibility rule for an item attached to a group: drawn while the
// group shows its finer level, left out at the coarser one.
TEST_F(SkinnedDraw, AnItemAttachedToALevelOfDetailGroupIsDrawnOnlyAtItsLevels) {
    auto rider = Made("Rider");
    auto body = Rider(rider->transform, Color(0.8f, 0.2f, 0.2f, 1));
    auto item = MeshRenderer::Show(*Made("Item", &body->rootBone->transform),
                                   ModelLibrary::SharedMesh("rider", "Bike"), Color::white, "Item");
    auto group = rider->AddComponent<LODGroup>();
    // The body is listed at both levels and the item is attached to the first, so a change of
    // level shows up as the item going while the body stays.
    group->lods = {{0.3f, {body}}, {0.001f, {body}}};
    group->Attach(item, 0);
    struct Case {
        float distance;
        int drawn;
    };
    // At the origin the body and the item are both drawn, 2 renderers; 20 away the coarser level
    // leaves the body alone, 1.
    for (const Case& c : {Case{0, 2}, Case{20, 1}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " m");
        // Away from the eye along its line of sight.
        rider->transform.SetPosition(Vector3(-1.6f, 0, 2.4f).Normalized() * c.distance);
        const Png::Image picture = Picture();
        EXPECT_EQ(backEnd->LastFrame().renderers, c.drawn);
        EXPECT_GT(Lit(picture), 0);
    }
}

// Four half-transparent slabs stand one behind another on the line of sight. From the back they
// are white, red, blue and green, and the blue one has a different mesh. Red and green share a
// mesh but can't be drawn in one go without putting green beneath blue, which is the mistake this
// would show.
TEST_F(SkinnedDraw, TransparentRenderersStayBackToFront) {
    const auto quad = BuiltinMeshes::Cube();
    const auto other = BuiltinMeshes::Shared("Rider");
    ASSERT_TRUE(other);
    const Vector3 eye = Camera::Main()->transform->Position();
    const Vector3 towards = (Vector3{0, 0.8f, 0} - eye).Normalized();
    const struct {
        std::shared_ptr<Mesh> mesh;
        Color color;
        float along;
    } layers[] = {
        {quad, {1, 0, 0, 0.5f}, 3.4f},
        {other, {0, 0, 1, 0.5f}, 2.6f},
        {quad, {0, 1, 0, 0.5f}, 1.8f},
        {quad, {1, 1, 1, 0.5f}, 4.5f},
    };
    std::vector<Handle<MeshRenderer>> drawn;
    for (const auto& layer : layers) {
        auto object = Made("Layer");
        // The slabs are listed out of order, at 3.4, 2.6, 1.8 and 4.5 from the eye, so drawing
        // them as they were made would give a wrong picture.
        object->transform.SetPosition(eye + towards * layer.along);
        object->transform.SetLocalScale({0.6f, 0.6f, 0.05f});
        object->transform.SetForward(towards);
        auto renderer = MeshRenderer::Show(*object, layer.mesh, layer.color, "Glass");
        renderer->OwnMaterial()->renderQueue = 3000;
        drawn.push_back(renderer);
    }
    const Png::Image together = Picture();
    // A mesh each, so that no two slabs can be drawn together in the second picture.
    for (std::size_t i = 0; i < drawn.size(); ++i)
        drawn[i]->gameObject->GetComponent<MeshFilter>()->mesh =
            std::make_shared<Mesh>(*layers[i].mesh);
    const Png::Image alone = Picture();
    EXPECT_EQ(Differing(together, alone), 0);
    // The nearest, green, is laid over the rest.
    const Pictures::Rgb centre = Pictures::At(together, 160, 120);
    // Mixed half and half over black, leaving the light aside, white, red, blue and green in that
    // order give about 0.19 red, 0.56 green and 0.31 blue. With blue laid on last, blue would lead
    // instead.
    EXPECT_GT(centre.g, centre.r) << "green over red";
    EXPECT_GT(centre.g, centre.b);
}

// A part whose material is fully transparent is not drawn at all (a garment not worn), while
// the other parts of the same mesh are.
TEST_F(SkinnedDraw, APartWithAFullyTransparentMaterialIsNotDrawn) {
    auto rider = Made("Rider");
    Handle<SkinnedMeshRenderer> body = Rider(rider->transform, {0.9f, 0.1f, 0.1f, 1});
    const Png::Image dressed = Picture();
    const int drawn = Lit(dressed);
    ASSERT_GT(drawn, 500);
    // The skin left as it is, every other part cleared.
    auto clear = std::make_shared<Material>("Empty");
    clear->color = {1, 1, 1, 0};
    // The list had two materials, so this fills places 2 to 6 with the clear one. Place 1 is
    // already taken by the kit and is replaced separately; place 0, the skin, is kept.
    body->materials.resize(7, clear);
    body->materials[1] = clear;
    const Png::Image skinOnly = Picture();
    EXPECT_GT(Lit(skinOnly), 50) << "the skin is still drawn";
    // The first limit shows that the body as a whole was not dropped, this one that the cleared
    // parts were.
    EXPECT_LT(Lit(skinOnly), drawn / 2) << "the cleared parts are not";
}

// The model's parts are closed and wound outwards, so leaving out the faces turned away from
// the eye must not change a pixel; a face turned away is not drawn unless its part is
// two-sided.
TEST_F(SkinnedDraw, SingleSidedPartsLeaveOutOnlyTheFacesTurnedAway) {
    auto rider = Made("Rider");
    auto body = Rider(rider->transform, Color::red);
    const auto bike = ModelLibrary::SharedMesh("rider", "Bike");
    const auto wheel = ModelLibrary::SharedMesh("rider", "Wheel");
    ASSERT_TRUE(bike && wheel);
    auto bikeRenderer =
        MeshRenderer::Show(*Made("Bike", &rider->transform), bike, Color::blue, "Bike");
    auto wheelObject = Made("Wheel", &rider->transform);
    wheelObject->transform.SetLocalPosition({0, 0.34f, 0.6f});
    auto wheelRenderer = MeshRenderer::Show(*wheelObject, wheel, Color::white, "Wheel");
    // The worn items where the mounts carry them: head and feet.
    std::vector<Handle<MeshRenderer>> items;
    const std::pair<const char*, Vector3> worn[] = {{"HelmetRoad", {0, 1.5f, 0.2f}},
                                                    {"Eyewear", {0, 1.5f, 0.2f}},
                                                    {"Shoe", {-0.11f, 0.16f, 0.02f}}};
    for (const auto& [node, at] : worn) {
        auto item = Made(node, &rider->transform);
        item->transform.SetLocalPosition(at);
        items.push_back(
            MeshRenderer::Show(*item, ModelLibrary::SharedMesh("rider", node), Color::green, node));
    }
    std::vector<std::shared_ptr<const Mesh>> meshes = {body->sharedMesh, bike, wheel};
    for (const auto& item : items)
        meshes.push_back(item->gameObject->GetComponent<MeshFilter>()->mesh);
    // Checked beforehand: if a part were two-sided already, the two pictures below would match
    // without proving anything about it.
    for (const auto& mesh : meshes) {
        ASSERT_TRUE(mesh);
        for (int part = 0; part < mesh->SubMeshCount(); ++part)
            EXPECT_FALSE(mesh->IsDoubleSided(part)) << mesh->name << " part " << part;
    }
    const Png::Image culled = Picture();
    Keep(culled, "rider single-sided");
    ASSERT_GT(Lit(culled), 3000) << "the rider is in view";

    // Works on a copy, as the meshes come from the shared library and other tests use them. An
    // empty list of flags makes each part two-sided.
    auto twoSided = [](const std::shared_ptr<const Mesh>& mesh) {
        auto copy = std::make_shared<Mesh>(*mesh);
        copy->singleSided.clear();
        return copy;
    };
    body->sharedMesh = twoSided(body->sharedMesh);
    bikeRenderer->gameObject->GetComponent<MeshFilter>()->mesh = twoSided(bike);
    wheelRenderer->gameObject->GetComponent<MeshFilter>()->mesh = twoSided(wheel);
    // Like the body, the bike and the wheel, each worn item gets its two-sided copy, so the second
    // picture is drawn with no single-sided mesh left.
    for (const auto& item : items) {
        auto filter = item->gameObject->GetComponent<MeshFilter>();
        filter->mesh = twoSided(filter->mesh);
    }
    EXPECT_EQ(Differing(Picture(), culled), 0) << "the same silhouette and the same faces";
}

TEST_F(SkinnedDraw, AFaceTurnedAwayIsDrawnOnlyWhenItsPartIsTwoSided) {
    const Vector3 eye = Camera::Main()->transform->Position();
    const Vector3 towards = (Vector3{0, 0.8f, 0} - eye).Normalized();
    // Seen from the eye (looking along the card's forward), corners in this order run
    // clockwise: the face is towards the eye.
    const Vector3 a{-0.4f, -0.4f, 0}, b{-0.4f, 0.4f, 0}, c{0.4f, 0.4f, 0}, d{0.4f, -0.4f, 0};
    const struct {
        const char* what;
        bool turnedAway, singleSided, drawn;
    } cases[] = {
        {"facing the eye, single-sided", false, true, true},
        {"turned away, single-sided", true, true, false},
        {"turned away, two-sided", true, false, true},
        {"facing the eye, two-sided", false, false, true},
    };
    for (const auto& k : cases) {
        auto card = std::make_shared<Mesh>();
        card->vertices = {a, b, c, d};
        // Swapping the last two corners of each triangle reverses its winding: 0, 1, 2 becomes 0,
        // 2, 1. The card stays in the same place and just faces the other way.
        card->triangles = k.turnedAway ? std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}
                                       : std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3};
        if (k.singleSided)
            card->singleSided = {true};
        // Comes after the triangles are set, since the normals follow from their winding.
        card->RecalculateNormals();
        card->RecalculateBounds();
        auto object = Made("Card");
        object->transform.SetPosition(eye + towards * 2.0f);
        object->transform.SetForward(towards);
        auto renderer = MeshRenderer::Show(*object, card, Color::white, "Card");
        const Png::Image picture = Picture();
        if (k.drawn)
            EXPECT_GT(Lit(picture), 2000) << k.what;
        else
            EXPECT_EQ(Lit(picture), 0) << k.what;
        // The cards stand in the same spot and are destroyed only at the end of the test. Left on,
        // the first one would light the picture of the case that must stay black.
        renderer->SetEnabled(false);
    }
}

}  // namespace

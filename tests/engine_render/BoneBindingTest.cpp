// Bones of the rider model bound to objects: the matrices the vertex shader skins with, checked
// through the CPU skinning that mirrors it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Render/BoneBinding.h"
#include "engine/Render/ModelLibrary.h"
#include "engine/Render/ModelPose.h"
#include "engine/Render/SkinnedMeshRenderer.h"

using namespace Engine;

namespace {

// The model and its body mesh are loaded once for the suite and shared as const; the Runtime
// belongs to the single test, so objects made in one test never reach the next.
struct RiderBones : ::testing::Test {
    static inline std::shared_ptr<const ModelFile> model;
    static inline std::shared_ptr<const Mesh> body;

    static void SetUpTestSuite() {
        model = ModelLibrary::Shared("rider");
        ASSERT_TRUE(model);
        body = ModelLibrary::SharedMesh("rider", "Rider");
        ASSERT_TRUE(body);
    }

    Runtime runtime;

    // The model's tree below its skeleton's top, as objects under `parent`, leaving out the
    // nodes named in `missing` (and what hangs below them) and putting an extra object above
    // each node named in `padded`.
    void Grow(int node, Transform& parent, const std::set<std::string>& missing,
              const std::set<std::string>& padded) {
        // Children are found by scanning the whole node list for entries whose parent index is
        // `node`, then each one becomes the parent of the next call. A missing node is skipped
        // before that call, which is what drops its whole subtree.
        for (std::size_t n = 0; n < model->nodes.size(); ++n) {
            const ModelFile::Node& child = model->nodes[n];
            if (child.parent != node || missing.contains(child.name))
                continue;
            // The extra object goes between parent and bone, so foot.L hangs from "Pad foot.L" and
            // no longer directly from lowerleg02.L. Binding has to look past it.
            Transform* under = &parent;
            if (padded.contains(child.name))
                under = &runtime.CreateObject("Pad " + child.name, under)->transform;
            // Objects get a name and a parent but no pose from the model, so a bone found at rest
            // later was put there by Bind.
            auto made = runtime.CreateObject(child.name, under);
            Grow(static_cast<int>(n), made->transform, missing, padded);
        }
    }
    Handle<GameObject> Armature(Transform* parent, const std::set<std::string>& missing = {},
                                const std::set<std::string>& padded = {}) {
        auto armature = runtime.CreateObject("Armature", parent);
        Grow(model->FindNode("Armature"), armature->transform, missing, padded);
        return armature;
    }
    // The result is a position in `bones`, which is also the bone's place in the skin matrices,
    // and not a node index; `bones` itself holds the node indices. An unknown name gives -1, so
    // check the name before using the result as a subscript.
    int Bone(const char* name) const {
        for (std::size_t b = 0; b < model->bones.size(); ++b) {
            if (model->nodes[static_cast<std::size_t>(model->bones[b])].name == name)
                return static_cast<int>(b);
        }
        return -1;
    }
};

TEST_F(RiderBones, AtRestTheSkinnedMeshIsExactlyTheRestMesh) {
    // `bound` counts the bones that found an object. Leaving out the two clavicles also loses what
    // hangs below them, 26 down to 18, while the extra objects cost nothing. Without "root"
    // nothing binds.
    const struct {
        const char* tree;
        std::set<std::string> missing, padded;
        int bound;
    } cases[] = {
        {"the model's own tree", {}, {}, 26},
        {"no arms, extra objects above the thighs and feet",
         {"clavicle.L", "clavicle.R"},
         {"upperleg01.L", "foot.L", "foot.R"},
         18},
        {"nothing below the root bone", {"root"}, {}, 0},
    };
    for (const auto& c : cases) {
        // Far from the origin, where a world-space round trip would lose the last bits.
        auto rider = runtime.CreateObject("Rider");
        rider->transform.SetPosition({5123.25f, 80.5f, -9876.5f});
        rider->transform.SetEulerAngles({7, 37, 3});
        // Body and armature are siblings with no offset of their own, so their spaces coincide and
        // a resting bone must come out as the identity.
        auto drawn = runtime.CreateObject("Body", &rider->transform);
        auto armature = Armature(&rider->transform, c.missing, c.padded);
        BoneBinding bones;
        // Bind succeeds even when no bone has an object: the last case expects true here and a
        // count of 0.
        ASSERT_TRUE(bones.Bind(model, *armature)) << c.tree;
        EXPECT_EQ(bones.BoundJoints(), c.bound) << c.tree;
        std::vector<Matrix4x4> skin;
        ASSERT_TRUE(bones.SkinMatrices(drawn->transform, skin)) << c.tree;
        // One matrix for each bone of the model, bound or not, since vertices refer to bones by
        // index.
        ASSERT_EQ(skin.size(), model->bones.size());
        // The comparison is exact on purpose: a tolerance would hide the rounding that the
        // far-off, turned rider is there to provoke.
        for (const Matrix4x4& m : skin)
            EXPECT_EQ(m, Matrix4x4::identity) << c.tree;
        const auto skinned = ModelPose::Skin(*body, body->vertices, skin);
        EXPECT_EQ(skinned, body->vertices) << c.tree;
        // The cases share one Runtime, so each rider is removed before the next is built.
        runtime.DestroyImmediate(*rider);
    }
}

TEST_F(RiderBones, BindingPutsTheBonesAtRestAndTurningOneMovesOnlyItsVertices) {
    auto rider = runtime.CreateObject("Rider");
    // The extra object sits above the foot, below the knee turned here, so the foot must follow
    // through it.
    auto armature = Armature(&rider->transform, {}, {"foot.L"});
    Transform* knee =
        armature->transform.Find("root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L");
    ASSERT_NE(knee, nullptr);
    // Turned before binding, so that the checks below show Bind overwriting the pose it finds with
    // the model's rest pose.
    knee->SetLocalEulerAngles({35, 0, 0});
    BoneBinding bones;
    ASSERT_TRUE(bones.Bind(model, *armature));
    const ModelFile::Node& kneeNode =
        model->nodes[static_cast<std::size_t>(model->FindNode("lowerleg02.L"))];
    EXPECT_EQ(knee->LocalRotation(), kneeNode.localRotation) << "bound bones start at rest";
    EXPECT_EQ(knee->LocalPosition(), kneeNode.localPosition);

    // The knee bends: the shin and foot move, as the model's own pose says; the rest stays.
    knee->SetLocalRotation(Quaternion::Euler({40, 0, 0}) * kneeNode.localRotation);
    std::vector<Matrix4x4> skin;
    // The rider stands in for the drawn body: the armature has no offset from it, so these
    // matrices can be compared with the model's own.
    ASSERT_TRUE(bones.SkinMatrices(rider->transform, skin));
    // The reference is worked out without any objects: the rest pose with this one rotation
    // replaced. The two routes round differently, hence the small tolerance.
    ModelPose pose = ModelPose::Rest(*model);
    pose.rotations[static_cast<std::size_t>(model->FindNode("lowerleg02.L"))] =
        knee->LocalRotation();
    const auto expected = pose.SkinMatrices(*model);
    for (std::size_t b = 0; b < skin.size(); ++b)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(skin[b].m[i], expected[b].m[i], 1e-5f) << "bone " << b;

    const auto moved = ModelPose::Skin(*body, body->vertices, skin);
    // The knee bone and the foot are the bones a knee turn may move; a vertex with any positive
    // weight on either counts as on the leg. A slot with zero weight is passed over whatever bone
    // it names.
    const std::set<int> leg = {Bone("lowerleg02.L"), Bone("foot.L")};
    int shifted = 0;
    for (std::size_t v = 0; v < moved.size(); ++v) {
        bool onLeg = false;
        for (int k = 0; k < 4; ++k)
            onLeg = onLeg || (body->boneWeights[v].weight[k] > 0 &&
                              leg.contains(body->boneWeights[v].bone[k]));
        if (!onLeg) {
            // Exact again: bones off the leg must keep identity matrices, not nearly so.
            EXPECT_EQ(moved[v], body->vertices[v]) << "vertex " << v << " is not on the leg";
        } else if (Vector3::Distance(moved[v], body->vertices[v]) > 0.01f) {
            ++shifted;
        }
    }
    // A leg vertex that hardly moves is no failure by itself, so this count keeps the test from
    // passing when nothing moved.
    EXPECT_GT(shifted, 10) << "the shin's vertices follow the knee";
}

TEST_F(RiderBones, TheArmatureMovedFromTheBodyCarriesTheMeshAndLostBonesRest) {
    auto rider = runtime.CreateObject("Rider");
    auto drawn = runtime.CreateObject("Body", &rider->transform);
    auto armature = Armature(&rider->transform);
    BoneBinding bones;
    ASSERT_TRUE(bones.Bind(model, *armature));
    // Moved after binding and without the body, so the half unit of lift has to show up in the
    // matrices relative to the body.
    armature->transform.SetLocalPosition({0, 0.5f, 0});
    std::vector<Matrix4x4> skin;
    ASSERT_TRUE(bones.SkinMatrices(drawn->transform, skin));
    const auto lifted = ModelPose::Skin(*body, body->vertices, skin);
    for (std::size_t v = 0; v < lifted.size(); ++v)
        ASSERT_NEAR(Vector3::Distance(lifted[v], body->vertices[v] + Vector3{0, 0.5f, 0}), 0.0f,
                    1e-5f);

    // A bone gone keeps its rest pose under its parent; the root bone gone skins nothing.
    armature->transform.SetLocalPosition({});
    Transform* knee =
        armature->transform.Find("root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L");
    // The bone is bent before it is destroyed, so identity afterwards means the rest pose came
    // back and the last pose was not kept. The foot below goes with it.
    knee->SetLocalEulerAngles({80, 0, 0});
    runtime.DestroyImmediate(*knee->gameObject);
    ASSERT_TRUE(bones.SkinMatrices(drawn->transform, skin));
    for (const Matrix4x4& m : skin)
        EXPECT_EQ(m, Matrix4x4::identity);
    // Losing a bone is tolerated, losing the bound armature is not: SkinMatrices then returns
    // false, and the caller has to check it.
    runtime.DestroyImmediate(*armature);
    EXPECT_FALSE(bones.SkinMatrices(drawn->transform, skin));
    EXPECT_FALSE(bones.Bind(nullptr, *rider)) << "no model, no skin";
}

// Scene data names the root bone; the renderer binds on waking.
TEST_F(RiderBones, ASkinnedRendererFromSceneDataBindsItsRootBone) {
    nlohmann::json armature = {{"name", "Armature"}, {"children", nlohmann::json::array()}};
    // `at` follows the newest child, so each name nests one level deeper. Each children array gets
    // a single push, which keeps the pointer into it valid.
    nlohmann::json* at = &armature;
    for (const char* name : {"root", "pelvis.L", "upperleg01.L", "upperleg02.L", "lowerleg02.L"}) {
        (*at)["children"].push_back({{"name", name}, {"children", nlohmann::json::array()}});
        at = &(*at)["children"].back();
    }
    // The armature is copied in here, so its chain must be complete by now. Body comes before the
    // Armature it refers to by path from the template's root.
    const nlohmann::json data = {{"objects",
                                  {{{"name", "Skinned"},
                                    {"children",
                                     {{{"name", "Body"},
                                       {"components",
                                        {{{"type", "SkinnedMeshRenderer"},
                                          {"fields",
                                           {{"model", "rider"},
                                            {"modelNode", "Rider"},
                                            {"rootBone", {{"ref", "Skinned/Armature"}}}}}}}}},
                                      armature}}}}}};
    runtime.Scenes().RegisterTemplateData("Skinned", data, "skinned");
    Handle<GameObject> made = runtime.Scenes().Instantiate("Skinned");
    ASSERT_TRUE(made);
    auto renderer = made->transform.Find("Body")->gameObject->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    // The scene holds a single chain of five bones; the model's others stay unbound.
    EXPECT_EQ(renderer->Bones().BoundJoints(), 5);
    Transform* knee =
        made->transform.Find("Armature/root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L");
    // The turn is applied on top of the rest rotation, and the matrices are read without stepping
    // a frame in between.
    knee->SetLocalRotation(Quaternion::Euler({30, 0, 0}) * knee->LocalRotation());
    std::vector<Matrix4x4> skin;
    ASSERT_TRUE(renderer->SkinMatrices(skin));
    EXPECT_FALSE(skin[static_cast<std::size_t>(Bone("lowerleg02.L"))] == Matrix4x4::identity);
    // The head has no object in this scene, so it keeps its rest pose and gives the identity.
    EXPECT_EQ(skin[static_cast<std::size_t>(Bone("head"))], Matrix4x4::identity);
}

}  // namespace

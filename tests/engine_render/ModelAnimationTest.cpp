// The clip player on a model's skeleton: the rider model's clips played by an Animation onto
// objects standing for its nodes, stepped through the frame loop.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Animation/Animation.h"
#include "engine/Core/Runtime.h"
#include "engine/Render/Camera.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/ModelLibrary.h"
#include "engine/Render/ModelPose.h"

using namespace Engine;

namespace {

// Seconds per step, so the frame counts below translate to time: 10 frames are half a second.
constexpr float Frame = 0.05f;

class ModelAnimation : public ::testing::Test {
protected:
    Runtime runtime;
    std::shared_ptr<const ModelFile> model = ModelLibrary::Shared("rider");
    GameObject* character = nullptr;
    Animation* animation = nullptr;

    void SetUp() override {
        ASSERT_TRUE(model);
        character = runtime.CreateObject("Character").Get();
        GameObject* container =
            runtime.CreateObject("ArmatureContainer", &character->transform).Get();
        // The skeleton's objects, made from the model's node tree (parents come first).
        std::vector<GameObject*> made(model->nodes.size(), nullptr);
        for (std::size_t n = 0; n < model->nodes.size(); ++n) {
            const ModelFile::Node& node = model->nodes[n];
            // Nodes that carry a mesh are no part of the skeleton. Their entry in `made` stays
            // null, and a child of such a node hangs from the container, as a top node does.
            if (node.mesh >= 0)
                continue;
            Transform* parent = node.parent >= 0 && made[static_cast<std::size_t>(node.parent)]
                                    ? &made[static_cast<std::size_t>(node.parent)]->transform
                                    : &container->transform;
            made[n] = runtime.CreateObject(node.name, parent).Get();
        }
        animation = character->AddComponent<Animation>().Get();
        // Both names are set before the first Step, so the animation has its model and the object
        // to look for bones under when the loop first runs it.
        animation->model = "rider";
        animation->modelRoot = "ArmatureContainer";
        runtime.Step(Frame);
    }

    Quaternion Local(const char* node) {
        // A node without an object gives the default rotation instead of a null access.
        GameObject* object = animation->ModelNodeObject(node);
        return object != nullptr ? object->transform.LocalRotation() : Quaternion{};
    }
    // The model's pose of one node for a clip at `time` seconds.
    Quaternion Posed(const char* clip, float time, const char* node) {
        // Sampling starts from a fresh rest pose, so nodes the clip does not touch come back at
        // rest. The clip and the node must both exist, as neither lookup is checked.
        ModelPose pose = ModelPose::Rest(*model);
        pose.Sample(*model->FindClip(clip), time);
        return pose.rotations[static_cast<std::size_t>(model->FindNode(node))];
    }
    static float Degrees(const Quaternion& a, const Quaternion& b) {
        return Quaternion::Angle(a, b);
    }
};

TEST_F(ModelAnimation, TheModelsClipsJoinByNameAndPoseTheBonesAsTheModelDoes) {
    for (const char* clip : {"Pedalling", "PexCasual1", "PexCasual1Head", "SideUnmount"})
        EXPECT_NE(animation->GetState(clip), nullptr) << clip;
    ASSERT_TRUE(animation->Play("Pedalling"));
    AnimationState* pedalling = animation->GetState("Pedalling");
    pedalling->speed = 1.5f;  // 90 rpm on a one-second stroke
    for (int frame = 0; frame < 7; ++frame)
        runtime.Step(Frame);
    // The state's time runs on with speed, here 7 x 0.05 x 1.5 = 0.525 s; ClipTime turns it into a
    // time within the clip for the reference pose.
    const float at = pedalling->clip.ClipTime(pedalling->time);
    EXPECT_NEAR(pedalling->time, 7 * Frame * 1.5f, 1e-4f);
    for (const char* bone : {"upperleg01.L", "lowerleg02.L", "upperleg01.R", "lowerleg02.R"})
        EXPECT_LT(Degrees(Local(bone), Posed("Pedalling", at, bone)), 0.1f) << bone;
    // A bone the clip leaves alone stays at the model's rest pose.
    const Quaternion rest =
        model->nodes[static_cast<std::size_t>(model->FindNode("spine03"))].localRotation;
    EXPECT_LT(Degrees(Local("spine03"), rest), 0.01f);
    // The knee really moves over a stroke.
    const Quaternion before = Local("lowerleg02.L");
    // Five more frames advance the clip by 0.375 s, over a third of a stroke, enough for the knee
    // to show a clear turn.
    for (int frame = 0; frame < 5; ++frame)
        runtime.Step(Frame);
    EXPECT_GT(Degrees(Local("lowerleg02.L"), before), 5.0f);
}

TEST_F(ModelAnimation, AHigherLayerTakesItsBonesAndACrossFadeBlendsTheTwoClips) {
    // The two Pex clips share layer 2, so they can fade into each other there while Pedalling goes
    // on below them.
    animation->GetState("PexSuffer1")->layer = 2;
    animation->GetState("PexCasual1")->layer = 2;
    ASSERT_TRUE(animation->Play("Pedalling"));
    ASSERT_TRUE(animation->Play("PexCasual1"));
    runtime.Step(Frame);
    const AnimationState* casual = animation->GetState("PexCasual1");
    const AnimationState* pedalling = animation->GetState("Pedalling");
    // Both clips run at once: the spine follows the higher layer, while the shin still follows
    // Pedalling.
    EXPECT_LT(Degrees(Local("spine02"), Posed("PexCasual1", casual->time, "spine02")), 0.1f);
    EXPECT_LT(Degrees(Local("lowerleg02.L"), Posed("Pedalling", pedalling->time, "lowerleg02.L")),
              0.1f);

    ASSERT_TRUE(animation->CrossFade("PexSuffer1", 1.0f));
    for (int frame = 0; frame < 10; ++frame)
        runtime.Step(Frame);  // half way
    const AnimationState* suffer = animation->GetState("PexSuffer1");
    // Ten steps of 0.05 s are half of the one-second fade.
    EXPECT_NEAR(suffer->weight, 0.5f, 1e-3f);
    const Quaternion from = Posed("PexCasual1", casual->time, "spine02");
    const Quaternion to = Posed("PexSuffer1", suffer->time, "spine02");
    const Quaternion now = Local("spine02");
    // If the two poses were nearly equal, the half-way checks below would say nothing, so a real
    // difference is required first.
    ASSERT_GT(Degrees(from, to), 1.0f);
    // The angle is checked from both ends, because a rotation off the path between the poses could
    // match one of them. For poses 20 degrees apart, each angle must be 10, give or take 2.
    EXPECT_NEAR(Degrees(from, now), Degrees(from, to) / 2, Degrees(from, to) * 0.1f);
    EXPECT_NEAR(Degrees(now, to), Degrees(from, to) / 2, Degrees(from, to) * 0.1f);
    // Now 22 frames, or 1.1 s, have passed since the fade began, so it is over and the old clip
    // must have stopped.
    for (int frame = 0; frame < 12; ++frame)
        runtime.Step(Frame);
    EXPECT_FALSE(animation->IsPlaying("PexCasual1"));
    EXPECT_LT(Degrees(Local("spine02"), Posed("PexSuffer1", suffer->time, "spine02")), 0.1f);
}

TEST_F(ModelAnimation, CulledByItsRenderersItKeepsTimeButWritesNoPoseUntilACameraSeesIt) {
    animation->culling = Animation::Culling::BasedOnRenderers;
    GameObject* body = runtime.CreateObject("Body", &character->transform).Get();
    // The character now has a renderer, but the scene has no camera yet, so nothing sees it.
    body->AddComponent<MeshRenderer>();
    ASSERT_TRUE(animation->Play("Pedalling"));
    runtime.Step(Frame);
    const Quaternion held = Local("lowerleg02.L");
    for (int frame = 0; frame < 5; ++frame)
        runtime.Step(Frame);
    EXPECT_FALSE(animation->SampledLastFrame());
    EXPECT_EQ(Local("lowerleg02.L"), held);
    // Time has counted all six frames, 0.3 s, although the bone has not moved over the last five.
    EXPECT_NEAR(animation->GetState("Pedalling")->time, 6 * Frame, 1e-4f);

    GameObject* eye = runtime.CreateObject("Eye").Get();
    // Six units behind the character and looking along +z, the camera has the body in view. The
    // next frame must pose the bone again, with the clip by then 0.35 s in.
    eye->transform.SetPosition({0, 1, -6});
    eye->AddComponent<Camera>();
    runtime.Step(Frame);
    EXPECT_TRUE(animation->SampledLastFrame());
    EXPECT_NE(Local("lowerleg02.L"), held);
}

}  // namespace

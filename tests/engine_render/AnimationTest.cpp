#include <gtest/gtest.h>

#include "engine/Animation/Animation.h"
#include "engine/Engine.h"
#include "engine/Render/SkinnedMeshRenderer.h"

using namespace Engine;

namespace {

struct Clips : ::testing::Test {
    Runtime runtime;  // 60 frames a second
    Handle<Animation> animation;

    void SetUp() override {
        animation = runtime.CreateObject("Rider")->AddComponent<Animation>();
        animation->AddClip({"Pedal", 1.0f, AnimationClip::Wrap::Loop});
        animation->AddClip({"Sprint", 0.5f, AnimationClip::Wrap::Loop});
        animation->AddClip({"Wave", 2.0f, AnimationClip::Wrap::Once});
    }
};

TEST_F(Clips, CrossFadeMovesTheWeightsOnTheFixedClock) {
    animation->Play("Pedal");
    runtime.RunFrames(30);
    EXPECT_NEAR(animation->GetState("Pedal")->NormalizedTime(), 0.5f, 1e-4f);
    ASSERT_TRUE(animation->CrossFade("Sprint", 0.5f));
    runtime.RunFrames(15);  // a quarter second
    EXPECT_NEAR(animation->GetState("Pedal")->weight, 0.5f, 1e-4f);
    EXPECT_NEAR(animation->GetState("Sprint")->weight, 0.5f, 1e-4f);
    EXPECT_TRUE(animation->IsPlaying("Pedal"));
    runtime.RunFrames(15);
    EXPECT_FALSE(animation->IsPlaying("Pedal")) << "faded out";
    EXPECT_FLOAT_EQ(animation->GetState("Sprint")->weight, 1.0f);
    EXPECT_NEAR(animation->GetState("Sprint")->NormalizedTime(), 1.0f, 1e-3f);
}

TEST_F(Clips, SpeedLayersAndWrapModes) {
    animation->GetState("Wave")->layer = 1;
    animation->GetState("Pedal")->speed = 2.0f;
    animation->Play("Pedal");
    animation->Play("Wave");
    EXPECT_TRUE(animation->IsPlaying("Pedal")) << "another layer does not replace it";
    runtime.RunFrames(60);
    EXPECT_NEAR(animation->GetState("Pedal")->NormalizedTime(), 2.0f, 1e-3f);
    EXPECT_TRUE(animation->IsPlaying("Wave"));
    runtime.RunFrames(61);
    EXPECT_FALSE(animation->IsPlaying("Wave")) << "a clip played once stops at its end";
    animation->Stop();
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FALSE(animation->Play("Missing"));
}

TEST_F(Clips, PlaySwitchesAtOnceAndCrossFadeWithoutLengthToo) {
    animation->Play("Pedal");
    animation->Play("Sprint");
    EXPECT_FALSE(animation->IsPlaying("Pedal"));
    animation->CrossFade("Pedal", 0.0f);
    EXPECT_FALSE(animation->IsPlaying("Sprint"));
    EXPECT_FLOAT_EQ(animation->GetState("Pedal")->weight, 1.0f);
}

}  // namespace

namespace {

TEST(BlendShapes, WeightsMixTheShapesIn) {
    Runtime runtime;
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->triangles = {0, 1, 2};
    mesh->blendShapes = {{"Belly", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
                         {"Legs", {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}};
    auto skinned = runtime.CreateObject("Body")->AddComponent<SkinnedMeshRenderer>();
    skinned->sharedMesh = mesh;
    skinned->SetBlendShapeWeight(0, 50);
    skinned->SetBlendShapeWeight(1, 100);
    skinned->SetBlendShapeWeight(7, 100);  // no such shape
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(0), 50);
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(7), 0);
    const auto blended = skinned->BlendedVertices();
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_EQ(blended[0], Vector3(1, 0, 0.5f));
    EXPECT_EQ(blended[2], Vector3(0, 1, 0.5f));
    EXPECT_EQ(mesh->GetBlendShapeIndex("Legs"), 1);
    EXPECT_EQ(mesh->GetBlendShapeIndex("Arms"), -1);
}

}  // namespace

TEST(AnimationData, ClipsComeFromDataAndBadOnesAreRefused) {
    Runtime runtime;
    const auto document = [](nlohmann::json clip) {
        return nlohmann::json{{"objects",
                               {{{"name", "Cam"},
                                 {"components",
                                  {{{"type", "Animation"},
                                    {"fields", {{"clips", nlohmann::json::array({clip})}}}}}}}}}};
    };
    runtime.Scenes().RegisterTemplateData(
        "Good", document({{"name", "Pan"}, {"length", 8}, {"wrapMode", 2}, {"layer", 1}}), "good");
    Handle<GameObject> made = runtime.Scenes().Instantiate("Good");
    ASSERT_TRUE(made);
    Handle<Animation> animation = made->GetComponent<Animation>();
    ASSERT_TRUE(animation->Play("Pan"));
    EXPECT_EQ(animation->GetState("Pan")->Length(), 8.0f);
    EXPECT_EQ(animation->GetState("Pan")->layer, 1);
    EXPECT_EQ(animation->GetState("Pan")->clip.wrapMode, AnimationClip::Wrap::ClampForever);

    struct Case {
        const char* label;
        nlohmann::json clip;
        const char* expected;
    };
    const Case cases[] = {
        {"no name", {{"length", 1}}, "a clip needs a name"},
        {"negative", {{"name", "A"}, {"length", -1}}, "not negative"},
        {"wrap", {{"name", "A"}, {"wrapMode", 7}}, "not a known mode"},
        {"key", {{"name", "A"}, {"speed", 2}}, "unknown key"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        runtime.Scenes().RegisterTemplateData(c.label, document(c.clip), c.label);
        EXPECT_FALSE(runtime.Scenes().Instantiate(c.label)) << c.label;
        EXPECT_TRUE(log.Contains(c.expected)) << c.label;
    }
}

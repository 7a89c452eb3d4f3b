/*
 * Plays named clips on an animation component and steps a 60-frames-a-second runtime by exact
 * frame counts, so that play time, weights and driven values can be worked out by hand. One
 * fixture uses clips without curves, to look at time, layers and fading alone; another binds
 * curves to a small object tree and reads the camera and pivot after playing, fading or sampling.
 * Blend shapes are mixed on a three-vertex mesh without a frame being run. The last part builds
 * clips from JSON, by registering a template and then instantiating it, and expects a logged
 * refusal for malformed ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Animation/Animation.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/SkinnedMeshRenderer.h"

using namespace Engine;

namespace {

// The clips here carry no curves: what is left to observe is the state of each one, its time,
// weight and whether it plays. Pedal and Sprint loop, with lengths of 1 s and 0.5 s; Wave lasts 2
// s and plays once.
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

// The fade is linear over its length: 15 of its 30 frames leave both weights at 0.5, and at 30
// frames the old clip counts as stopped. Both clips keep advancing meanwhile.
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
    // Half a second over a length of 0.5 s is 1.0, not 0: normalized time counts whole loops
    // instead of wrapping back.
    EXPECT_NEAR(animation->GetState("Sprint")->NormalizedTime(), 1.0f, 1e-3f);
}

// Play replaces what runs on the same layer, so Wave is moved to layer 1 before it starts; on
// Pedal's layer it would stop Pedal. Speed scales the clip's own time: 1 s at speed 2 over a
// length of 1 s gives 2.0.
TEST_F(Clips, SpeedLayersAndWrapModes) {
    animation->GetState("Wave")->layer = 1;
    animation->GetState("Pedal")->speed = 2.0f;
    animation->Play("Pedal");
    animation->Play("Wave");
    EXPECT_TRUE(animation->IsPlaying("Pedal")) << "another layer does not replace it";
    runtime.RunFrames(60);
    EXPECT_NEAR(animation->GetState("Pedal")->NormalizedTime(), 2.0f, 1e-3f);
    EXPECT_TRUE(animation->IsPlaying("Wave"));
    // Wave needs 120 frames for its 2 s; 60 + 61 = 121 puts it one frame past the end, so rounding
    // in the summed time cannot decide the result.
    runtime.RunFrames(61);
    EXPECT_FALSE(animation->IsPlaying("Wave")) << "a clip played once stops at its end";
    animation->Stop();
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FALSE(animation->Play("Missing"));
}

// No frame runs in between: both ways of switching must take effect within the call. A fade of
// zero length has no time to spread the weights over, so the new clip has to stand at full weight
// right away.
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

// Weights are percentages, and the shapes hold offsets that are added to the base vertices. Vertex
// 0 gets 0.5 * (0, 0, 1) + 1 * (1, 0, 0), which is (1, 0, 0.5); vertex 2 is untouched by Legs and
// only rises to z 0.5.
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
    // An index past the two shapes must be ignored, not stored: it reads back as 0 below and adds
    // nothing to the blend.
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

namespace {

// Binds a curve to one property of the object at `path`, which is relative to the object holding
// the animation; an empty path means that object itself. The property text is parsed here, once,
// rather than at each sample.
AnimationCurveBinding Curve(std::string path, std::string_view property, AnimationCurve curve) {
    return {std::move(path), AnimatedProperty::Parse(property), std::move(curve)};
}

// A camera on a pivot below the animated object: clips drive the lens and the pivot.
struct Curves : ::testing::Test {
    Runtime runtime;  // 60 frames a second
    Handle<GameObject> root;
    Handle<Camera> lens;
    Handle<Animation> animation;

    // The values set before any clip plays, a field of view of 40 and a pivot yaw of 90, are the
    // rest pose. The blending cases rely on them wherever the clips leave weight or an axis
    // unused.
    void SetUp() override {
        root = runtime.CreateObject("Moto");
        auto pivot = runtime.CreateObject("Pivot", &root->transform);
        pivot->transform.SetLocalEulerAngles({0, 90, 0});
        lens = runtime.CreateObject("Lens", &pivot->transform)->AddComponent<Camera>();
        lens->fieldOfView = 40;
        animation = root->AddComponent<Animation>();
        // Zoom: 40 -> 20 over 2 s and back by 4 s, straight lines.
        AnimationClip zoom{"Zoom", 4.0f, AnimationClip::Wrap::Loop, {}};
        // A key is time, value, incoming slope and outgoing slope. The slopes match the straight
        // lines between the keys, (20 - 40) / 2 = -10 and (40 - 20) / 2 = 10; the middle key has a
        // different one on either side, which keeps the corner sharp. Other slopes would bend the
        // curve and spoil the values expected at 1 s and 2.5 s.
        AnimationCurve fov;
        fov.AddKey({0, 40, -10, -10});
        fov.AddKey({2, 20, -10, 10});
        fov.AddKey({4, 40, 10, 10});
        zoom.curves.push_back(Curve("Pivot/Lens", "Camera.fieldOfView", fov));
        zoom.curves.push_back(
            Curve("Pivot", "localPosition.y", AnimationCurve::Linear(0, 0, 4, 0.4f)));
        animation->AddClip(zoom);
        // Roll: the pivot's x angle alone, its yaw stays.
        AnimationClip roll{"Roll", 1.0f, AnimationClip::Wrap::Once, {}};
        // At 30 degrees a second, Roll stands at 15 degrees half-way through. Its constant field
        // of view of 60 lies outside Zoom's range of 20 to 40, so a blended value shows how much
        // each clip contributed.
        roll.curves.push_back(
            Curve("Pivot", "localEulerAngles.x", AnimationCurve::Linear(0, 0, 1, 30)));
        roll.curves.push_back(
            Curve("Pivot/Lens", "Camera.fieldOfView", AnimationCurve::Constant(0, 1, 60)));
        animation->AddClip(roll);
    }
    float Fov() const { return lens->fieldOfView; }
    Transform& Pivot() const { return *root->transform.Find("Pivot"); }
};

TEST_F(Curves, ALoopingClipDrivesTheLensAndThePivotThroughTheFrameLoop) {
    animation->Play("Zoom");
    runtime.RunFrames(60);  // 1 s
    // At 1 s the lens is at 40 - 10 * 1 = 30 and the pivot at 0.4 / 4 = 0.1.
    EXPECT_NEAR(Fov(), 30, 1e-3f);
    EXPECT_NEAR(Pivot().LocalPosition().y, 0.1f, 1e-4f);
    runtime.RunFrames(60 * 4);  // 5 s: one loop later, the same pose
    EXPECT_NEAR(Fov(), 30, 1e-3f);
    EXPECT_NEAR(Pivot().LocalPosition().y, 0.1f, 1e-4f);
    // Started part-way through its cycle, it samples from there.
    animation->GetState("Zoom")->SetNormalizedTime(0.5f);
    // Sample poses the objects at once from the current state times; without it the new time would
    // not show until a frame runs. Half of 4 s is the 2 s key, hence 20.
    animation->Sample();
    EXPECT_NEAR(Fov(), 20, 1e-3f);
}

TEST_F(Curves, ACrossFadeBlendsTheTwoClipsByWeight) {
    // The check after the fade comes 70 frames into a clip of 60. Played once, Roll would have
    // ended by then; clamped, it holds its last pose and stays in the blend.
    animation->GetState("Roll")->clip.wrapMode = AnimationClip::Wrap::ClampForever;
    animation->Play("Zoom");
    runtime.RunFrames(120);  // Zoom at 2 s: 20 degrees
    ASSERT_TRUE(animation->CrossFade("Roll", 1.0f));
    runtime.RunFrames(30);  // half-way: Zoom at 2.5 s is 25, Roll holds 60
    EXPECT_NEAR(Fov(), 0.5f * 25 + 0.5f * 60, 0.05f);
    // Roll drives the pivot's x alone: half-weight over the rest angle 0, yaw kept at 90.
    EXPECT_NEAR(Pivot().LocalEulerAngles().x, 0.5f * 15, 0.1f);
    EXPECT_NEAR(Pivot().LocalEulerAngles().y, 90, 0.01f);
    // These take the fade past its 60 frames: Zoom no longer pulls on the lens, and Roll gives its
    // full end values.
    runtime.RunFrames(40);
    EXPECT_NEAR(Fov(), 60, 1e-3f);
    EXPECT_NEAR(Pivot().LocalEulerAngles().x, 30, 0.01f);
}

// Weight is handed out from the highest layer down. What a layer leaves over goes to the layers
// below it, and what remains after the last goes to the rest value.
TEST_F(Curves, LayersAndPartWeightsShareWithTheRestValue) {
    auto& roll = *animation->GetState("Roll");
    roll.layer = 1;
    roll.clip.wrapMode = AnimationClip::Wrap::ClampForever;
    animation->Play("Zoom");
    animation->Play("Roll");
    runtime.RunFrames(1);
    EXPECT_NEAR(Fov(), 60, 1e-3f) << "the higher layer at full weight takes it all";
    roll.weight = roll.targetWeight = 0.25f;
    animation->Sample();
    // A quarter for Roll, the rest for Zoom (about 40 at its start).
    EXPECT_NEAR(Fov(), 0.25f * 60 + 0.75f * 39.83f, 0.05f);
    animation->Stop();
    animation->Play("Roll");
    roll.weight = 0.25f;
    animation->Sample();
    // With Zoom stopped, nothing below Roll takes the other 0.75. It falls to the 40 from the
    // set-up, not to the 44.87 of the previous sample, which gives 15 + 30 = 45; blending with the
    // current value instead would make the lens drift from sample to sample.
    EXPECT_NEAR(Fov(), 0.25f * 60 + 0.75f * 40, 1e-3f) << "the rest of the weight: the rest value";
}

// Roll is over after 60 frames, so at 70 it has ended, yet the pivot must stand at the exact last
// value of 30 and not at that of the last frame before the end.
TEST_F(Curves, AClipPlayedOnceEndsOnItsLastPoseAndLetsGo) {
    animation->Play("Roll");
    runtime.RunFrames(70);
    EXPECT_FALSE(animation->IsPlaying("Roll"));
    EXPECT_NEAR(Pivot().LocalEulerAngles().x, 30, 0.01f);
    lens->fieldOfView = 33;  // a script's own value is no longer overwritten
    runtime.RunFrames(5);
    EXPECT_FLOAT_EQ(Fov(), 33);
}

// Of the three curves, one names an object that does not exist and one a component its object
// lacks; the good one between them must still work. Ten frames are run so that a warning repeated
// per frame would show up in the counts.
TEST_F(Curves, AMissingPartLeavesThatCurveOffAndLogsOnce) {
    AnimationClip lost{"Lost", 1.0f, AnimationClip::Wrap::Loop, {}};
    lost.curves.push_back(Curve("Pivot/Gone", "localScale.x", AnimationCurve::Constant(0, 1, 3)));
    lost.curves.push_back(Curve("Pivot", "localScale.z", AnimationCurve::Constant(0, 1, 2)));
    lost.curves.push_back(Curve("", "Camera.fieldOfView", AnimationCurve::Constant(0, 1, 9)));
    animation->AddClip(lost);
    // Capturing starts after AddClip, so the warnings counted are those given once the clip is
    // played.
    LogCapture log;
    animation->Play("Lost");
    runtime.RunFrames(10);
    EXPECT_FLOAT_EQ(Pivot().LocalScale().z, 2);
    EXPECT_FLOAT_EQ(Fov(), 40) << "the root has no camera";
    EXPECT_EQ(log.Count(LogLevel::Warning, "Pivot/Gone"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "that curve is off"), 2);
}

}  // namespace

TEST(AnimationData, ClipsComeFromDataAndBadOnesAreRefused) {
    Runtime runtime;
    // Wraps one clip in the smallest scene document that can hold it. The explicit array call
    // keeps the clip list a JSON array even though it has a single element.
    const auto document = [](nlohmann::json clip) {
        return nlohmann::json{{"objects",
                               {{{"name", "Cam"},
                                 {"components",
                                  {{{"type", "Animation"},
                                    {"fields", {{"clips", nlohmann::json::array({clip})}}}}}}}}}};
    };
    // The wrap mode is a number in the data; 2 must arrive as ClampForever.
    runtime.Scenes().RegisterTemplateData(
        "Good", document({{"name", "Pan"}, {"length", 8}, {"wrapMode", 2}, {"layer", 1}}), "good");
    Handle<GameObject> made = runtime.Scenes().Instantiate("Good");
    ASSERT_TRUE(made);
    Handle<Animation> animation = made->GetComponent<Animation>();
    ASSERT_TRUE(animation->Play("Pan"));
    EXPECT_EQ(animation->GetState("Pan")->Length(), 8.0f);
    EXPECT_EQ(animation->GetState("Pan")->layer, 1);
    EXPECT_EQ(animation->GetState("Pan")->clip.wrapMode, AnimationClip::Wrap::ClampForever);

    // A clip with a curve on the object's own camera, played from data.
    runtime.Scenes().RegisterTemplateData("Lens", nlohmann::json::parse(R"({"objects": [{
        "name": "Cam",
        "components": [
          {"type": "Camera"},
          {"type": "Animation", "fields": {"playAutomatically": "Zoom", "clips": [{
            "name": "Zoom", "length": 2, "curves": [{
              "property": "Camera.fieldOfView",
              "curve": {"keys": [{"time": 0, "value": 10, "inTangent": 5, "outTangent": 5},
                                 {"time": 2, "value": 20, "inTangent": 5, "outTangent": 5}]}}]}]}}]}]})"),
                                          "lens");
    Handle<GameObject> lens = runtime.Scenes().Instantiate("Lens");
    ASSERT_TRUE(lens);
    runtime.RunFrames(60);  // started and moved on in the first frame: 1 s
    // The curve names no path, so it drives the camera on the same object: 10 + 5 * 1 = 15 after
    // one second.
    EXPECT_NEAR(lens->GetComponent<Camera>()->fieldOfView, 15, 1e-3f);

    // Gives the clip a valid name, so that the curve list is the part at fault.
    const auto Clip = [](const char* curves) {
        return nlohmann::json{{"name", "A"}, {"curves", nlohmann::json::parse(curves)}};
    };
    // The label also serves as the template's name, so it must differ from case to case.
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
        {"no property", Clip(R"([{"curve": {"keys": []}}])"), "needs the property"},
        {"no curve", Clip(R"([{"property": "localScale.x"}])"), "needs its keys"},
        {"axis", Clip(R"([{"property": "localScale.w"}])"), "x, y or z"},
        {"type", Clip(R"([{"property": "Lens.fieldOfView"}])"), "no component type"},
        {"not float", Clip(R"([{"property": "Camera.orthographic"}])"), "not a float field"},
        {"bare", Clip(R"([{"property": "fieldOfView"}])"), "owner.property"},
    };
    // A bad clip makes the whole instantiation fail, not just its animation. The capture is made
    // anew for each case, so a message from an earlier one cannot satisfy the check.
    for (const Case& c : cases) {
        LogCapture log;
        runtime.Scenes().RegisterTemplateData(c.label, document(c.clip), c.label);
        EXPECT_FALSE(runtime.Scenes().Instantiate(c.label)) << c.label;
        EXPECT_TRUE(log.Contains(c.expected)) << c.label;
    }
}

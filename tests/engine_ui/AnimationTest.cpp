/*
 * Starts clips on a small menu, steps the runtime by a counted number of fixed frames and reads
 * the animated fields back. The fixture puts an alpha fade and a looping fill bar on one animation
 * component and keeps raw pointers to what they drive, so a test only has to play, step and
 * compare. Expected values follow from 60 frames per second: 15 frames are a quarter of a second,
 * half of the fade.
 */
#include "UIFixture.h"

using namespace Engine;

namespace {

struct Animations : UIFixture {
    UIAnimation* animation = nullptr;
    CanvasGroup* group = nullptr;
    Image* bar = nullptr;

    void SetUp() override {
        GameObject& menu = Make("Menu");
        group = menu.AddComponent<CanvasGroup>().Get();
        // The name must stay "Progress": the looping clip finds its image by that path below the
        // menu.
        GameObject& progress = Make("Progress", &menu);
        bar = progress.AddComponent<Image>().Get();
        bar->type = Image::ImageType::Filled;
        animation = menu.AddComponent<UIAnimation>().Get();
        // 0.5 s fade in (30 frames at 60 per second).
        animation->AddClip({"Fade",
                            UIAnimatedProperty::CanvasGroupAlpha,
                            "",
                            {{0, 0}, {0.5f, 1}},
                            UIWrapMode::Once});
        animation->AddClip({"ProgressBar",
                            UIAnimatedProperty::ImageFillAmount,
                            "Progress",
                            {{0, 0}, {1, 1}},
                            UIWrapMode::Loop});
    }
};

TEST_F(Animations, FadeRunsOverFixedFramesAndStopsAtTheEnd) {
    ASSERT_TRUE(animation->Play("Fade"));
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);  // applied at once
    runtime.RunFrames(15);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    runtime.RunFrames(15);
    EXPECT_NEAR(group->alpha, 1.0f, 1e-4f);
    EXPECT_FALSE(animation->IsPlaying());
    runtime.RunFrames(5);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(Animations, BackwardsFromTheEndFadesOut) {
    // Speed -1 from normalized time 1. Six frames are 0.1 s, a fifth of the 0.5 s clip, so alpha
    // drops from 1 to 0.8.
    ASSERT_TRUE(animation->Play("Fade", -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    runtime.RunFrames(6);
    EXPECT_NEAR(group->alpha, 0.8f, 1e-4f);
    runtime.RunFrames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(Animations, LoopingBarWrapsAndCanBeHeldAtItsEnd) {
    animation->Play("ProgressBar");
    animation->SetSpeed(0.5f);
    runtime.RunFrames(60);  // half a clip at half speed
    EXPECT_NEAR(bar->fillAmount, 0.5f, 1e-4f);
    runtime.RunFrames(90);
    // 90 more frames at half speed add 0.75 of the 1 s clip: 0.5 + 0.75 = 1.25, which wraps to
    // 0.25.
    EXPECT_NEAR(bar->fillAmount, 0.25f, 1e-3f);
    EXPECT_TRUE(animation->IsPlaying("ProgressBar"));
    // Put at the end and held there.
    animation->SetNormalizedTime(1.0f);
    animation->Stop();
    runtime.RunFrames(10);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
}

TEST_F(Animations, ScaledTimeStopsWhenPausedUnscaledDoesNot) {
    animation->Play("Fade");
    Time::SetTimeScale(0.0f);
    runtime.RunFrames(10);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    animation->useUnscaledTime = true;
    runtime.RunFrames(15);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    // The time scale is static, so a zero left here would outlive the test.
    Time::SetTimeScale(1.0f);
}

TEST_F(Animations, UnknownClipIsReportedAndChangesNothing) {
    LogCapture log;
    EXPECT_FALSE(animation->Play("Missing"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "Missing"), 1);
    EXPECT_FALSE(animation->IsPlaying());
    // Playing the fade would have written its first key, 0, at once; 1 shows the group was not
    // touched.
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // Two keys share time 1, which makes a step from 1 to 0. Times outside the keys hold the
    // nearest end value.
    UIAnimationClip clip{
        "Steps", UIAnimatedProperty::GraphicAlpha, "", {{0, 1}, {1, 1}, {1, 0}}, UIWrapMode::Once};
    EXPECT_FLOAT_EQ(clip.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(clip.Evaluate(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(clip.Evaluate(-1.0f), 1.0f);
}

}  // namespace

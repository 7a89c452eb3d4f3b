/*
 * Drives an image that shows a 3D subject by copying a studio and a rider template, aiming the
 * studio's camera at a render texture and putting that texture on the image. The fixture builds
 * the templates and a menu whose canvas group serves as the preview's hook. The tests then call
 * Render or ReRender and read back the copied studio, its subject and the texture. The later tests
 * run frames to see when a hidden screen takes the preview down, and when a second image picks up
 * the texture.
 */
#include <gtest/gtest.h>

#include "Scripts/UI/CopyModelRenderTexture.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/UIRiderStudio.h"
#include "Scripts/World/Player.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/UI/UI.h"

using namespace Engine;

namespace {

struct Preview : ::testing::Test {
    Runtime runtime;
    Handle<GameObject> studioTemplate, riderTemplate;
    Handle<ModelRenderTexture> preview;
    Handle<CanvasGroup> screen;

    void SetUp() override {
        studioTemplate = runtime.CreateObject("Studio");
        studioTemplate->AddComponent<UIRiderStudio>();
        runtime.CreateObject("Subject", &studioTemplate->transform);
        auto camera = runtime.CreateObject("Camera", &studioTemplate->transform);
        camera->transform.SetLocalPosition({0, 1, -3});
        // The mask is a bit per layer, so this camera sees PreviewLayer alone; the copied subject
        // and its children must be moved to that layer to show.
        camera->AddComponent<Camera>()->cullingMask = 1 << ModelRenderTexture::PreviewLayer;
        riderTemplate = runtime.CreateObject("RiderNew");
        runtime.CreateObject("Bike", &riderTemplate->transform);
        auto canvas = runtime.CreateObject("Menu");
        RectTransform::Ensure(*canvas);
        canvas->AddComponent<Canvas>();
        screen = canvas->AddComponent<CanvasGroup>();
        auto image = runtime.CreateObject("Preview", &canvas->transform);
        RectTransform::Ensure(*image);
        image->AddComponent<RawImage>();
        preview = image->AddComponent<ModelRenderTexture>();
        // Switched off before the first Step, since the tests call Render themselves and a second
        // Render has no effect.
        preview->autoRender = false;
        preview->subjectTemplate = riderTemplate;
        preview->miniStudioTemplate = studioTemplate;
        runtime.Step();
    }
};

TEST_F(Preview, RendersTheSubjectIntoATextureShownOnTheImage) {
    preview->Render({100, -100, 0}, screen.Get());
    ASSERT_TRUE(preview->rendered);
    ASSERT_TRUE(preview->studio);
    EXPECT_EQ(preview->studio->transform.Position(), Vector3(100, -100, 0));
    ASSERT_TRUE(preview->Subject());
    EXPECT_EQ(preview->Subject()->transform.Parent()->gameObject->name, "Subject");
    EXPECT_EQ(preview->Subject()->layer, 6);
    EXPECT_EQ(preview->Subject()->transform.GetChild(0)->gameObject->layer, 6);
    ASSERT_NE(preview->Camera(), nullptr);
    EXPECT_EQ(preview->Camera()->targetTexture, preview->renderTexture);
    EXPECT_EQ(preview->GetComponent<RawImage>()->texture, preview->renderTexture);
    EXPECT_EQ(preview->renderTexture->Width(), 256);
    EXPECT_EQ(preview->studio->GetComponent<UIRiderStudio>()->mrt, preview.Get());
    // The subject faces the camera's line of sight.
    const Vector3 forward = preview->Subject()->transform.Forward();
    // The camera sits at (0, 1, -3) from the studio's origin, so its line to the subject runs
    // along (0, -1, 3). A dot product above 0.99 allows about 8 degrees of error.
    EXPECT_GT(Vector3::Dot(forward, Vector3(0, -1, 3).Normalized()), 0.99f);
    auto studio = preview->studio;
    preview->Render({0, 0, 0}, nullptr);
    EXPECT_EQ(preview->studio, studio) << "rendering again does nothing";
}

TEST_F(Preview, TheStudioReachesTheRiderOfItsOwnCopy) {
    preview->Render();
    auto* studio = preview->studio->GetComponent<UIRiderStudio>().Get();
    EXPECT_EQ(preview->SubjectPlayer(), nullptr) << "a subject without a rider";
    EXPECT_EQ(studio->PlayerReference(), nullptr);

    riderTemplate->AddComponent<Player>();
    // The first copy was made before the template had a Player, and Render would keep it, so
    // ReRender has to build a new one. The studio pointer is fetched again because the old one
    // belongs to the replaced studio.
    preview->ReRender(Vector3::zero, nullptr);
    studio = preview->studio->GetComponent<UIRiderStudio>().Get();
    Player* shown = preview->SubjectPlayer();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->gameObject, preview->Subject());
    EXPECT_NE(shown, riderTemplate->GetComponent<Player>().Get()) << "the copy, not the template";
    EXPECT_EQ(studio->PlayerReference(), shown);
}

TEST_F(Preview, DiesASecondAfterItsScreenHides) {
    preview->Render({100, -100, 0}, screen.Get());
    screen->alpha = 0.0f;
    runtime.RunFrames(30);
    EXPECT_TRUE(preview->rendered) << "half a second hidden";
    // 70 hidden frames in total, past the one-second limit of 60.
    runtime.RunFrames(40);
    EXPECT_FALSE(preview->rendered);
    EXPECT_FALSE(preview->renderTexture);
    runtime.Step();
    EXPECT_FALSE(preview->studio);
}

TEST_F(Preview, HooklessAndDoNotDestroyPreviewsStay) {
    // With a null hook there is no canvas group whose alpha could end the preview.
    preview->Render({0, 0, 0}, nullptr);
    runtime.RunFrames(120);
    EXPECT_TRUE(preview->rendered);
    preview->ReRender({0, 0, 0}, screen.Get());
    preview->doNotDestroy = true;
    screen->alpha = 0.0f;
    runtime.RunFrames(120);
    EXPECT_TRUE(preview->rendered);
}

TEST_F(Preview, ACopyMirrorsTheTexture) {
    preview->Render({0, 0, 0}, nullptr);
    auto other = runtime.CreateObject("Copy");
    RectTransform::Ensure(*other);
    other->AddComponent<RawImage>();
    auto copy = other->AddComponent<CopyModelRenderTexture>();
    copy->targetRawImage = preview->GetComponent<RawImage>();
    runtime.Step();
    EXPECT_EQ(other->GetComponent<RawImage>()->texture, preview->renderTexture);
}

}  // namespace

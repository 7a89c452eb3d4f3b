/*
 * Loads pictures through a transport that serves a temporary folder, and checks what reaches the
 * RawImage and the AspectRatioFitter beside it. A good picture replaces the texture and sets the
 * ratio to width over height; a failure leaves both as they were and logs one error. The last test
 * takes the fitter alone through its modes, with sizes that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "Scripts/Core/ImageLoader.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Png.h"
#include "engine/UI/AspectRatioFitter.h"
#include "engine/UI/RawImage.h"
#include "engine/UI/RectTransform.h"
#include "support/FolderWebFetch.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {
const std::string kHost = "https://images.test/events/";
}

class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The transport is global, so it is set before any load and taken back in TearDown, or it
        // would reach into later tests.
        WebFetch::Use(transport);
        auto object = runtime.CreateObject("Picture");
        image = object->AddComponent<RawImage>();
        fitter = object->AddComponent<AspectRatioFitter>();
        placeholder = std::make_shared<Texture2D>(1, 1);
        // Kept in a field as well, so that a test can tell by the pointer whether the texture was
        // replaced.
        image->texture = placeholder;
        Png::Image picture{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 0)};
        picture.rgba[0] = 255;  // the top-left pixel red
        picture.rgba[3] = 255;
        ASSERT_TRUE(FileSystem::WriteFile(served / "event.png", Png::Encode(picture).Value()));
        ASSERT_TRUE(FileSystem::WriteText(served / "page.png", "<html>not a picture</html>"));
    }
    void TearDown() override { WebFetch::Use(nullptr); }

    void Load(const std::string& url) {
        image->StartRoutine(ImageLoader::LoadImageAsync(url, *image));
        // One step is enough, since this transport answers from the folder without delay.
        runtime.Step();
    }

    // Declared before the transport, whose initializer reads its path; members are built in the
    // order of their declaration.
    TempDir served;
    std::shared_ptr<FolderWebFetch> transport = std::make_shared<FolderWebFetch>(served.Path());
    Runtime runtime;
    Handle<RawImage> image;
    Handle<AspectRatioFitter> fitter;
    std::shared_ptr<Texture2D> placeholder;
};

TEST_F(ImageLoaderTest, APictureIsShownAndSetsTheFittersRatio) {
    Load(kHost + "event.png");
    ASSERT_NE(image->texture, placeholder);
    EXPECT_EQ(image->texture->Width(), 4);
    EXPECT_EQ(image->texture->Height(), 2);
    // PNG rows run from the top and texture rows from the bottom, so the red pixel of picture row
    // 0 is found at y = 1 of 2.
    EXPECT_EQ(image->texture->GetPixel32(0, 1).r, 255) << "the top row is the last row";
    EXPECT_FLOAT_EQ(fitter->aspectRatio, 2.0f);
}

TEST_F(ImageLoaderTest, FailuresKeepThePlaceholderAndLogOnce) {
    // One byte over the limit, the smallest size that has to be refused.
    FileSystem::WriteFile(served / "huge.png",
                          std::vector<std::uint8_t>(ImageLoader::MaximumImageBytes + 1, 0));
    struct Case {
        std::string url;
        const char* logged;
        int requests;
    };
    const Case cases[] = {
        {kHost + "missing.png", "404", 1},
        {kHost + "page.png", "not loaded", 1},
        {kHost + "huge.png", "larger than", 1},
        {"file:///etc/passwd", "only http and https", 0},
        {"ftp://images.test/event.png", "only http and https", 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Load(c.url);
        EXPECT_EQ(image->texture, placeholder) << c.url;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.url;
        EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1) << c.url;
        // Addresses of other schemes are refused before the transport is asked, hence no request
        // for them.
        EXPECT_EQ(transport->RequestsFor(c.url), c.requests) << c.url;
        EXPECT_FLOAT_EQ(fitter->aspectRatio, 1.0f) << c.url;
    }
}

TEST(AspectRatioFitter, KeepsOneSideInStepWithTheOther) {
    Runtime runtime;
    auto parent = runtime.CreateObject("Parent");
    RectTransform::Ensure(*parent).sizeDelta = {200.0f, 100.0f};
    auto child = runtime.CreateObject("Child", &parent->transform);
    RectTransform& rect = RectTransform::Ensure(*child);
    auto fitter = child->AddComponent<AspectRatioFitter>();
    struct Case {
        AspectRatioFitter::AspectMode mode;
        float ratio;
        Vector2 size;
    };
    // From 50 by 50, the width gives a height of 50 / 2 = 25, and the height a width of 50 * 2 =
    // 100. In the 200 by 100 parent a square fits at 100 and covers it at 200.
    const Case cases[] = {
        {AspectRatioFitter::AspectMode::WidthControlsHeight, 2.0f, {50.0f, 25.0f}},
        {AspectRatioFitter::AspectMode::HeightControlsWidth, 2.0f, {100.0f, 50.0f}},
        {AspectRatioFitter::AspectMode::FitInParent, 1.0f, {100.0f, 100.0f}},
        {AspectRatioFitter::AspectMode::EnvelopeParent, 1.0f, {200.0f, 200.0f}},
    };
    for (const Case& c : cases) {
        // Reset for each case, because the first two modes work from the size the child already
        // has.
        rect.sizeDelta = {50.0f, 50.0f};
        fitter->aspectMode = c.mode;
        fitter->SetAspectRatio(c.ratio);
        EXPECT_FLOAT_EQ(rect.Width(), c.size.x) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(rect.Height(), c.size.y) << static_cast<int>(c.mode);
    }
    // The ratio in force is the 1.0 of the last case, and that value has to remain.
    fitter->SetAspectRatio(0.0f);
    EXPECT_FLOAT_EQ(fitter->aspectRatio, 1.0f) << "a ratio that is not positive is ignored";
}

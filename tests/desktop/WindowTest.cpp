/*
 * Runs the engine in an offscreen OpenGL window and checks the pixels it draws: game screens,
 * cameras, render textures, masks and fades, text, models, weather and motion blur. The tests
 * share one fixture, which starts a fresh runtime and desktop back end for each of them. A test
 * builds its scene, captures a frame and compares chosen places in the image with what the scene's
 * own objects report. Positions are those of a 1280 x 720 picture with y counted upwards from the
 * bottom edge, so 640, 360 is the centre. Capturing a frame also steps the runtime, so a change
 * made just before it is already in the picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "Pictures.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Presentation/ConvoyVehicle.h"
#include "Scripts/UI/GameUI.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Desktop/MotionBlurPainter.h"
#include "engine/Engine.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/Camera.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/PostProcessVolume.h"
#include "engine/Render/RenderTexture.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "engine/Weather/GlobalWeatherController.h"
#include "engine/Weather/SharedTimeAndWeather.h"
#include "engine/Weather/SkyController.h"
#include "support/TempDir.h"

using namespace Engine;
using Pictures::Rgb;

namespace {

// A real window with OpenGL through SDL's offscreen driver (EGL with Mesa's software
// renderer): no display needed.
struct Window : ::testing::Test {
    // The back end is started on this runtime, so the runtime is declared first and let go last.
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>();
    std::unique_ptr<DesktopBackEnd> backEnd;

    void SetUp() override {
        // SDL chooses its video driver when video starts, so this comes before the back end. The
        // last argument overwrites a value that is already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DesktopBackEnd::Options options;
        options.audio = false;
        // Without vsync no frame waits for a display refresh.
        options.window.vsync = false;
        std::string error;
        backEnd = DesktopBackEnd::Start(*runtime, options, error);
        // A skip in SetUp also keeps the test's body from running, so the tests may use the back
        // end without checking it.
        if (!backEnd)
            GTEST_SKIP() << "no OpenGL can be had here: " << error;
    }
    void TearDown() override {
        // The back end goes before the runtime it was started on. After a skip it is null and the
        // reset does nothing.
        backEnd.reset();
        runtime.reset();
    }

    // Asks for the capture first, then steps, then takes the result: the picture belongs to that
    // one step. If no capture comes, the test is marked as failed and goes on with an empty image.
    // Every call moves the game on by one frame, which matters where a test counts frames.
    Png::Image Frame() {
        backEnd->CaptureNextFrame();
        runtime->Step();
        auto image = backEnd->TakeCapture();
        EXPECT_TRUE(image.has_value());
        return image ? *image : Png::Image{};
    }

    // A rectangle in canvas units to screen pixels.
    static Rect Pixels(const GameObject& object) {
        // The object must sit under a canvas, whose root gives the scale. At a scale of 2, a
        // canvas rectangle of {10, 20, 100, 50} becomes the pixels {20, 40, 200, 100}.
        const Rect r = RectTransform::CanvasRectOf(object);
        const float s = Canvas::RootOf(object)->ScaleFactor();
        return {r.x * s, r.y * s, r.width * s, r.height * s};
    }

    // The runtime keeps the canvas object; callers hold only a reference, which is good until the
    // object is destroyed.
    GameObject& Canvas2D() {
        auto object = runtime->CreateObject("Canvas");
        RectTransform::Ensure(*object);
        object->AddComponent<Canvas>();
        return *object;
    }

    // The position is an offset from the parent's centre, with y upwards. On a 1280 x 720 canvas a
    // box at {500, 300} therefore has its centre at pixel 640 + 500, 360 + 300, that is 1140, 660.
    GameObject& Box(GameObject& parent, const char* name, Vector2 size, Vector2 position,
                    Color color) {
        auto object = runtime->CreateObject(name, &parent.transform);
        auto& rt = RectTransform::Ensure(*object);
        rt.sizeDelta = size;
        rt.anchoredPosition = position;
        object->AddComponent<Image>()->color = color;
        return *object;
    }
};

TEST_F(Window, TheGameScreensAreDrawnWhereTheModelSays) {
    TempDir data;
    // Set before the boot, so that whatever the boot reads through this variable is the temporary
    // folder.
    setenv("TAVRIN_DATA_DIR", data.Path().c_str(), 1);
    ASSERT_TRUE(GameBoot::Boot(*runtime));
    runtime->RunFrames(10);
    ASSERT_NE(GameUI::Instance(), nullptr);
    GameUI::Instance()->Confirm(
        "Leave the race and go back to the start screen?", [] {}, [] {});
    // The dialog gets sixty frames to open and settle, so the picture is not taken halfway.
    runtime->RunFrames(60);
    const Png::Image image = Frame();
    // The fixed pixel positions used by the tests count on this width. It is an assertion because
    // nothing read from a picture of another size would mean anything.
    ASSERT_EQ(image.width, 1280);
    EXPECT_GT(Pictures::ColourCount(image), 10u) << "not blank";

    auto panel = runtime->Find("Game/UI/Confirm/Panel");
    auto yes = runtime->Find("Game/UI/Confirm/Panel/Yes");
    auto message = runtime->Find("Game/UI/Confirm/Panel/Message");
    ASSERT_TRUE(panel && yes && message);
    const Rect panelRect = Pixels(*panel);
    const Rect yesRect = Pixels(*yes);
    // The panel's colour, next to its corner; the button inside it stands out.
    const Rgb background =
        Pictures::At(image, static_cast<int>(panelRect.x) + 3, static_cast<int>(panelRect.y) + 3);
    const auto button = Pictures::Inside(image, yesRect, background);
    // A button of 200 x 50 has 10000 pixels, of which more than 8000 must differ from the panel.
    // The remaining fifth leaves room for its edges.
    EXPECT_GT(button.differing, static_cast<int>(yesRect.width * yesRect.height * 0.8f));
    // Both a dark and a bright pixel are asked for, so a message box filled with one flat colour
    // cannot pass.
    const auto text = Pictures::Inside(image, Pixels(*message), background);
    EXPECT_LT(text.darkest, 80) << "the text's box has dark pixels";
    EXPECT_GT(text.brightest, 180) << "and light ones: the letters";
    // Outside the panel, the start screen's title shows through the dimmed backdrop.
    EXPECT_NE(Pictures::At(image, 2, 2), background);
}

TEST_F(Window, TheWorldIsDrawnAsTheCamerasSeeIt) {
    auto cameraObject = runtime->CreateObject("Main Camera");
    cameraObject->tag = Camera::MainCameraTag;
    auto camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    auto box = runtime->CreateObject("Box");
    // The camera keeps its default place and the cube stands five units along the forward axis, so
    // it covers the centre of the picture.
    box->transform.SetPosition({0, 0, 5});
    box->AddComponent<MeshFilter>()->mesh = BuiltinMeshes::Cube();
    auto renderer = box->AddComponent<MeshRenderer>();
    renderer->OwnMaterial()->color = Color::red;
    // The glow gives the cube red of its own, as the scene sets up no light.
    renderer->OwnMaterial()->emission = true;
    renderer->OwnMaterial()->emissionColor = Color(0.5f, 0, 0, 1);
    runtime->Step();
    Png::Image image = Frame();
    const Rgb centre = Pictures::At(image, 640, 360);
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.g, 60);
    // The count and the visibility flag describe the frame drawn last, so they are read before
    // another one is captured.
    EXPECT_EQ(backEnd->LastFrame().renderers, 1);
    EXPECT_TRUE(renderer->IsVisible());

    box->layer = 6;
    // 1 << 6 is 64 and the mask has every bit but that one. The box on layer 6 has only the bit
    // 64, the two share none, and the camera leaves it out.
    camera->cullingMask = ~(1 << 6);
    image = Frame();
    EXPECT_EQ(Pictures::At(image, 640, 360), (Rgb{0, 0, 0})) << "culled by the mask";
    EXPECT_EQ(backEnd->LastFrame().renderers, 0);
    EXPECT_FALSE(renderer->IsVisible());
}

TEST_F(Window, APreviewRendersIntoATextureShownByARawImage) {
    auto studio = runtime->CreateObject("Studio");
    // Nothing stands in front of this camera. The green that the test looks for is its background
    // colour, so it can reach the screen only by way of the texture.
    studio->transform.SetPosition({100, -100, 0});
    auto camera = studio->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Color::green;
    auto target = std::make_shared<RenderTexture>(64, 64, 16);
    // Created before the camera gets it, so that a texture that cannot be made stops the test here
    // and not at a puzzling pixel.
    ASSERT_TRUE(target->Create());
    camera->targetTexture = target;
    GameObject& canvas = Canvas2D();
    auto imageObject = runtime->CreateObject("Preview", &canvas.transform);
    RectTransform::Ensure(*imageObject).sizeDelta = {200, 200};
    // The camera and the image share one texture: what the first draws into it, the second shows.
    // The 64 x 64 pixels are stretched over 200 x 200 units, which a flat colour does not mind.
    imageObject->AddComponent<RawImage>()->texture = target;
    runtime->Step();
    const Png::Image image = Frame();
    const Rgb centre = Pictures::At(image, 640, 360);
    EXPECT_GT(centre.g, 200);
    EXPECT_LT(centre.r, 30);
    // The preview covers x from 540 to 740 and y from 260 to 460. This corner is outside it and
    // would be green if the camera drew to the screen as well.
    EXPECT_EQ(Pictures::At(image, 5, 5), (Rgb{0, 0, 0})) << "the main screen has no camera";
}

TEST_F(Window, MasksClipAndCanvasGroupsFade) {
    GameObject& canvas = Canvas2D();
    // A scroll view's viewport: a 200 x 200 mask holding a 600 x 100 strip.
    auto viewport = runtime->CreateObject("Viewport", &canvas.transform);
    RectTransform::Ensure(*viewport).sizeDelta = {200, 200};
    viewport->AddComponent<RectMask2D>();
    // Centred in the viewport, the strip would reach from x 340 to 940 without the mask, which
    // lets through only 540 to 740.
    Box(*viewport, "Strip", {600, 100}, {0, 0}, Color::white);
    GameObject& faded = Box(canvas, "Faded", {100, 100}, {500, 300}, Color::white);
    faded.AddComponent<CanvasGroup>()->alpha = 0.0f;
    GameObject& half = Box(canvas, "Half", {100, 100}, {-500, 300}, Color::white);
    half.AddComponent<CanvasGroup>()->alpha = 0.5f;
    runtime->Step();
    const Png::Image image = Frame();
    // The canvas is 1280 x 720 pixels at scale 1: its centre is the screen's.
    EXPECT_EQ(Pictures::At(image, 640, 360), (Rgb{255, 255, 255}));
    // Pixel 790 lies within the strip but outside the mask, so black here can only come from the
    // clipping.
    EXPECT_EQ(Pictures::At(image, 640 + 150, 360), (Rgb{0, 0, 0})) << "clipped by the mask";
    EXPECT_EQ(Pictures::At(image, 640 + 500, 360 + 300), (Rgb{0, 0, 0})) << "alpha 0";
    // White at half opacity over black gives 0.5 x 255 = 127.5; the tolerance covers the rounding.
    EXPECT_NEAR(Pictures::At(image, 640 - 500, 360 + 300).r, 128, 2) << "alpha 0.5";
}

// The painter keeps its list of canvases from frame to frame and carries the groups' fade
// down its walk: every change between frames of a group above, or of the canvases, shows in
// the next frame. The steps run in turn on one screen.
TEST_F(Window, TheNextFrameShowsEveryChangeOfFadesAndCanvases) {
    // Screen (a group) > Canvas > Fade (a group) > Row (a white box at the centre).
    auto screen = runtime->CreateObject("Screen");
    CanvasGroup& screenGroup = *screen->AddComponent<CanvasGroup>();
    GameObject& canvas = Canvas2D();
    canvas.transform.SetParent(&screen->transform, false);
    auto fade = runtime->CreateObject("Fade", &canvas.transform);
    // The group fills the canvas, so the row's offset of {0, 0} from its parent is also the centre
    // of the screen.
    RectTransform::Ensure(*fade).StretchToParent();
    CanvasGroup& fadeGroup = *fade->AddComponent<CanvasGroup>();
    GameObject& row = Box(*fade, "Row", {100, 100}, {0, 0}, Color::white);
    CanvasGroup& rowGroup = *row.AddComponent<CanvasGroup>();
    // Filled by the step that makes the second canvas and used by the one that destroys it, so
    // those two must stay in this order.
    Handle<GameObject> later;
    // One change and the picture expected after it. Changes add up from step to step, so the
    // expected values hold only in the order of the list.
    struct Step {
        const char* what;
        std::function<void()> change;
        int centre;  // the red at the row's centre, 0..255
        int side;    // the red where the later canvas draws
    };
    // The fade's alpha stays at 0.5 from the second step on. When the row ignores its parents, or
    // the fade's group is off, that 0.5 no longer counts and the row is back at 255. The group is
    // never switched on again, so the later steps start from a fully opaque row.
    const std::vector<Step> steps = {
        {"all opaque", [] {}, 255, 0},
        {"the fade halves", [&] { fadeGroup.alpha = 0.5f; }, 128, 0},
        {"the row ignores the groups above", [&] { rowGroup.ignoreParentGroups = true; }, 255, 0},
        {"and minds them again", [&] { rowGroup.ignoreParentGroups = false; }, 128, 0},
        {"the fade's group is off", [&] { fadeGroup.SetEnabled(false); }, 255, 0},
        {"a group above the canvas fades it out", [&] { screenGroup.alpha = 0.0f; }, 0, 0},
        {"and back in", [&] { screenGroup.alpha = 1.0f; }, 255, 0},
        {"a canvas made after the first frames",
         [&] {
             // This canvas is a root of its own, outside the screen object, so hiding the screen
             // leaves it alone. Its box is centred on pixel 1040, 360, which is black until now.
             GameObject& second = Canvas2D();
             second.GetComponent<Canvas>()->sortingOrder = 1;
             Box(second, "Side", {100, 100}, {400, 0}, Color::white);
             later = second.Self();
         },
         255, 255},
        {"the first canvas is off", [&] { canvas.GetComponent<Canvas>()->SetEnabled(false); }, 0,
         255},
        {"the first canvas's screen is hidden and its canvas on again",
         [&] {
             // With the canvas itself enabled again, only the hidden object above it can keep the
             // row out of the picture.
             canvas.GetComponent<Canvas>()->SetEnabled(true);
             screen->SetActive(false);
         },
         0, 255},
        {"the later canvas is destroyed", [&] { runtime->Destroy(*later); }, 0, 0},
        {"the screen is shown again", [&] { screen->SetActive(true); }, 255, 0},
    };
    // One frame runs before the first change, so the list of canvases has been in use by the time
    // the steps alter it.
    runtime->Step();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Exactly one frame per change: a change that took a second frame to show would fail here.
        const Png::Image image = Frame();
        EXPECT_NEAR(Pictures::At(image, 640, 360).r, step.centre, 2);
        EXPECT_NEAR(Pictures::At(image, 640 + 400, 360).r, step.side, 2);
    }
}

TEST_F(Window, TextIsDrawnInsideItsMeasuredBox) {
    GameObject& canvas = Canvas2D();
    auto label = runtime->CreateObject("Label", &canvas.transform);
    RectTransform::Ensure(*label).sizeDelta = {400, 60};
    auto text = label->AddComponent<Text>();
    text->text = "MMMMMMMM";
    text->fontSize = 40;
    // Aligned to the left, the letters start at the box's edge, so the measured width tells where
    // they must end.
    text->alignment = TextAnchor::MiddleLeft;
    // Without wrapping the letters stay on one line, and the measured width is that of the whole
    // text.
    text->wordWrapping = false;
    runtime->Step();
    const Png::Image image = Frame();
    // The width is in canvas units but is used below as pixels, which is right while the canvas
    // has a scale of 1.
    const float width = text->PreferredTextWidth();
    ASSERT_GT(width, 100.0f);
    const Rect box = Pixels(*label);
    // Ink inside the measured width, none beyond it.
    const auto inked = Pictures::Inside(image, {box.x, box.y, width, box.height}, {0, 0, 0});
    EXPECT_GT(inked.brightest, 200);
    // Four pixels are left for the soft edge of the last letter. With a measured width of 280 in
    // the box of 400, the empty part checked starts 284 pixels in and is 400 - 280 - 4 = 116 wide.
    const auto beyond = Pictures::Inside(
        image, {box.x + width + 4, box.y, box.width - width - 4, box.height}, {0, 0, 0});
    EXPECT_EQ(beyond.differing, 0);
}

TEST_F(Window, BuiltInModelsComeFromTheirTemplates) {
    // The index has to be there before Instantiate can find a template by its name.
    runtime->Scenes().IndexContentFolder(ContentIndex::DefaultRoot().string());
    auto cameraObject = runtime->CreateObject("Main Camera");
    cameraObject->tag = Camera::MainCameraTag;
    cameraObject->transform.SetPosition({2.5f, 1.5f, -2.5f});
    cameraObject->transform.LookAt({0, 0.6f, 0});
    auto camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    for (const char* name : {"RiderNew", "Car", "Moto", "HelicopterTV"}) {
        SCOPED_TRACE(name);
        auto model = runtime->Scenes().Instantiate(name);
        ASSERT_TRUE(model);
        runtime->Step();
        // A rider's body is its nearest level of detail.
        Transform* body = std::string(name) == "RiderNew" ? model->transform.Find("Character/Rider")
                                                          : &model->transform;
        ASSERT_NE(body, nullptr);
        auto renderer = body->gameObject->GetComponent<Renderer>();
        ASSERT_TRUE(renderer && renderer->DrawnMesh());
        EXPECT_TRUE(renderer->IsVisible());
        const Png::Image image = Frame();
        // A rider is drawn as its body, its kit's bike (frame and two wheels; no race number
        // outside a race), helmet, eyewear and two shoes; vehicles' wheels are renderers of
        // their own.
        const std::string shown = name;
        // The rider's eight are one body, one frame, two wheels, one helmet, one eyewear and two
        // shoes. The car has its body and four wheels, the motorbike its body and two, and the
        // helicopter is a single renderer.
        const int expected = shown == "RiderNew" ? 8 : shown == "Car" ? 5 : shown == "Moto" ? 3 : 1;
        EXPECT_EQ(backEnd->LastFrame().renderers, expected);
        EXPECT_GT(Pictures::ColourCount(image), 3u) << "the model is drawn, shaded";
        const auto screen = camera->WorldToScreenPoint(renderer->WorldBounds().center);
        // A square of 80 x 80 pixels around the middle of the body, of which more than 100 out of
        // 6400 must not be background.
        const auto around =
            Pictures::Inside(image, {screen.x - 40, screen.y - 40, 80, 80}, Rgb{0, 0, 0});
        EXPECT_GT(around.differing, 100);
        // Removed at once, so the next round counts the renderers of its own model alone.
        runtime->DestroyImmediate(*model);
    }
}

// The team car and the motorbike seen side-on: the body and every wheel are drawn where they
// stand, and turning the wheels moves their spokes in the picture and nothing else.
TEST_F(Window, ConvoyVehiclesRollOnWheelsOfTheirOwn) {
    runtime->Scenes().IndexContentFolder(ContentIndex::DefaultRoot().string());
    auto cameraObject = runtime->CreateObject("Main Camera");
    cameraObject->tag = Camera::MainCameraTag;
    auto camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    camera->fieldOfView = 40;
    for (const char* name : {"Car", "Moto"}) {
        SCOPED_TRACE(name);
        auto model = runtime->Scenes().Instantiate(name);
        ASSERT_TRUE(model);
        const bool car = std::string(name) == "Car";
        // The camera stands on the positive x side and looks along the axles. The motorbike is
        // seen from closer by than the car, which keeps its wheels large enough for the checks
        // below.
        cameraObject->transform.SetPosition({car ? 6.0f : 3.5f, 0.6f, 0});
        cameraObject->transform.LookAt({0, 0.45f, 0});
        runtime->Step();
        const ConvoyVehicle* vehicle = model->GetComponent<ConvoyVehicle>().Get();
        ASSERT_NE(vehicle, nullptr);
        ASSERT_EQ(vehicle->wheels.size(), car ? 4u : 2u);
        const Png::Image before = Frame();
        // Each near wheel, a box of its radius around its centre on screen.
        std::vector<Rect> boxes;
        for (const auto& wheel : vehicle->wheels) {
            // Only the car has a far side to skip; the motorbike's two wheels are both checked.
            if (wheel->transform.Position().x < 0 && car)
                continue;  // the far side's wheels are behind the body
            const float radius = ConvoyVehicle::WheelRadius(*wheel);
            EXPECT_NEAR(radius,
                        car ? BuiltinMeshes::CarWheelRadius : BuiltinMeshes::MotorbikeWheelRadius,
                        1e-4f);
            const Vector3 centre = camera->WorldToScreenPoint(wheel->transform.Position());
            // A point on the rim straight above the hub. The distance between the two on screen is
            // the radius in pixels: a hub at y 300 and a rim at 340 give 40, and so a box of 80 x
            // 80 in which more than 1600 pixels must be drawn.
            const Vector3 rim =
                camera->WorldToScreenPoint(wheel->transform.Position() + Vector3{0, radius, 0});
            const float r = rim.y - centre.y;
            ASSERT_GT(r, 20.0f) << "the wheel is big enough to see";
            boxes.push_back({centre.x - r, centre.y - r, 2 * r, 2 * r});
            EXPECT_GT(Pictures::Inside(before, boxes.back(), Rgb{0, 0, 0}).differing,
                      static_cast<int>(r * r))
                << "the wheel is drawn";
        }
        // The body above the wheels.
        const Vector3 body = camera->WorldToScreenPoint(model->transform.Position() +
                                                        Vector3{0, car ? 0.6f : 0.9f, 0});
        // These are 900 pixels, of which more than 500 must show the body. The same box is
        // compared again after the wheels have turned.
        const Rect bodyBox{body.x - 15, body.y - 15, 30, 30};
        EXPECT_GT(Pictures::Inside(before, bodyBox, Rgb{0, 0, 0}).differing, 500);
        // All wheels turn, those behind the body too. The turn is multiplied on the right, so it
        // goes about each wheel's own x axis, whatever rotation the wheel already had.
        for (const auto& wheel : vehicle->wheels)
            wheel->transform.SetLocalRotation(wheel->transform.LocalRotation() *
                                              Quaternion::AngleAxis(30, Vector3::right));
        const Png::Image after = Frame();
        // With the variable set to a folder, both pictures are kept there for looking at; no check
        // depends on them.
        if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS")) {
            FileSystem::WriteFile(std::string(keep) + "/" + name + "-wheels.png",
                                  Png::Encode(before).Value());
            FileSystem::WriteFile(std::string(keep) + "/" + name + "-wheels-turned.png",
                                  Png::Encode(after).Value());
        }
        // Counts the pixels of a box that differ between the two pictures. Positions outside the
        // image are passed over, so a box may reach past its edge.
        const auto changed = [&](const Rect& box) {
            int differing = 0;
            for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
                for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
                    if (x >= 0 && y >= 0 && x < before.width && y < before.height &&
                        !(Pictures::At(before, x, y) == Pictures::At(after, x, y)))
                        ++differing;
            return differing;
        };
        for (const Rect& box : boxes)
            EXPECT_GT(changed(box), 50) << "the spokes moved";
        // Not one pixel may differ, so nothing but the wheels may move between the two captures.
        EXPECT_EQ(changed(bodyBox), 0) << "the body stood still";
        runtime->DestroyImmediate(*model);
    }
}

TEST_F(Window, SkyFogAndRainFollowTheWeather) {
    auto weatherObject = runtime->CreateObject("Weather");
    auto shared = weatherObject->AddComponent<SharedTimeAndWeather>();
    auto sky = weatherObject->AddComponent<SkyController>();
    auto weather = weatherObject->AddComponent<GlobalWeatherController>();
    // Without a transition, new weather is fully there after a single step, and no half-changed
    // sky is captured.
    weather->transitionSeconds = 0;
    auto cameraObject = runtime->CreateObject("Main Camera");
    cameraObject->tag = Camera::MainCameraTag;
    auto camera = cameraObject->AddComponent<Camera>();
    // The wall stands 300 units away and has to be within the camera's reach.
    camera->farClipPlane = 1000;
    weather->SetFollowTarget(camera->transform);
    // A wall far beyond the reach of rainy fog, over the lower middle of the picture.
    auto wall = runtime->CreateObject("Wall");
    wall->transform.SetPosition({0, -60, 300});
    wall->transform.SetLocalScale({200, 100, 1});
    wall->AddComponent<MeshFilter>()->mesh = BuiltinMeshes::Cube();
    auto renderer = wall->AddComponent<MeshRenderer>();
    // Black with a red glow: its colour does not hang on the light at that hour, so a weaker red
    // later means fog.
    renderer->OwnMaterial()->color = Color::black;
    renderer->OwnMaterial()->emission = true;
    renderer->OwnMaterial()->emissionColor = Color::red;
    // Compares a pixel with a colour given from 0 to 1, channel by channel. A channel of 0.5
    // stands for 127.5, so pixel values from 124 to 131 pass.
    auto near = [](Rgb a, const Color& b) {
        return std::abs(a.r - b.r * 255) < 4 && std::abs(a.g - b.g * 255) < 4 &&
               std::abs(a.b - b.b * 255) < 4;
    };
    // The top 100 rows of the picture over its full width, where there is only sky.
    const Rect skyBand{0, 620, 1280, 100};

    sky->SetTimeOfDay(12, 0);
    sky->UpdateSky();
    runtime->Step();
    Png::Image image = Frame();
    const Rgb clearSky = Pictures::At(image, 640, 700);
    EXPECT_TRUE(near(clearSky, sky->daySkyColor)) << clearSky.r << " " << clearSky.g;
    // The clear sky is one flat colour, so every pixel of the band must equal the sample. That is
    // what lets a count of differing pixels show the rain later.
    EXPECT_EQ(Pictures::Inside(image, skyBand, clearSky).differing, 0) << "no rain";
    EXPECT_GT(Pictures::At(image, 640, 250).r, 240) << "the wall, unfogged";

    sky->SetTimeOfDay(0, 0);
    sky->UpdateSky();
    image = Frame();
    EXPECT_TRUE(near(Pictures::At(image, 640, 700), sky->nightSkyColor));

    sky->SetTimeOfDay(12, 0);
    sky->UpdateSky();
    // The hour is noon again, as in the first picture, so the sky and wall differ from it through
    // the weather alone.
    shared->Set(12, 0, true, false);
    runtime->Step();
    image = Frame();
    const Rgb wetSky = Pictures::At(image, 5, 715);
    EXPECT_LT(wetSky.b, clearSky.b - 40) << "grey, not blue";
    const Rgb wetWall = Pictures::At(image, 600, 250);
    EXPECT_LT(wetWall.r, 200) << "the wall is lost in the fog";
    EXPECT_GT(Pictures::Inside(image, skyBand, wetSky).differing, 200) << "rain streaks";
}

}  // namespace

// Motion blur of the screen camera: a box that has just left the picture leaves a fading
// trail where it was, by the shutter's share of the frame before; with the blur switched off,
// or without a frame before, the picture is only what the camera sees now.
TEST_F(Window, MotionBlurLeavesAFadingTrailOfWhatMoved) {
    auto cameraObject = runtime->CreateObject("Main Camera");
    cameraObject->tag = Camera::MainCameraTag;
    auto camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SolidColor;
    camera->backgroundColor = Color::black;
    auto volume = cameraObject->AddComponent<PostProcessVolume>();
    // The 180 is the same number that HistoryWeight gets below, which ties the expected trail to
    // this setting.
    volume->profile->motionBlur = MotionBlurSettings{true, 180.0f, 10};
    auto box = runtime->CreateObject("Box");
    box->transform.SetPosition({0, 0, 5});
    box->AddComponent<MeshFilter>()->mesh = BuiltinMeshes::Cube();
    auto renderer = box->AddComponent<MeshRenderer>();
    renderer->OwnMaterial()->color = Color::black;
    renderer->OwnMaterial()->emission = true;
    renderer->OwnMaterial()->emissionColor = Color(1, 0, 0, 1);
    // There is no frame to mix in yet, so this is the box's plain red, and the trails are measured
    // against it.
    const int red = Pictures::At(Frame(), 640, 360).r;
    ASSERT_GT(red, 200) << "the first blurred frame is the picture itself";

    const float weight = MotionBlurPainter::HistoryWeight(180);
    // A hundred units to the side at a depth of five is far outside the view, so any red left at
    // the centre comes from earlier frames.
    box->transform.SetPosition({100, 0, 5});
    int trail = Pictures::At(Frame(), 640, 360).r;
    EXPECT_NEAR(trail, red * weight, 3);
    // One more frame with nothing new to see. Were the weight 0.5 and the red 240, the trail would
    // read 120 and then 60. An extra step between these captures would upset the numbers.
    trail = Pictures::At(Frame(), 640, 360).r;
    EXPECT_NEAR(trail, red * weight * weight, 3) << "fading frame by frame";

    box->transform.SetPosition({0, 0, 5});
    // Brings the box back into the picture before it leaves again, so that there is something a
    // trail could be made of.
    Frame();
    box->transform.SetPosition({100, 0, 5});
    volume->profile->motionBlur->enabled = false;
    EXPECT_EQ(Pictures::At(Frame(), 640, 360), (Rgb{0, 0, 0})) << "no blur, no trail";
    // The last blurred frame had the box at the centre. Black here shows that it was dropped while
    // the blur was off and is not mixed in late.
    volume->profile->motionBlur->enabled = true;
    EXPECT_EQ(Pictures::At(Frame(), 640, 360), (Rgb{0, 0, 0}))
        << "switched on again it starts afresh";
}

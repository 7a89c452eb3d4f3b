/*
 * Drives small screen components in a bare runtime, without the game's scenes. The fixture makes a
 * canvas; each test hangs its own objects under it, adds the component, steps the runtime once,
 * then calls the component directly and reads the effect on it or its neighbours, such as a
 * group's alpha or a label's text. Child names are part of the setup, since the components are
 * handed no references to their parts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/UI/UIColorPicker.h"
#include "Scripts/UI/UIColorSquare.h"
#include "Scripts/UI/UIDraggableRect.h"
#include "Scripts/UI/Widget.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/UI/ColorPicker.h"
#include "engine/UI/UI.h"

using namespace Engine;

namespace {

struct ScreenWidgets : ::testing::Test {
    Runtime runtime;
    Handle<GameObject> canvas;

    void SetUp() override {
        canvas = runtime.CreateObject("Canvas");
        RectTransform::Ensure(*canvas);
        canvas->AddComponent<Canvas>();
    }
    // The returned reference stays valid after the local handle goes because the runtime holds the
    // object.
    GameObject& Ui(const char* name, Transform* parent) {
        auto object = runtime.CreateObject(name, parent);
        RectTransform::Ensure(*object);
        return *object;
    }
};

TEST_F(ScreenWidgets, APinnedLabelFollowsItsWorldPoint) {
    auto cameraObject = runtime.CreateObject("Main Camera");
    cameraObject->tag = Camera::MainCameraTag;
    cameraObject->AddComponent<Camera>();
    GameObject& label = Ui("Nametag", &canvas->transform);
    auto group = label.AddComponent<CanvasGroup>();
    auto widget = label.AddComponent<Widget>();
    runtime.Step();
    // The position is read with no step in between, so with true the label has to be placed within
    // the call; the later calls leave that to the next step.
    widget->SetWorldPos({0, 0, 10}, true);
    const Vector2 ahead = label.GetComponent<RectTransform>()->anchoredPosition;
    EXPECT_TRUE(std::isfinite(ahead.x) && std::isfinite(ahead.y));
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    widget->SetWorldPos({0, 0, -10});
    runtime.Step();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "behind the camera";
    EXPECT_FALSE(group->interactable);
    widget->SetWorldPos(Vector3::zero);
    // Half is neither the shown value 1 nor the hidden value 0, so a write by the widget in either
    // direction would be noticed.
    group->alpha = 0.5f;
    runtime.Step();
    EXPECT_FLOAT_EQ(group->alpha, 0.5f) << "the zero point moves nothing";
}

TEST_F(ScreenWidgets, SwatchShowsItsColourAsHex) {
    GameObject& swatch = Ui("Swatch", &canvas->transform);
    auto square = Ui("Square", &swatch.transform).AddComponent<Image>();
    auto hex = Ui("Hex", &swatch.transform).AddComponent<Text>();
    auto colorSquare = swatch.AddComponent<UIColorSquare>();
    int changes = 0;
    // Attached before the first step, so a change raised there counts too. The throw checks that a
    // listener's exception stays inside the widget: if it escaped, the lines after SetColor would
    // not be reached.
    colorSquare->onColorChanged = [&](const Color&) {
        ++changes;
        throw std::runtime_error("a listener's fault");
    };
    runtime.Step();
    colorSquare->SetColor(Color(1, 0.5f, 0, 1));
    // 0.5 of 255 is 127.5, which rounds up to 128, or 80 in hex.
    EXPECT_EQ(hex->text, "#FF8000");
    EXPECT_EQ(colorSquare->hex(), "FF8000");
    EXPECT_EQ(square->color, Color(1, 0.5f, 0, 1));
    colorSquare->UpdateColor("00FF00");
    EXPECT_EQ(hex->text, "#00FF00");
    colorSquare->UpdateColor("not a colour");
    EXPECT_EQ(hex->text, "#00FF00");
    EXPECT_EQ(changes, 4);
}

TEST_F(ScreenWidgets, DrawerTapsOpenAndDragsStay) {
    GameObject& drawer = Ui("Drawer", &canvas->transform);
    auto rect = drawer.AddComponent<UIDraggableRect>();
    rect->boundsMin = {0, 0};
    rect->boundsMax = {0, 400};
    rect->autoPosition = true;
    runtime.Step();
    rect->GoToMin();
    runtime.Step();
    rect->OnPressed();
    runtime.Step();
    // A single step between press and release makes this a tap, which sends the drawer from the
    // minimum towards the other bound.
    rect->OnReleased();  // a tap
    EXPECT_EQ(rect->autoScroll, 1);
    runtime.RunFrames(20);
    const float gliding = drawer.GetComponent<RectTransform>()->anchoredPosition.y;
    EXPECT_GT(gliding, 300.0f);
    runtime.RunFrames(40);
    EXPECT_EQ(rect->autoScroll, 0) << "gliding stops after half a second";
    EXPECT_NEAR(rect->yDelta(), 1.0f, 0.01f);

    // Thirty frames of holding make this a drag rather than a tap, so the release must not start a
    // glide across to the other bound.
    drawer.GetComponent<RectTransform>()->anchoredPosition = {0, 250};
    rect->OnPressed();
    runtime.RunFrames(30);
    rect->OnReleased();
    runtime.RunFrames(60);
    EXPECT_FLOAT_EQ(drawer.GetComponent<RectTransform>()->anchoredPosition.y, 250.0f)
        << "150 from both bounds: it stays";
    // This is 500 beyond the maximum, and one step brings it back to 400.
    drawer.GetComponent<RectTransform>()->anchoredPosition = {0, 900};
    runtime.Step();
    EXPECT_FLOAT_EQ(drawer.GetComponent<RectTransform>()->anchoredPosition.y, 400.0f);
}

TEST_F(ScreenWidgets, ThePickerEditsTheSwatch) {
    GameObject& swatch = Ui("Swatch", &canvas->transform);
    auto hex = Ui("Hex", &swatch.transform).AddComponent<Text>();
    auto colorSquare = swatch.AddComponent<UIColorSquare>();
    GameObject& screen = Ui("ColorPicker", &canvas->transform);
    GameObject& panel = Ui("Panel", &screen.transform);
    GameObject& control = Ui("ColorPicker", &panel.transform);
    auto picker = control.AddComponent<ColorPicker>();
    auto red = Ui("R", &control.transform).AddComponent<Slider>();
    auto menu = screen.AddComponent<UIColorPicker>();
    runtime.Step();
    // The target is set before the show message, so the picker opens on the blue given here.
    menu->SetTarget(&swatch, Color(0, 0, 1, 1));
    screen.SendMessage("OnShowMenuColorPicker");
    EXPECT_EQ(picker->CurrentColor(), Color(0, 0, 1, 1));
    // Red joins the blue already in the picker, giving (1, 0, 1), which is FF00FF once saved to
    // the swatch.
    red->SetValue(1.0f);  // the player moves the red slider
    EXPECT_EQ(picker->CurrentColor(), Color(1, 0, 1, 1));
    menu->SaveColorSquare();
    EXPECT_EQ(colorSquare->color, Color(1, 0, 1, 1));
    EXPECT_EQ(hex->text, "#FF00FF");
    EXPECT_FALSE(menu->colorSquare) << "the swatch is let go";
}

}  // namespace

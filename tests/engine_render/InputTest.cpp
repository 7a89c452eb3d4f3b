/*
 * Feeds queued events through the frame loop and checks what the input system reports and what the
 * interface receives. Events take effect at the next Step, so each check follows one. The first
 * test covers keys; the second sends pointer, wheel and touch events to a canvas with one button.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input/InputSystem.h"
#include "engine/UI/UI.h"

using namespace Engine;

namespace {

struct Clicks : Component, IPointerClickHandler {
    TAVRIN_COMPONENT(Clicks, Component)
public:
    int count = 0;
    void OnPointerClick(PointerEventData&) override { ++count; }
};
TAVRIN_REGISTER_COMPONENT(Clicks);

TEST(Input, KeysHaveEdgesForOneFrame) {
    Runtime runtime;
    InputSystem& input = runtime.Input();
    input.Queue({.kind = InputEvent::Kind::KeyDown, .key = KeyCode::H});
    input.Queue({.kind = InputEvent::Kind::KeyDown, .key = KeyCode::M});
    runtime.Step();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::H));
    EXPECT_TRUE(input.GetKey(KeyCode::M));
    EXPECT_EQ(input.FirstKeyDown(), KeyCode::H);
    // No event arrives in this frame: the edge is gone, but the key counts as held until its
    // KeyUp.
    runtime.Step();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::H));
    EXPECT_TRUE(input.GetKey(KeyCode::H));
    input.Queue({.kind = InputEvent::Kind::KeyUp, .key = KeyCode::H});
    runtime.Step();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::H));
    EXPECT_FALSE(input.GetKey(KeyCode::H));
    input.Queue({.kind = InputEvent::Kind::KeyDown, .key = static_cast<KeyCode>(9999)});
    runtime.Step();
    EXPECT_EQ(input.FirstKeyDown(), KeyCode::None) << "an unknown key is ignored";
}

TEST(Input, PointerEventsReachTheInterface) {
    Runtime runtime;
    EventSystem::Ensure(runtime);
    auto canvasObject = runtime.CreateObject("Canvas");
    RectTransform::Ensure(*canvasObject);
    canvasObject->AddComponent<Canvas>();
    auto button = runtime.CreateObject("Button", &canvasObject->transform);
    RectTransform::Ensure(*button).sizeDelta = {200, 100};
    button->AddComponent<Image>();
    auto clicks = button->AddComponent<Clicks>();
    // A frame passes before the first event, so the canvas and button are already in place.
    runtime.Step();
    InputSystem& input = runtime.Input();
    const Vector2 centre{960, 540};
    input.Queue({.kind = InputEvent::Kind::PointerDown, .position = centre});
    // Press and release share a frame, so the handler must get its click and both button edges
    // must read true after the same Step.
    input.Queue({.kind = InputEvent::Kind::PointerUp, .position = centre});
    input.Queue({.kind = InputEvent::Kind::Wheel, .wheel = {0, 2}});
    runtime.Step();
    EXPECT_EQ(clicks->count, 1);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.MouseScrollDelta().y, 2.0f);
    input.Queue({.kind = InputEvent::Kind::PointerDown, .position = {10, 10}});
    input.Queue({.kind = InputEvent::Kind::PointerUp, .position = {10, 10}});
    runtime.Step();
    EXPECT_EQ(clicks->count, 1) << "a click outside the button";

    // The pointerId makes this a touch, which stays listed while it is down.
    input.Queue({.kind = InputEvent::Kind::PointerDown, .position = {5, 5}, .pointerId = 1});
    runtime.Step();
    ASSERT_EQ(input.Touches().size(), 1u);
    input.Queue({.kind = InputEvent::Kind::PointerMove, .position = {8, 9}, .pointerId = 1});
    runtime.Step();
    // The delta is measured from the previous position: (8, 9) less (5, 5) is (3, 4).
    EXPECT_EQ(input.Touches()[0].deltaPosition, Vector2(3, 4));
}

}  // namespace

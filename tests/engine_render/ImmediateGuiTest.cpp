/*
 * Runs an immediate-mode button through whole frames to check when it reports a click and how long
 * its control stays listed. Pointer events are queued on the runtime's input, Step plays one
 * frame, and a component's OnGUI asks for the button and counts the clicks. Each test or case
 * builds its own Runtime, so no press carries over. The button's rectangle is measured from the
 * top while pointer positions are measured from the bottom.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input/InputSystem.h"
#include "engine/UI/ImmediateGui.h"

using namespace Engine;

namespace {

// Asks for one button every frame and counts the frames it reported a click.
struct ButtonUser : Component {
    TAVRIN_COMPONENT(ButtonUser, Component)
public:
    int clicks = 0;
    void OnGUI() override {
        if (Runtime::Current().Gui().Button({10, 10, 150, 40}, "Go"))
            ++clicks;
    }
};
TAVRIN_REGISTER_COMPONENT(ButtonUser);

// Top-left GUI coordinates to the input's bottom-left screen pixels (1080 high).
Vector2 Screen(float x, float yFromTop) {
    // A point 20 below the top becomes y 1060, which falls in the button's band of 10 to 50 from
    // the top.
    return {x, 1080.0f - yFromTop};
}

InputEvent Pointer(InputEvent::Kind kind, Vector2 at) {
    return {.kind = kind, .position = at};
}

}  // namespace

TEST(ImmediateGui, AButtonClicksOnlyWhenPressedAndReleasedOverIt) {
    using K = InputEvent::Kind;
    const Vector2 inside = Screen(20, 20), outside = Screen(400, 20);
    // The rectangle is measured from the top: y 20 from the top is inside, y 20 from the
    // bottom is not.
    const Vector2 mirrored = {20.0f, 20.0f};
    struct Case {
        const char* what;
        std::vector<std::vector<InputEvent>> frames;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"press and release over it",
         {{Pointer(K::PointerDown, inside)}, {Pointer(K::PointerUp, inside)}},
         1},
        {"press and release in one frame",
         {{Pointer(K::PointerDown, inside), Pointer(K::PointerUp, inside)}},
         1},
        {"pressed outside, released over it",
         {{Pointer(K::PointerDown, outside)}, {Pointer(K::PointerUp, inside)}},
         0},
        {"pressed over it, released outside",
         {{Pointer(K::PointerDown, inside)}, {Pointer(K::PointerUp, outside)}},
         0},
        {"held without release", {{Pointer(K::PointerDown, inside)}, {}, {}}, 0},
        {"the mirrored height is outside",
         {{Pointer(K::PointerDown, mirrored)}, {Pointer(K::PointerUp, mirrored)}},
         0},
    };
    for (const Case& c : cases) {
        Runtime runtime;
        auto object = runtime.CreateObject("Tester");
        ButtonUser& user = *object->AddComponent<ButtonUser>();
        // One frame without events, so the button has been asked for before the first press
        // arrives.
        runtime.Step();
        for (const auto& frame : c.frames) {
            // A frame's events are all queued before its Step, which lets a press and its release
            // share one frame.
            for (const InputEvent& event : frame)
                runtime.Input().Queue(event);
            runtime.Step();
        }
        // An idle frame at the end would expose a click that came late or was counted twice.
        runtime.Step();
        EXPECT_EQ(user.clicks, c.clicks) << c.what;
    }
}

TEST(ImmediateGui, AFrameKeepsItsControlsUntilTheNextBegins) {
    Runtime runtime;
    auto object = runtime.CreateObject("Tester");
    object->AddComponent<ButtonUser>();
    runtime.Step();
    ASSERT_EQ(runtime.Gui().Controls().size(), 1u);
    EXPECT_EQ(runtime.Gui().Controls()[0].label, "Go");
    EXPECT_EQ(runtime.Gui().Controls()[0].rect, Rect(10, 10, 150, 40));
    runtime.Destroy(*object);
    // With its one user destroyed, nobody asks for the button again, so a newly begun frame must
    // leave the list empty.
    runtime.RunFrames(2);
    EXPECT_TRUE(runtime.Gui().Controls().empty());
}

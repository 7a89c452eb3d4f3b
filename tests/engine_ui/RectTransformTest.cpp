/*
 * Checks how a rectangle follows from anchors, pivot, position and size, and how scales, plain
 * objects and canvases above carry it into canvas space. The tests set fields and read the results
 * straight back, with no frame in between except where something is destroyed, so an answer has to
 * be right at the moment it is asked for. Canvas space starts at the lower-left corner, and the
 * fixture's root canvas is 800 x 600 there. The last test changes the tree above rectangles that
 * were already read, where a kept parent or canvas could be out of date.
 */
#include <functional>
#include <vector>

#include "UIFixture.h"

using namespace Engine;

namespace {

// One set of fields and the rectangle it must give. A size is the anchors' span of the parent plus
// sizeDelta; the pivot lies at its own fraction between the anchors, moved by anchoredPosition,
// and the rectangle is laid around it. In "left half, pivot right" the width is 0.5 * 400 + 0 =
// 200, the pivot is at x = 0 - 10 = -10, and the left edge is a full width further left, at -210.
struct RectCase {
    const char* label;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedInParent;  // parent is 400 x 200 with its pivot at its centre
};

struct RectTransforms : UIFixture {};

TEST_F(RectTransforms, RectInParentFollowsAnchorsPivotAndOffsets) {
    const RectCase cases[] = {
        {"centred point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {-50, -25, 100, 50}},
        {"centred, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -20},
         {100, 50},
         {-40, -45, 100, 50}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {5, -5},
         {60, 30},
         {-195, 65, 60, 30}},
        {"bottom-right corner, pivot centre",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {0, 0},
         {20, 20},
         {190, -110, 20, 20}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}},
        {"stretch with 10 inset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {-190, -90, 380, 180}},
        {"horizontal stretch, top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 40},
         {-200, 60, 400, 40}},
        {"left half, pivot right",
         {0, 0},
         {0.5f, 1},
         {1, 0.5f},
         {-10, 0},
         {0, 0},
         {-210, -100, 200, 200}},
    };
    GameObject& parent = Make("Parent", nullptr, {400, 200});
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject& child = Make(c.label, &parent);
        RectTransform& r = RectOf(child);
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.anchoredPosition;
        r.sizeDelta = c.sizeDelta;
        const Rect& e = c.expectedInParent;
        ExpectRect(r.RectInParent(), e.x, e.y, e.width, e.height);
        // The parent sits in the middle of the 800 x 600 canvas.
        ExpectRect(r.CanvasRect(), e.x + 400, e.y + 300, e.width, e.height);
        // Local space has its origin at the pivot: with pivot 1 and width 200, the left edge is at
        // -200.
        EXPECT_NEAR(r.LocalRect().x, -c.pivot.x * e.width, 1e-3f);
    }
}

TEST_F(RectTransforms, RootCanvasCoversTheScreenInCanvasUnits) {
    ExpectRect(RectOf(*canvasObject).CanvasRect(), 0, 0, 800, 600);
    // Canvas units are pixels divided by the scale: 800 / 2 = 400 and 600 / 2 = 300.
    canvas->scaleFactor = 2.0f;
    ExpectRect(RectOf(*canvasObject).CanvasRect(), 0, 0, 400, 300);
    // Fitting a 1600 x 1200 reference to an 800 x 600 screen halves everything.
    canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1600, 1200};
    // Width and height both give a half, so the balance between them does not matter here. The
    // fixed factor of 2 set above no longer counts in this mode.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    ExpectRect(RectOf(*canvasObject).CanvasRect(), 0, 0, 1600, 1200);
    // Matching the height of a reference of another aspect.
    canvas->referenceResolution = {1000, 300};
    // At 1 the height alone decides: 600 / 300 = 2, where the width would give 800 / 1000 = 0.8.
    canvas->matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
}

TEST_F(RectTransforms, StretchedChildFollowsItsParentsSize) {
    GameObject& parent = Make("Parent", nullptr, {400, 200});
    GameObject& child = Make("Child", &parent);
    RectOf(child).StretchToParent();
    // The offsets lead from the parent's lower-left and upper-right corners to the child's: the
    // left edge is -200 + 10 = -190, the width 400 - 10 - 30 = 360 and the height 200 - 20 - 40 =
    // 140.
    RectOf(child).SetOffsetMin({10, 20});
    RectOf(child).SetOffsetMax({-30, -40});
    ExpectRect(RectOf(child).RectInParent(), -190, -80, 360, 140);
    RectOf(parent).sizeDelta = {600, 300};
    ExpectRect(RectOf(child).RectInParent(), -290, -130, 560, 240);
    EXPECT_EQ(RectOf(child).OffsetMin(), Vector2(10, 20));
    EXPECT_EQ(RectOf(child).OffsetMax(), Vector2(-30, -40));
}

TEST_F(RectTransforms, SetSizeWithCurrentAnchorsKeepsTheAnchors) {
    GameObject& parent = Make("Parent", nullptr, {400, 200});
    GameObject& child = Make("Child", &parent);
    RectTransform& r = RectOf(child);
    r.anchorMin = {0.25f, 0};
    r.anchorMax = {0.75f, 1};
    r.sizeDelta = {0, 0};
    // The anchors already span 200 in both directions, half the parent's width and all its height,
    // so sizeDelta makes up the difference: 300 - 200 = 100 and 50 - 200 = -150.
    r.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    r.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_FLOAT_EQ(r.Width(), 300);
    EXPECT_FLOAT_EQ(r.Height(), 50);
    EXPECT_EQ(r.sizeDelta, Vector2(100, -150));
    EXPECT_EQ(r.anchorMin, Vector2(0.25f, 0));
}

TEST_F(RectTransforms, InsetFromParentEdgesPlacesAtTheEdge) {
    GameObject& parent = Make("Parent", nullptr, {400, 200});
    RectTransform& r = RectOf(Make("Child", &parent));
    // Each call settles one axis and must leave the other as it is. The top is at 100 - 10 = 90,
    // so y is 60; the right edge is at 200 - 20 = 180, so x is 130.
    r.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
    r.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 20, 50);
    ExpectRect(r.RectInParent(), 130, 60, 50, 30);
}

TEST_F(RectTransforms, LocalScaleAndPassThroughObjectsApply) {
    GameObject& parent = Make("Parent", nullptr, {400, 200});
    // The scale works about the pivot at (400, 300) on the canvas and turns 400 x 200 into 800 x
    // 100.
    parent.transform.SetLocalScale({2, 0.5f, 1});
    // An object without a RectTransform passes its parent's rectangle through.
    Handle<GameObject> plain = runtime.CreateObject("Plain", &parent.transform);
    GameObject& child = Make("Child", plain.Get(), {100, 100}, {50, 0});
    ExpectRect(RectOf(parent).CanvasRect(), 0, 250, 800, 100);
    // The parent's scale reaches the child's position as well as its size: its centre is at 400 +
    // 50 * 2 = 500, and it is 200 x 50.
    ExpectRect(RectOf(child).CanvasRect(), 400, 275, 200, 50);
    ExpectRect(RectTransform::CanvasRectOf(*plain), 0, 250, 800, 100);
    Vector2 local = RectOf(child).CanvasToLocal({500, 300});
    EXPECT_NEAR(local.x, 0, 1e-4f);
    EXPECT_NEAR(local.y, 0, 1e-4f);
    // The child reaches up to (600, 325): the first point is just inside that corner, the second
    // just past the right edge.
    EXPECT_TRUE(RectOf(child).ContainsCanvasPoint({599, 324}));
    EXPECT_FALSE(RectOf(child).ContainsCanvasPoint({601, 300}));
}

// A rectangle keeps its parent rectangle and root canvas from one question to the next: every
// change of the tree above it must reach the next answer. Each case reads every value first,
// then changes the tree and reads again.
TEST_F(RectTransforms, KeptParentAndCanvasFollowEveryChangeAbove) {
    // A root canvas of 800 x 600 holding a stretched panel, an object without a rectangle and
    // a stretched leaf.
    struct Tree {
        GameObject *root, *panel, *middle, *leaf;
    };
    // Made without a parent, so its canvas is a root canvas and pixelSize gives its rectangle.
    auto screen = [&](const char* name, Vector2 pixels) -> GameObject& {
        GameObject& made = *runtime.CreateObject(name);
        made.AddComponent<RectTransform>();
        made.AddComponent<Canvas>()->pixelSize = pixels;
        return made;
    };
    // Pivot and position stay centred, so a negative inset is split evenly: -20 takes 10 off
    // either side.
    auto stretch = [](RectTransform& r, Vector2 inset) {
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = inset;
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        Rect panel, leaf;  // in canvas space after the change
    };
    const std::vector<Case> cases = {
        {"the panel moves under another root canvas",
         [&](Tree& t) {
             t.panel->transform.SetParent(&screen("Other", {400, 300}).transform, false);
         },
         {10, 5, 380, 290},
         {20, 15, 360, 270}},
        {"the root canvas goes: its own rectangle counts",
         [&](Tree& t) {
             runtime.Destroy(*t.root->GetComponent<Canvas>());
             // The step carries out the destruction before the rectangles are read. The root then
             // counts with its own 100 x 100 around the origin, which leaves the panel 80 x 90.
             runtime.Step();
         },
         {-40, -45, 80, 90},
         {-30, -35, 60, 70}},
        {"a root canvas above the old one, which is nested now",
         [&](Tree& t) {
             // The old root becomes an ordinary 100 x 100 rectangle in the middle of 400 x 300,
             // starting at (150, 100), and the panel starts 10 and 5 further in.
             t.root->transform.SetParent(&screen("Screen", {400, 300}).transform, false);
         },
         {160, 105, 80, 90},
         {170, 115, 60, 70}},
        {"the object in between gets a rectangle of its own",
         [&](Tree& t) {
             // The left half of the panel is 390 wide, and the leaf's inset of 20 leaves 370.
             RectTransform& middle = *t.middle->AddComponent<RectTransform>();
             middle.anchorMin = {0, 0};
             middle.anchorMax = {0.5f, 1};
             middle.sizeDelta = {0, 0};
         },
         {10, 5, 780, 590},
         {20, 15, 370, 570}},
        {"the panel becomes a root canvas of its own",
         [&](Tree& t) {
             t.panel->transform.SetParent(nullptr, false);
             // As a root canvas the panel covers its own 300 x 200 pixels, and its anchors and
             // inset stop counting.
             t.panel->AddComponent<Canvas>()->pixelSize = {300, 200};
         },
         {0, 0, 300, 200},
         {10, 10, 280, 180}},
        {"a nested canvas on the panel changes no rectangle",
         [&](Tree& t) { t.panel->AddComponent<Canvas>(); },
         {10, 5, 780, 590},
         {20, 15, 760, 570}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.root = &screen("Root", {800, 600});
        // Without effect while the canvas is a root, as the first reads show; it counts in the
        // cases where the root loses that place.
        RectOf(*t.root).sizeDelta = {100, 100};
        t.panel = &Make("Panel", t.root);
        stretch(RectOf(*t.panel), {-20, -10});
        t.middle = runtime.CreateObject("Middle", &t.panel->transform).Get();
        t.leaf = &Make("Leaf", t.middle);
        stretch(RectOf(*t.leaf), {-20, -20});
        RectTransform& leaf = RectOf(*t.leaf);
        // These reads give the rectangles something to keep. Without them the reads after the
        // change would start afresh and prove nothing.
        ExpectRect(RectOf(*t.panel).CanvasRect(), 10, 5, 780, 590);
        ExpectRect(leaf.CanvasRect(), 20, 15, 760, 570);
        EXPECT_EQ(leaf.Size(), Vector2(760, 570));
        EXPECT_EQ(leaf.LocalToCanvas({0, 0}), Vector2(400, 300));
        c.change(t);
        ExpectRect(RectOf(*t.panel).CanvasRect(), c.panel.x, c.panel.y, c.panel.width,
                   c.panel.height);
        ExpectRect(leaf.CanvasRect(), c.leaf.x, c.leaf.y, c.leaf.width, c.leaf.height);
        EXPECT_EQ(leaf.Size(), c.leaf.size());
        const Vector2 back = leaf.CanvasToLocal(leaf.LocalToCanvas({3, 4}));
        EXPECT_NEAR(back.x, 3, 1e-3f);
        EXPECT_NEAR(back.y, 4, 1e-3f);
        // The panel and the old root may be in separate trees by now, so the topmost object of
        // each goes. Where they are still together, both lines name the same object, and the
        // second reaches it through t.root: it has to stay alive until the step.
        runtime.Destroy(*t.panel->transform.Root().gameObject);
        runtime.Destroy(*t.root->transform.Root().gameObject);
        runtime.Step();
    }
}

}  // namespace

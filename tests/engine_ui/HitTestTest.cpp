/*
 * Asks which object lies on top at a screen point while siblings, canvases, groups, masks and
 * scale change around it. Panels are images of a known size on an 800 x 600 canvas, so each point
 * can be worked out by hand, and the answer is compared as a path in the hierarchy. Most tests
 * overlap things at the centre and then change one setting to see the hit move to what lies
 * behind.
 */
#include "UIFixture.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

struct HitTesting : UIFixture {
    UITestHarness ui{runtime};

    GameObject& Panel(const std::string& name, GameObject* parent = nullptr,
                      Vector2 size = {200, 200}, Vector2 position = {0, 0}) {
        GameObject& made = Make(name, parent, size, position);
        made.AddComponent<Image>();
        return made;
    }
    std::string TopAt(Vector2 screen) {
        GameObject* top = ui.TopmostAt(screen);
        // A miss gets a text of its own, so that it can be compared like a path.
        return top != nullptr ? top->transform.Path() : "(nothing)";
    }
};

TEST_F(HitTesting, LaterSiblingsAndChildrenAreOnTop) {
    GameObject& back = Panel("Back");
    GameObject& child = Panel("Child", &back, {50, 50});
    Panel("Front", nullptr, {100, 100}, {100, 0});
    // (400, 300) is the canvas centre: Back and its Child, not Front (which starts at x 450).
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Back/Child");
    // Child covers x 375..425 and Back 300..500, so 360 is over Back alone.
    EXPECT_EQ(TopAt({360, 300}), "Canvas/Back");
    EXPECT_EQ(TopAt({470, 300}), "Canvas/Front");
    EXPECT_EQ(TopAt({10, 10}), "(nothing)");
    // Without a parent, Child is no longer under a canvas and cannot be hit.
    child.transform.SetParent(nullptr);
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Back");
    std::vector<RaycastResult> all = ui.Events().RaycastAll({470, 300});
    // At x 470 Front and Back overlap. The list runs from the top down, so Back comes second.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].gameObject->name, "Back");
}

TEST_F(HitTesting, CanvasesStackBySortingOrder) {
    Panel("Low");
    Handle<GameObject> overlay = runtime.CreateObject("Overlay");
    overlay->AddComponent<RectTransform>();
    Handle<Canvas> second = overlay->AddComponent<Canvas>();
    second->pixelSize = {800, 600};
    GameObject& high = Panel("High", overlay.Get());
    // Equal orders: the later canvas is on top.
    EXPECT_EQ(TopAt({400, 300}), "Overlay/High");
    // 5 beats the other canvas's default order, whatever order the two were created in.
    canvas->sortingOrder = 5;
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Low");
    // A nested canvas that overrides sorting stacks on its own.
    Handle<Canvas> nested = high.AddComponent<Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = 10;
    EXPECT_EQ(TopAt({400, 300}), "Overlay/High");
    nested->SetEnabled(false);
    // With the nested canvas disabled, High falls back to the order of Overlay, which is below 5.
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Low");
}

TEST_F(HitTesting, GroupsThatDoNotBlockLetThePointerThrough) {
    Panel("Below");
    GameObject& dialog = Panel("Dialog");
    Handle<CanvasGroup> group = dialog.AddComponent<CanvasGroup>();
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Dialog");
    // Invisible yet blocking still stops the pointer (a hidden menu must not block: it turns
    // blocksRaycasts off).
    group->alpha = 0.0f;
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Dialog");
    // Being not interactable does not open the way either; of the three settings only
    // blocksRaycasts does.
    group->interactable = false;
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Dialog");
    group->blocksRaycasts = false;
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Below");
}

TEST_F(HitTesting, RaycastTargetInactiveDisabledAndMaskedGraphicsAreNotHit) {
    Panel("Below");
    GameObject& top = Panel("Top");
    // The object is active and its image enabled; this flag alone makes the hit pass to Below.
    top.GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Below");
    top.GetComponent<Image>()->raycastTarget = true;
    top.GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Below");
    top.GetComponent<Image>()->SetEnabled(true);
    top.SetActive(false);
    EXPECT_EQ(TopAt({400, 300}), "Canvas/Below");
    top.SetActive(true);

    // A mask clips what lies outside it.
    GameObject& viewport = Make("Viewport", nullptr, {100, 100});
    viewport.AddComponent<RectMask2D>();
    // Row is centred at y 300 - 80 = 220 and covers 170..270, while the viewport covers 250..350.
    // At 260 both hold; at 230 Row is clipped away and Top behind it is hit.
    Panel("Row", &viewport, {100, 100}, {0, -80});
    EXPECT_EQ(TopAt({400, 260}), "Canvas/Viewport/Row");
    EXPECT_EQ(TopAt({400, 230}), "Canvas/Top");
}

TEST_F(HitTesting, ScaledCanvasMapsScreenPixelsToCanvasUnits) {
    canvas->scaleFactor = 2.0f;  // the canvas is 400 x 300 units
    Panel("Corner", nullptr, {50, 50});
    // Moves both anchors to the lower left corner, so the panel's centre lies at pixel (0, 0) and
    // only a quarter of it is on the screen.
    RectOf(*canvasObject->transform.Find("Corner")->gameObject).anchorMin = {0, 0};
    RectOf(*canvasObject->transform.Find("Corner")->gameObject).anchorMax = {0, 0};
    // Units 0..50 (pivot centred at the corner: -25..25) are pixels 0..50.
    EXPECT_EQ(TopAt({40, 40}), "Canvas/Corner");
    // 25 units at scale 2 reach pixel 50, so 40 is inside and 60 is outside.
    EXPECT_EQ(TopAt({60, 60}), "(nothing)");
    EXPECT_EQ(ui.ScreenCentreOf("Canvas/Corner"), Vector2(0, 0));
}

}  // namespace

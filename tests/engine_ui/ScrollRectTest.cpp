/*
 * Checks scrolling by code, drag and wheel through the content's anchoredPosition.y. A view 200
 * high over content 1000 high leaves 800 to travel: y is 0 at the top, where the normalized
 * position is 1, and 800 at the bottom, where it is 0. Tests call the ScrollRect directly or send
 * input through the harness, which also advances the frames that inertia and springing back need.
 * A listener set up by the fixture gathers the reported positions.
 */
#include "UIFixture.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

// A 200 x 200 vertical list whose content is 1000 high, anchored to the top.
struct ScrollViews : UIFixture {
    UITestHarness ui{runtime};
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Vector2> changes;

    void SetUp() override {
        GameObject& view = Make("List", nullptr, {200, 200});
        view.AddComponent<Image>();
        view.AddComponent<RectMask2D>();
        scroll = view.AddComponent<ScrollRect>().Get();
        GameObject& c = Make("Content", &view);
        content = &RectOf(c);
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        // With anchors and pivot on the top edge, y = 0 lines the two tops up, and a growing y
        // moves the content upwards.
        content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 1000};
        scroll->content = content->SelfAs<RectTransform>();
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->onValueChanged.AddListener([this](Vector2 v) { changes.push_back(v); });
    }
};

TEST_F(ScrollViews, NormalizedPositionMapsTopToOneAndBottomToZero) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 800.0f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
    // A quarter above the bottom is (1 - 0.25) * 800 = 600 from the top.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600.0f);
    EXPECT_NEAR(scroll->NormalizedPosition().y, 0.25f, 1e-5f);
    // One report for each of the two calls so far; reading the position adds none.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes.back().y, 0.25f, 1e-5f);
    // Horizontal scrolling is off: the x position never moves.
    scroll->SetNormalizedPosition({1.0f, 1.0f});
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
}

// The bar covers the part of the view's height that is in view, at its place; it hides while
// the whole content fits.
TEST_F(ScrollViews, TheScrollBarShowsThePartInViewAndHidesWhenAllFits) {
    GameObject& barObject = Make("Bar", scroll->gameObject, {10, 0});
    RectTransform& bar = RectOf(barObject);
    bar.anchorMin = {1, 0};
    bar.anchorMax = {1, 1};
    Image& barImage = *barObject.AddComponent<Image>();
    scroll->verticalBar = bar.SelfAs<RectTransform>();
    struct Case {
        float contentHeight, position, barBottom, barTop;
        bool shown;
    };
    // The bar's share is 200 / contentHeight, and its bottom is the position times the rest: for
    // 1000 at 0.5, the share is 0.2 and the bottom 0.5 * 0.8 = 0.4.
    const Case cases[] = {
        {1000, 1.0f, 0.8f, 1.0f, true},  // a fifth in view, at the top
        {1000, 0.0f, 0.0f, 0.2f, true},  // at the bottom
        {1000, 0.5f, 0.4f, 0.6f, true},  // half way
        {400, 1.0f, 0.5f, 1.0f, true},   // half in view
        {150, 1.0f, 0.0f, 1.0f, false},  // all fits: no bar
    };
    for (const Case& c : cases) {
        // The size comes first, because the position is turned into an offset using the content's
        // height.
        content->sizeDelta = {0, c.contentHeight};
        scroll->SetVerticalNormalizedPosition(c.position);
        ui.Advance();
        SCOPED_TRACE(c.contentHeight);
        EXPECT_EQ(barImage.Enabled(), c.shown);
        if (!c.shown)
            continue;
        EXPECT_NEAR(bar.anchorMin.y, c.barBottom, 1e-4f);
        EXPECT_NEAR(bar.anchorMax.y, c.barTop, 1e-4f);
    }
}

TEST_F(ScrollViews, ContentShorterThanTheViewCountsAsViewSized) {
    content->sizeDelta = {0, 50};
    // Counted as 200 high, the content has nothing to travel: the position reads 0 even with the
    // tops lined up, and setting it moves nothing.
    EXPECT_FLOAT_EQ(scroll->ContentBounds().height, 200.0f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
}

TEST_F(ScrollViews, DragMovesTheContentAndInertiaCarriesOnUntilStopped) {
    int begins = 0, drags = 0, ends = 0;
    scroll->onBeginDrag.AddListener([&](const PointerEventData&) { ++begins; });
    scroll->onDrag.AddListener([&](const PointerEventData&) { ++drags; });
    scroll->onEndDrag.AddListener([&](const PointerEventData&) { ++ends; });
    ui.DragScroll("Canvas/List", {0, 100}, 5);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(drags, 5);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100.0f);
    EXPECT_GT(scroll->velocity.y, 0.0f);
    ui.Advance(3);
    float carried = content->anchoredPosition.y;
    EXPECT_GT(carried, 100.0f);
    // An offset of 100 alone would read 1 - 100 / 800 = 0.875; a lower value shows how far inertia
    // went on.
    EXPECT_LT(scroll->VerticalNormalizedPosition(), 1.0f - 100.0f / 800.0f);
    scroll->StopMovement();
    EXPECT_EQ(scroll->velocity, Vector2::zero);
    ui.Advance(3);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, carried);
    EXPECT_FALSE(changes.empty());
}

TEST_F(ScrollViews, InertiaSlowsDownAndStops) {
    scroll->velocity = {0, 500};
    ui.Advance(1);
    float first = content->anchoredPosition.y;
    // The velocity decays before it moves the content: 500 falls to about 483.6, and a sixtieth of
    // that is about 8.06.
    EXPECT_NEAR(first, 500.0f * std::pow(0.135f, 1.0f / 60.0f) / 60.0f, 1e-3f);
    // At this decay the content travels about 245 of its 800, so it does not stop because of the
    // edge. Decay alone would still leave a tiny speed, so the exact zero shows that small speeds
    // are cut off.
    ui.AdvanceSeconds(10);
    EXPECT_EQ(scroll->velocity, Vector2::zero);
    scroll->inertia = false;
    scroll->velocity = {0, 500};
    float before = content->anchoredPosition.y;
    ui.Advance(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, before);
}

TEST_F(ScrollViews, ClampedStopsAtTheEdgeAndElasticSpringsBack) {
    ui.DragScroll("Canvas/List", {0, -80}, 4);  // pulling down at the top
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);

    scroll->movementType = ScrollRect::MovementType::Elastic;
    // Single events keep the pointer down while the stretch is read; DragScroll would also end the
    // drag.
    EventSystem& events = ui.Events();
    Vector2 centre = ui.ScreenCentreOf("Canvas/List");
    events.PointerDown(centre);
    events.PointerMove(centre + Vector2(0, -80));
    float stretched = content->anchoredPosition.y;
    EXPECT_LT(stretched, 0.0f);
    EXPECT_GT(stretched, -80.0f);  // pulled less far than the pointer moved
    events.PointerUp(centre + Vector2(0, -80));
    // The half unit of tolerance allows for a spring that has not quite come to rest.
    ui.AdvanceSeconds(2);
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 0.5f);
}

TEST_F(ScrollViews, WheelScrollsBySensitivity) {
    scroll->scrollSensitivity = 30;
    ui.ScrollWheel("Canvas/List", {0, -1});  // wheel down shows what is below
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 30.0f);
    // Five notches are worth 5 * 30 = 150, which from 30 would overshoot the top by 120.
    ui.ScrollWheel("Canvas/List", {0, 5});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);  // clamped at the top
    EXPECT_THROW(ui.ScrollWheel("Canvas/List/Content", {0, 1}), UITestError);
}

}  // namespace

/*
 * Builds lists of rows from a template and checks where the rows land, how high the content
 * becomes, which callbacks run and where the view scrolls. The fixture lays out a canvas, a
 * scrolling list and a template, and its Build helper records decorated indices and clicked names
 * for the tests to compare. Row positions follow from a 50 high template and a gap of 20, so rows
 * start 70 apart. Scroll tests turn a row's offset into a normalized position, where 1 is the top
 * and 0 the bottom; some step the runtime because ScrollTo does its work during frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/UIList.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

using namespace Engine;

namespace {

struct Item {
    std::string name;
};
using ItemPtr = std::shared_ptr<Item>;

// Names count from 0, so a recorded click on "item1" points to the second row.
std::vector<ItemPtr> Items(int count) {
    std::vector<ItemPtr> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::make_shared<Item>(Item{"item" + std::to_string(i)}));
    return items;
}

// Calls ScrollTo from inside a frame's Update, once.
class ScrollRequester : public Component {
    TAVRIN_COMPONENT(ScrollRequester, Component)
public:
    Handle<UIList> list;
    Handle<GameObject> row;

protected:
    void Update() override {
        // An unset handle, or one whose row has been destroyed, gives null and requests nothing.
        // Clearing the handle after the call keeps later frames from starting the scroll again.
        if (GameObject* target = row.Get()) {
            list->ScrollTo(*target);
            row = {};
        }
    }
};

}  // namespace

// A list view 400 x 300 whose content is anchored to its top-left corner, 500 wide, and a
// row template 100 x 50 with a button, outside the list.
class UIListTest : public ::testing::Test {
protected:
    UIListTest() {
        auto canvasObject = runtime.CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>()->pixelSize = {800.0f, 600.0f};
        listObject = Make("List", *canvasObject, {400.0f, 300.0f});
        content = Make("Content", *listObject, {500.0f, 0.0f});
        TopLeft(*content);
        auto scroll = listObject->AddComponent<ScrollRect>();
        scroll->content = content->GetComponent<RectTransform>();
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        // The template hangs under the canvas and not under the content, so Rows never counts it
        // and a rebuild does not take it for an old row.
        rowTemplate = Make("Row", *canvasObject, {100.0f, 50.0f});
        TopLeft(*rowTemplate);
        rowTemplate->AddComponent<Image>();
        rowTemplate->AddComponent<Button>();
        list = listObject->AddComponent<UIList>();
        list->listItemTemplate = rowTemplate;
        list->container = content->GetComponent<RectTransform>();
        // One frame runs so that the new components have started before a test builds rows.
        runtime.Step();
    }

    Handle<GameObject> Make(const std::string& name, GameObject& parent, Vector2 size) {
        Handle<GameObject> made = runtime.CreateObject(name, &parent.transform);
        made->AddComponent<RectTransform>()->sizeDelta = size;
        return made;
    }
    // With anchors and pivot at the top-left, anchoredPosition runs from the parent's top-left
    // corner to the object's own, and y is negative going down: -80 is 80 below the top.
    static void TopLeft(GameObject& object) {
        RectTransform& rect = *object.GetComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 1.0f};
    }
    // The rows now under the content, in order.
    std::vector<RectTransform*> Rows() const {
        std::vector<RectTransform*> rows;
        for (Transform* child : content->transform.Children())
            rows.push_back(child->gameObject->GetComponent<RectTransform>().Get());
        return rows;
    }
    // Without a decorator the indices go to `decorated`; a test that passes its own leaves that
    // vector untouched. Clicks are recorded either way.
    void Build(const std::vector<ItemPtr>& items, UIList::Decorate<ItemPtr> decorate = {},
               UIList::LateDecorate<ItemPtr> late = {}) {
        if (!decorate)
            decorate = [this](const ItemPtr&, GameObject&, int index) {
                decorated.push_back(index);
            };
        list->Build<ItemPtr>(
            items, [this](const ItemPtr& item) { clicked.push_back(item->name); }, decorate, late);
    }
    // The content's anchors coincide, so sizeDelta is its real size and not a difference from the
    // parent's.
    float ContentHeight() const { return content->GetComponent<RectTransform>()->sizeDelta.y; }
    float Position() const {
        return listObject->GetComponent<ScrollRect>()->VerticalNormalizedPosition();
    }

    // Declared before the handles so that it is destroyed after them.
    Runtime runtime;
    Handle<GameObject> listObject, content, rowTemplate;
    Handle<UIList> list;
    std::vector<int> decorated;
    std::vector<std::string> clicked;
};

TEST_F(UIListTest, RowsStackTopToBottomAndSizeTheContent) {
    list->offsetTop = 10.0f;
    list->offsetBottom = 5.0f;
    Build(Items(3));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The top offset of 10 moves the first row down, then each row adds its height of 50 and the
    // gap of 20.
    const float expectedY[] = {-10.0f, -80.0f, -150.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(rows[i]->anchoredPosition.x, 0.0f);
        EXPECT_FLOAT_EQ(rows[i]->anchoredPosition.y, expectedY[i]);
    }
    // The last row's top at 150, its height and the bottom offset; no gap follows the last row.
    EXPECT_FLOAT_EQ(ContentHeight(), 150.0f + 50.0f + 5.0f);
    EXPECT_EQ(decorated, (std::vector<int>{0, 1, 2}));
}

TEST_F(UIListTest, RowsOfAHiddenTemplateAreShown) {
    rowTemplate->SetActive(false);
    Build(Items(2));
    for (RectTransform* row : Rows())
        EXPECT_TRUE(row->gameObject->ActiveInHierarchy());
    // Showing the copies must leave the template itself as it was.
    EXPECT_FALSE(rowTemplate->ActiveSelf());
}

TEST_F(UIListTest, AbsentItemsGetNoRowButKeepTheirIndex) {
    Build({Items(1)[0], nullptr, std::make_shared<Item>(Item{"third"})});
    EXPECT_EQ(Rows().size(), 2u);
    // The index is the place in the item list, not the row number: the second row reports 2.
    EXPECT_EQ(decorated, (std::vector<int>{0, 2}));
    decorated.clear();
    Build({nullptr, nullptr});
    runtime.Step();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(decorated.empty());
    // Optionals count as absent when empty.
    std::vector<std::optional<int>> numbers = {1, std::nullopt, 3};
    std::vector<int> seen;
    // The decorator dereferences its argument unchecked, which works only because empty optionals
    // never reach it.
    list->Build<std::optional<int>>(
        numbers, [](const std::optional<int>&) {},
        [&](const std::optional<int>& n, GameObject&, int) { seen.push_back(*n); });
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST_F(UIListTest, HorizontalRowsWrapWhenTheNextWouldNotFit) {
    list->buildHorizontal = true;
    list->offsetLeft = 10.0f;
    Build(Items(5));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    // Columns are 120 apart, the width of 100 and the gap of 20. The fourth row ends at 470,
    // within the content's 500 though past the view's 400; a fifth at 490 would end at 590, so it
    // returns to the left offset, 70 lower.
    const Vector2 expected[] = {{10, 0}, {130, 0}, {250, 0}, {370, 0}, {10, -70}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(rows[i]->anchoredPosition.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(rows[i]->anchoredPosition.y, expected[i].y) << i;
    }
    EXPECT_FLOAT_EQ(ContentHeight(), 120.0f);
}

TEST_F(UIListTest, ADecoratorThatGrowsItsRowPushesTheNextOnesDown) {
    // The row's height has to be read after its decorator runs: 120 and the gap of 20 put the next
    // row at -140, the third at -210, and the content ends at 260.
    Build(Items(3), [](const ItemPtr&, GameObject& row, int index) {
        if (index == 0)
            row.GetComponent<RectTransform>()->sizeDelta.y = 120.0f;
    });
    const auto rows = Rows();
    EXPECT_FLOAT_EQ(rows[1]->anchoredPosition.y, -140.0f);
    EXPECT_FLOAT_EQ(rows[2]->anchoredPosition.y, -210.0f);
    EXPECT_FLOAT_EQ(ContentHeight(), 260.0f);
}

TEST_F(UIListTest, LateDecorationsAddToTheHeightInBuildingOrder) {
    std::vector<int> order;
    // The returned value is extra height for the content. Three rows give 3 * 70 - 20 = 190, and
    // only the middle one adds 40.
    Build(Items(3), {}, [&](const ItemPtr&, GameObject&, int index) {
        order.push_back(index);
        return index == 1 ? 40.0f : 0.0f;
    });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FLOAT_EQ(ContentHeight(), 190.0f + 40.0f);
}

TEST_F(UIListTest, EveryBuildReplacesTheRowsButPersistentOnes) {
    Handle<GameObject> header = Make("Header", *content, {500.0f, 30.0f});
    header->tag = UIList::PersistTag;
    list->offsetBottom = 12.0f;
    Build(Items(4));
    // No frame runs between the two builds, so the four old rows must leave the content during the
    // build itself and not at the end of a frame.
    Build(Items(2));
    EXPECT_EQ(Rows().size(), 3u);  // the header and two rows, at once
    runtime.Step();
    Build({});
    runtime.Step();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(content->transform.GetChild(0)->gameObject, header.Get());
    // With no items only the bottom offset counts; the header's height of 30 is not included.
    EXPECT_FLOAT_EQ(ContentHeight(), 12.0f);
    EXPECT_EQ(content->GetComponent<RectTransform>()->anchoredPosition, Vector2(0.0f, 0.0f));
}

TEST_F(UIListTest, ARowClickCallsBackWithItsItemAndRowsWithoutButtonsStillBuild) {
    Build(Items(3));
    ASSERT_TRUE(Rows()[1]->gameObject->GetComponent<Button>()->Press());
    EXPECT_EQ(clicked, std::vector<std::string>{"item1"});
    // This template has no Button, and Build must accept that while still decorating each row.
    Handle<GameObject> plain =
        Make("Plain", *listObject->transform.Parent()->gameObject, {100, 50});
    list->listItemTemplate = plain;
    decorated.clear();
    Build(Items(2));
    EXPECT_EQ(decorated, (std::vector<int>{0, 1}));
}

TEST_F(UIListTest, ScrollingToARowBringsItsBottomToTheViewsBottom) {
    Build(Items(20));  // rows every 70, content 20 * 70 - 20 = 1380 high
    ASSERT_FLOAT_EQ(ContentHeight(), 1380.0f);
    list->DoScrollToUIItem(*Rows()[10]->gameObject);
    // d = 700 + 50 - 300 = 450; 1 - 450 / (1380 - 300)
    EXPECT_NEAR(Position(), 1.0f - 450.0f / 1080.0f, 1e-4f);
    // Its bottom is at 190, above the view's bottom at 300, so the offset would be negative and is
    // held at the top.
    list->DoScrollToUIItem(*Rows()[2]->gameObject);  // within the first screen
    EXPECT_FLOAT_EQ(Position(), 1.0f);
    // The last row's bottom is the content's end: 1380 - 300 = 1080 is the whole scroll range,
    // which gives 0.
    list->DoScrollToUIItem(*Rows()[19]->gameObject);
    EXPECT_NEAR(Position(), 0.0f, 1e-4f);
}

TEST_F(UIListTest, ScrollingInContentThatFitsTheViewShowsTheTop) {
    Build(Items(2));
    RectTransform& rect = *content->GetComponent<RectTransform>();
    // The range, content height less 300, is -180 and then 0, so dividing by it would give a
    // meaningless or non-finite position. The content is first moved by 40 so that a return to the
    // top can be seen.
    for (float height : {120.0f, 300.0f}) {  // shorter than the view, exactly the view
        rect.sizeDelta.y = height;
        rect.anchoredPosition = {0.0f, 40.0f};
        list->DoScrollToUIItem(*Rows()[1]->gameObject);
        EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 0.0f) << height;
        EXPECT_TRUE(std::isfinite(Position()));
    }
}

TEST_F(UIListTest, ScrollToAppliesInItsFrameAndOnceMoreAfterTheLayoutSettles) {
    Build(Items(20));
    auto requester = listObject->AddComponent<ScrollRequester>();
    requester->list = list;
    runtime.Step();  // the requester starts
    // Set only after the requester has started, so the request is made in the Update of the next
    // step and has to be applied later in that same frame.
    requester->row = Rows()[10]->gameObject->Self();
    runtime.Step();
    EXPECT_NEAR(Position(), 1.0f - 450.0f / 1080.0f, 1e-4f);
    EXPECT_FALSE(list->uiItemScrollTo);
    // The content grows before the second step (rows laid out later).
    content->GetComponent<RectTransform>()->sizeDelta.y = 1700.0f;
    runtime.Step();
    // The row's offset is still 450, but the range has grown to 1700 - 300 = 1400, so the
    // normalized position changes.
    EXPECT_NEAR(Position(), 1.0f - 450.0f / 1400.0f, 1e-4f);
    // The coroutine must end after its second pass, or it would go on overriding the user's own
    // scrolling.
    EXPECT_TRUE(list->autoScrollCr.IsDone());
    content->GetComponent<RectTransform>()->sizeDelta.y = 2000.0f;
    runtime.Step();                                           // nothing more
    EXPECT_NEAR(Position(), 1.0f - 450.0f / 1700.0f, 1e-3f);  // the same offset
}

TEST_F(UIListTest, ARowGoneBeforeTheSecondStepIsNotScrolledTo) {
    Build(Items(20));
    list->ScrollTo(*Rows()[10]->gameObject);
    runtime.Step();  // late update applies it
    const float applied = Position();
    list->ScrollTo(*Rows()[15]->gameObject);
    // The row is destroyed after the request but before a frame can apply it. Scrolling to it
    // would give 1 - 800 / 1080, about 0.26, instead of the 0.58 left by row 10.
    runtime.DestroyImmediate(*Rows()[15]->gameObject);
    runtime.Step();
    runtime.Step();
    EXPECT_FLOAT_EQ(Position(), applied);
}

TEST_F(UIListTest, StartEndAndRestoreStopAFlingFirst) {
    Build(Items(20));
    ScrollRect& scroll = *listObject->GetComponent<ScrollRect>();
    scroll.SetVerticalNormalizedPosition(0.3f);
    // Both builds have the same height, so the remembered 0.3 stands for the same place when it is
    // restored.
    Build(Items(20));  // remembers 0.3 and shows the top
    EXPECT_NEAR(list->lastNormalizedScroll, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(Position(), 1.0f);
    // Left in place, this velocity would carry the content away from the restored position in the
    // following frames; the same holds for the two jumps below.
    scroll.velocity = {0.0f, 800.0f};
    list->RestoreScrollPosition();
    EXPECT_EQ(scroll.velocity, Vector2::zero);
    EXPECT_NEAR(Position(), 0.3f, 1e-4f);
    scroll.velocity = {0.0f, 800.0f};
    list->ScrollToEnd();
    EXPECT_EQ(scroll.velocity, Vector2::zero);
    EXPECT_NEAR(Position(), 0.0f, 1e-4f);
    scroll.velocity = {0.0f, -800.0f};
    list->ScrollToStart();
    EXPECT_EQ(scroll.velocity, Vector2::zero);
    EXPECT_FLOAT_EQ(Position(), 1.0f);
    // Already at the top: the position does not move, the fling still stops.
    scroll.velocity = {300.0f, -800.0f};
    list->ScrollToStart();
    EXPECT_EQ(scroll.velocity, Vector2::zero);
}

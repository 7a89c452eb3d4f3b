/*
 * Builds small UI trees under the fixture's canvas, runs layout and compares the resulting
 * rectangles with numbers worked out by hand or measured from the font. Layout runs either at
 * once, through LayoutRebuilder::ForceRebuildLayoutImmediate, or in runtime.Step(), where the
 * canvas rebuilds at the end of the frame. The end-of-frame tests step once, change the tree or a
 * row and step again, so that whatever the canvas keeps between frames has to follow the change.
 * Rectangles are in the parent's space, with y upwards and the origin in the middle of these
 * centred parents.
 */
#include <functional>

#include "UIFixture.h"

using namespace Engine;

namespace {

struct Layouts : UIFixture {};

TEST_F(Layouts, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    GameObject& list = Make("List", nullptr, {300, 400});
    VerticalLayoutGroup& group = *list.AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom: the rows get 300 - 10 - 10 = 280 of width, and the first starts 20
    // below the top edge.
    group.padding = {10, 10, 20, 20};
    group.spacing = 5;
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    group.childForceExpandHeight = false;
    GameObject& a = Make("A", &list, {50, 50});
    GameObject& b = Make("B", &list, {50, 30});
    GameObject& hidden = Make("Hidden", &list, {50, 500});
    // Hidden and Ignored stand between B and C and are 500 high, so counting either would throw C
    // far below its place.
    hidden.SetActive(false);
    GameObject& ignored = Make("Ignored", &list, {50, 500});
    ignored.AddComponent<LayoutElement>()->ignoreLayout = true;
    GameObject& c = Make("C", &list, {50, 40});
    // Rebuilt by the canvas at the end of the frame.
    runtime.Step();
    // From the top edge at 200: A ends at 200 - 20 - 50 = 130, B at 130 - 5 - 30 = 95, C at 95 - 5
    // - 40 = 50.
    ExpectRect(RectOf(a).RectInParent(), -140, 130, 280, 50);
    ExpectRect(RectOf(b).RectInParent(), -140, 95, 280, 30);
    ExpectRect(RectOf(c).RectInParent(), -140, 50, 280, 40);
    // An ignored child stays centred where it was made, so half its height puts the bottom at
    // -250.
    ExpectRect(RectOf(ignored).RectInParent(), -25, -250, 50, 500);
    EXPECT_FLOAT_EQ(group.PreferredHeight(), 20 + 20 + 50 + 30 + 40 + 2 * 5);

    // A fitter sizes the list to its content.
    list.AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(list));
    EXPECT_FLOAT_EQ(RectOf(list).Height(), 170);
    // At a height of 170 the top edge is at 85 instead of 200, so A's bottom is now at 15.
    ExpectRect(RectOf(a).RectInParent(), -140, 85 - 20 - 50, 280, 50);
}

TEST_F(Layouts, ChildAlignmentPlacesSpareRoom) {
    GameObject& row = Make("Row", nullptr, {300, 100});
    HorizontalLayoutGroup& group = *row.AddComponent<HorizontalLayoutGroup>();
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = false;
    // The children take 50 + 70 = 120 of the 300, and the 180 to spare goes to their left: A
    // starts at 30 and B at 80. Both stand on the lower edge at -50, though their heights differ.
    group.childAlignment = TextAnchor::LowerRight;
    GameObject& a = Make("A", &row, {50, 20});
    GameObject& b = Make("B", &row, {70, 40});
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    ExpectRect(RectOf(a).RectInParent(), 150 - 120, -50, 50, 20);
    ExpectRect(RectOf(b).RectInParent(), 150 - 70, -50, 70, 40);
}

TEST_F(Layouts, FlexibleChildrenShareWhatIsLeft) {
    GameObject& row = Make("Row", nullptr, {300, 50});
    HorizontalLayoutGroup& group = *row.AddComponent<HorizontalLayoutGroup>();
    group.childControlWidth = true;
    group.childControlHeight = true;
    // Off, so that spare width goes to the child that asks for it through flexibleWidth and the
    // others keep their preferred widths.
    group.childForceExpandWidth = false;
    GameObject& fixed = Make("Fixed", &row);
    fixed.AddComponent<LayoutElement>()->preferredWidth = 100;
    GameObject& rest = Make("Rest", &row);
    rest.AddComponent<LayoutElement>()->flexibleWidth = 1;
    GameObject& label = Make("Label", &row);
    label.AddComponent<Text>()->text = "Hello";
    label.GetComponent<Text>()->fontSize = 20;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(row));
    float textWidth = Font::Default()->MeasureWidth(U"Hello", 20);
    EXPECT_FLOAT_EQ(RectOf(fixed).Width(), 100);
    EXPECT_NEAR(RectOf(rest).Width(), 300 - 100 - textWidth, 1e-3f);
    EXPECT_NEAR(RectOf(label).Width(), textWidth, 1e-3f);
    // Rest fills the room between its neighbours, which pushes the label's right edge to the row's
    // right edge at 150.
    EXPECT_NEAR(RectOf(label).RectInParent().x, -150 + 300 - textWidth, 1e-3f);
    EXPECT_FLOAT_EQ(RectOf(fixed).Height(), 50);  // force-expanded height
}

TEST_F(Layouts, GridWrapsCellsIntoRows) {
    GameObject& grid = Make("Grid", nullptr, {350, 400});
    GridLayoutGroup& group = *grid.AddComponent<GridLayoutGroup>();
    group.cellSize = {100, 50};
    // Three cells and two gaps need 320 of the 350, a fourth would need 430: seven cells make rows
    // of three, three and one.
    group.spacing = {10, 10};
    std::vector<GameObject*> cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(&Make("Cell" + std::to_string(i), &grid, {1, 1}));
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(grid));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // A column is 100 + 10 wide and a row 50 + 10 high; the last 50 goes from a cell's top to
        // its bottom. Cell 4 is in column 1 of row 1: x = -175 + 110 = -65, y = 200 - 60 - 50 =
        // 90.
        ExpectRect(RectOf(*cells[i]).RectInParent(), -175.0f + static_cast<float>(i % 3) * 110,
                   200.0f - static_cast<float>(i / 3) * 60 - 50, 100, 50);
    }
    EXPECT_FLOAT_EQ(group.PreferredHeight(), 3 * 60 - 10);

    // A fixed column count wraps after two cells; the lower-right corner fills backwards.
    group.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    group.constraintCount = 2;
    // The first cell of a row now takes the right one of the two columns and the second goes to
    // its left, while rows still run downwards. The columns themselves stay at the grid's left
    // edge, at -175 and -65.
    group.startCorner = GridLayoutGroup::Corner::UpperRight;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(grid));
    ExpectRect(RectOf(*cells[0]).RectInParent(), -175 + 110, 150, 100, 50);
    ExpectRect(RectOf(*cells[1]).RectInParent(), -175, 150, 100, 50);
    // Three full rows of two come before cell 6, so it is alone in the fourth, at y = 200 - 180 -
    // 50 = -30.
    ExpectRect(RectOf(*cells[6]).RectInParent(), -175 + 110, 200 - 3 * 60 - 50, 100, 50);
}

TEST_F(Layouts, ContentSizeFitterTakesATextsSize) {
    GameObject& label = Make("Label", nullptr, {10, 10});
    Text& text = *label.AddComponent<Text>();
    text.text = "Hello World";
    text.fontSize = 20;
    ContentSizeFitter& fitter = *label.AddComponent<ContentSizeFitter>();
    fitter.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(label));
    // These numbers belong to the default font at size 20 and change with its metrics.
    EXPECT_NEAR(RectOf(label).Width(), 114.365234f, 1e-3f);
    EXPECT_NEAR(RectOf(label).Height(), 23.28125f, 1e-3f);
    EXPECT_EQ(text.ShownLines().size(), 1u);
    // MinSize of a text is 0; Unconstrained leaves the size alone.
    fitter.horizontalFit = ContentSizeFitter::FitMode::MinSize;
    fitter.verticalFit = ContentSizeFitter::FitMode::Unconstrained;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(label));
    EXPECT_FLOAT_EQ(RectOf(label).Width(), 0);
    EXPECT_NEAR(RectOf(label).Height(), 23.28125f, 1e-3f);
    // A LayoutElement outranks the text.
    label.AddComponent<LayoutElement>()->minWidth = 42;
    // The horizontal fit is still MinSize, so the width goes from the text's 0 to the element's
    // minimum.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(label));
    EXPECT_FLOAT_EQ(RectOf(label).Width(), 42);
}

// A class with both interfaces at other offsets than its base's, and no component type of its
// own: the kept casts must tell it from its base.
struct SelfSizingImage : Image, ILayoutInput, ILayoutController {
    // Empty, since the test compares the addresses that the casts give and not any sizes.
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
};

// The casts a canvas keeps between rebuilds answer for every object of a class as a cast of
// that object would, whichever object of the class came first.
TEST_F(Layouts, KeptCastsAnswerAsACastOfEachComponentWould) {
    GameObject& list = Make("List");
    list.AddComponent<VerticalLayoutGroup>();
    list.AddComponent<ContentSizeFitter>();
    // The second row brings another object of each class, so an answer learnt from one object is
    // put to use on another.
    for (int i = 0; i < 2; ++i) {
        GameObject& row = Make("Row", &list);
        row.AddComponent<Image>();
        row.AddComponent<Text>();
        row.AddComponent<LayoutElement>();
        // It reports the same Type() as the plain Image in this row, so answers kept by component
        // type would mix the two up.
        row.AddComponent<SelfSizingImage>();
    }
    LayoutCasts casts;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Handle<Component>& component : list.GetComponentsInChildren<Component>()) {
            const auto [input, controller] = casts.Of(*component);
            // A component without the interface must give null, as dynamic_cast does. Comparing
            // the pointers also catches an offset that belongs to another class.
            EXPECT_EQ(input, dynamic_cast<ILayoutInput*>(component.Get()))
                << component->Type().Name();
            EXPECT_EQ(controller, dynamic_cast<ILayoutController*>(component.Get()))
                << component->Type().Name();
        }
    }
}

// The canvas keeps its walk of the tree from frame to frame: whatever changes the tree's shape
// between frames must reach the next frame's layout. Each case sizes a label by its text only
// once the change brings its fitter into the canvas's tree.
TEST_F(Layouts, EndOfFrameLayoutFollowsEveryChangeOfTheTree) {
    // The label starts 10 wide and its text needs about 114, so the expected width shows that the
    // fitter was reached.
    auto label = [&](GameObject& parent) -> GameObject& {
        GameObject& made = Make("Label", &parent, {10, 10});
        Text& text = *made.AddComponent<Text>();
        text.text = "Hello World";
        text.fontSize = 20;
        return made;
    };
    auto fit = [](GameObject& object) {
        object.AddComponent<ContentSizeFitter>()->horizontalFit =
            ContentSizeFitter::FitMode::PreferredSize;
    };
    // A case runs in two stages: arrange works before the first frame and returns the change to
    // make after it. The returned functions hold object pointers by value, because the locals of
    // arrange are gone by then; label and fit may be held by reference, as they live until the
    // test ends.
    struct Case {
        const char* what;
        // Makes the label below `root` before the first frame; returns the change to make.
        std::function<std::function<void()>(GameObject& root)> arrange;
    };
    const std::vector<Case> cases = {
        {"a new object",
         [&](GameObject& root) -> std::function<void()> {
             GameObject* at = &root;
             return [at, &label, &fit] { fit(label(*at)); };
         }},
        {"a fitter added",
         [&](GameObject& root) -> std::function<void()> {
             GameObject* made = &label(root);
             return [made, &fit] { fit(*made); };
         }},
        {"an object shown again",
         [&](GameObject& root) -> std::function<void()> {
             GameObject* made = &label(root);
             fit(*made);
             made->SetActive(false);
             return [made] { made->SetActive(true); };
         }},
        {"a parent shown again",
         [&](GameObject& root) -> std::function<void()> {
             GameObject* parent = &Make("Parent", &root);
             fit(label(*parent));
             parent->SetActive(false);
             return [parent] { parent->SetActive(true); };
         }},
        {"an object moved in from outside the canvas",
         [&](GameObject& root) -> std::function<void()> {
             // Nothing above this object is a canvas, so its label belongs to no canvas's layout
             // until SetParent brings it in.
             Handle<GameObject> outside = runtime.CreateObject("Outside");
             outside->AddComponent<RectTransform>();
             GameObject* made = &label(*outside);
             fit(*made);
             Transform* into = &root.transform;
             return [made, into] { made->transform.SetParent(into, false); };
         }},
    };
    const float width = Font::Default()->MeasureWidth(U"Hello World", 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& root = Make("Root");
        const std::function<void()> change = c.arrange(root);
        // Gives the canvas a walk of the tree as it is before the change. Without this frame the
        // change would be part of the first walk and the case would prove nothing.
        runtime.Step();
        change();
        runtime.Step();
        // Looked up only now because in the first case the change itself makes the label. Roots of
        // earlier cases stay on the canvas, so the search starts at this case's root.
        const std::vector<Handle<Text>> texts = root.GetComponentsInChildren<Text>();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NEAR(RectOf(*texts[0]->gameObject).Width(), width, 1e-3f);
    }
}

// A list of a wrapped label and a plain row, sized and stacked by a group and the list fitted
// to them: whatever a row's text or size becomes, the next frame's layout sizes and stacks the
// rows again and fits the list to them.
TEST_F(Layouts, EndOfFrameLayoutFollowsARowsTextAndSize) {
    struct Case {
        const char* what;
        std::function<void(Text& label, LayoutElement& plain)> change;
    };
    const std::vector<Case> cases = {
        {"the label's text wraps to more lines",
         [](Text& label, LayoutElement&) {
             label.text = "A name long enough to wrap over three lines of the list";
         }},
        {"the list narrows, so the label wraps",
         [](Text& label, LayoutElement&) {
             // The list has no fit set for its width, so the 70 stays and the group hands it down
             // to the label.
             RectTransform::Of(*label.transform->Parent()->gameObject)->sizeDelta.x = 70;
         }},
        {"the label's font grows", [](Text& label, LayoutElement&) { label.fontSize = 40; }},
        {"the plain row grows", [](Text&, LayoutElement& plain) { plain.preferredHeight = 75; }},
        {"the plain row is hidden",
         [](Text&, LayoutElement& plain) { plain.gameObject->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& list = Make("List", nullptr, {300, 10});
        VerticalLayoutGroup& group = *list.AddComponent<VerticalLayoutGroup>();
        group.childControlWidth = true;
        group.childControlHeight = true;
        // Without a share of spare height for the rows, the list's height is the plain sum of the
        // two.
        group.childForceExpandHeight = false;
        list.AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        GameObject& labelRow = Make("Label", &list, {10, 10});
        Text& label = *labelRow.AddComponent<Text>();
        label.text = "Two words";
        label.fontSize = 20;
        label.wordWrapping = true;
        GameObject& plainRow = Make("Plain", &list, {10, 10});
        LayoutElement& plainSize = *plainRow.AddComponent<LayoutElement>();
        plainSize.preferredHeight = 30;
        RectTransform& plain = RectOf(plainRow);
        runtime.Step();
        // Ends the test if the layout is wrong before any change. One line at size 20 is about
        // 23.3 high, so with the plain row's 30 the list starts at about 53.3.
        ASSERT_NEAR(RectOf(labelRow).Height(), label.PreferredTextHeight(), 1e-3f);
        const float listBefore = RectOf(list).Height();
        c.change(label, plainSize);
        runtime.Step();
        // Asked after the frame, since the height of wrapped text depends on the width the group
        // has just given the label.
        const float labelHeight = label.PreferredTextHeight();
        // A hidden row takes no room in the list, whatever height its rectangle may still hold.
        const float plainHeight = plain.gameObject->ActiveSelf() ? plain.Height() : 0.0f;
        EXPECT_NEAR(RectOf(labelRow).Height(), labelHeight, 1e-3f);
        EXPECT_NEAR(RectOf(list).Height(), labelHeight + plainHeight, 1e-3f);
        // Guards the case itself: a change that alters no height would let the checks above pass
        // on the previous frame's layout.
        EXPECT_NE(RectOf(list).Height(), listBefore) << "the change moves nothing";
        // The plain row starts where the label ends, both from the list's top edge.
        const Rect listRect = RectOf(list).LocalRect();
        EXPECT_NEAR(RectOf(labelRow).RectInParent().yMax(), listRect.yMax(), 1e-3f);
        if (plain.gameObject->ActiveSelf())
            EXPECT_NEAR(plain.RectInParent().yMax(), listRect.yMax() - labelHeight, 1e-3f);
        // The step completes the removal, so the next case starts without this list.
        runtime.Destroy(list);
        runtime.Step();
    }
}

// A new order of siblings keeps the kept walk, and the group places its rows in the new order.
TEST_F(Layouts, EndOfFrameLayoutPlacesReorderedRows) {
    GameObject& list = Make("List", nullptr, {300, 400});
    VerticalLayoutGroup& group = *list.AddComponent<VerticalLayoutGroup>();
    group.childForceExpandHeight = false;
    GameObject& a = Make("A", &list, {50, 50});
    GameObject& b = Make("B", &list, {50, 30});
    runtime.Step();
    EXPECT_NEAR(RectOf(a).RectInParent().y, 150, 1e-3f);
    // Siblings are stacked in their order, from the top edge at 200. Before, A ends at 150 with B
    // below it; now B ends at 170 and A at 170 - 50 = 120.
    b.transform.SetAsFirstSibling();
    runtime.Step();
    EXPECT_NEAR(RectOf(b).RectInParent().y, 170, 1e-3f);
    EXPECT_NEAR(RectOf(a).RectInParent().y, 120, 1e-3f);
}

}  // namespace

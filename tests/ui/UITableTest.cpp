/*
 * Checks a sortable table header, the highlight of tab buttons and two size matchers by building
 * small UI trees in a real runtime and stepping it. The table tests put a header under a 1200 by
 * 800 canvas, let one step build its cells, then drive it by sort calls, button presses or row
 * formatting and read back rects, arrows and the requests a listener recorded. Fields are set
 * before the step that is to see them, because start and per-frame work happen inside it. The tab
 * and matcher tests change an input between steps and expect the next one to carry it over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIMatchHeight.h"
#include "Scripts/UI/UIMatchWidth.h"
#include "Scripts/UI/UITabButton.h"
#include "Scripts/UI/UITable.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

using namespace Engine;

namespace {

// The screen behind a table: notes every rebuild request.
class TableListener : public Component {
    TAVRIN_COMPONENT(TableListener, Component)
public:
    static void Reflect(TypeBuilder<TableListener>& t) {
        // The table reaches its screen by this message name, so the string has to match the one
        // the table sends; a listener that does not answer it makes the table log an error.
        t.Message("OnBuildTable", &TableListener::OnBuildTable);
    }
    // Sort column id and direction (true for ascending) of the requests, in order of arrival.
    // Tests clear it to drop those caused by their own preparation.
    std::vector<std::pair<std::string, bool>> requests;
    void OnBuildTable(const TableBuildInfo& info) {
        requests.emplace_back(info.sortBy, info.ascending);
    }
};
TAVRIN_REGISTER_COMPONENT(TableListener);

using Request = std::pair<std::string, bool>;

}  // namespace

// Holds a runtime with one canvas of fixed pixel size, so that widths and stretched anchors come
// out as exact numbers.
class UIFitFixture : public ::testing::Test {
protected:
    UIFitFixture() {
        canvasObject = runtime.CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<Canvas>()->pixelSize = {1200.0f, 800.0f};
    }
    Handle<GameObject> Make(const std::string& name, GameObject* parent, Vector2 size) {
        // A null parent puts the object directly under the canvas.
        Handle<GameObject> made =
            runtime.CreateObject(name, &(parent != nullptr ? *parent : *canvasObject).transform);
        RectTransform& rect = *made->AddComponent<RectTransform>();
        rect.sizeDelta = size;
        // Equal anchors make sizeDelta the real size, and the left-hand pivot makes
        // anchoredPosition.x the distance from the parent's left edge to the object's own left
        // edge. The expected positions in the tests rely on both.
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.5f};
        return made;
    }
    Runtime runtime;
    Handle<GameObject> canvasObject;
};

// A header 1000 wide with four columns of a quarter each, a start margin of 20 and the
// default gap of 2.5 between cells.
class UITableTest : public UIFitFixture {
protected:
    UITableTest() {
        tableObject = Make("Table", nullptr, {1000.0f, 40.0f});
        // Not a column cell: it stands for a fixed decoration that has to survive when the header
        // is rebuilt.
        Make("Col_Divider", tableObject.Get(), {2.0f, 40.0f});
        // The template that header cells are made from. The table finds the title and the sort
        // arrow by the child names "Name" and "Arrow", so these must stay as they are.
        cell = Make("Cell", nullptr, {100.0f, 40.0f});
        cell->AddComponent<Image>();
        cell->AddComponent<Button>();
        Make("Name", cell.Get(), {100.0f, 40.0f})->AddComponent<Text>();
        Make("Arrow", cell.Get(), {20.0f, 20.0f})->AddComponent<Image>();
        screen = runtime.CreateObject("Screen");
        listener = screen->AddComponent<TableListener>();
        table = tableObject->AddComponent<UITable>();
        table->columnTemplate = cell;
        table->listener = screen;
        table->startMargin = 20.0f;
        table->columns = {{"name", "Name", 0.25f},
                          {"date", "Date", 0.25f},
                          {"team", "Team", 0.25f},
                          {"points", "Points", 0.25f}};
        // The table starts in this step and builds its header, so template, listener, margin and
        // columns have to be set by now.
        runtime.Step();
    }
    // Header cells are named after the column id, not its title. The id must exist, as the result
    // of Find is dereferenced unchecked.
    GameObject& HeaderCell(const std::string& id) {
        return *tableObject->transform.Find(id)->gameObject;
    }
    Image& Arrow(const std::string& id) {
        return *HeaderCell(id).transform.Find("Arrow")->gameObject->GetComponent<Image>();
    }

    Handle<GameObject> tableObject, cell, screen;
    Handle<TableListener> listener;
    Handle<UITable> table;
};

TEST_F(UITableTest, HeaderCellsShareTheUsableWidth) {
    EXPECT_TRUE(table->built);
    EXPECT_NEAR(table->GetTotalWidthWithPadding(), 950.6f, 1e-3f);
    // Four cells of 237.65 fill the usable 950.6. Each starts one width plus the gap after the
    // last: 20 + 237.65 + 2.5 = 260.15, then 500.3 and 740.45.
    const float expectedX[] = {20.0f, 260.15f, 500.3f, 740.45f};
    int i = 0;
    for (const char* id : {"name", "date", "team", "points"}) {
        RectTransform& rect = *HeaderCell(id).GetComponent<RectTransform>();
        EXPECT_NEAR(rect.Width(), 237.65f, 1e-3f) << id;
        EXPECT_NEAR(rect.anchoredPosition.x, expectedX[i++], 1e-3f) << id;
    }
    // The cell is found by its id "date" but shows the column's title "Date".
    EXPECT_EQ(HeaderCell("date").transform.Find("Name")->gameObject->GetComponent<Text>()->text,
              "Date");
}

TEST_F(UITableTest, RowsLineTheirCellsUpUnderTheHeader) {
    // The row's children carry the column titles, while header cells carry the ids; formatting
    // pairs them by title.
    Handle<GameObject> row = Make("Row", nullptr, {1000.0f, 40.0f});
    for (const char* name : {"Name", "Date", "Team", "Points"})
        Make(name, row.Get(), {50.0f, 30.0f});
    table->FormatRow(*row);
    // Row cells are narrower than the header's 237.65 and sit slightly inside it: 23 against 20 in
    // the first column, 744.575 against 740.45 in the last. The step from cell to cell is 240.525.
    const float expectedX[] = {23.0f, 263.525f, 504.05f, 744.575f};
    int i = 0;
    for (const char* name : {"Name", "Date", "Team", "Points"}) {
        RectTransform& rect = *row->transform.Find(name)->gameObject->GetComponent<RectTransform>();
        EXPECT_NEAR(rect.Width(), 224.775f, 1e-3f) << name;
        EXPECT_NEAR(rect.anchoredPosition.x, expectedX[i++], 1e-3f) << name;
        // Formatting sets x and width but leaves the height a row cell came with.
        EXPECT_FLOAT_EQ(rect.Height(), 30.0f);
    }
    // Without a "Date" cell the later cells sit one column further left.
    Handle<GameObject> shortRow = Make("Short", nullptr, {1000.0f, 40.0f});
    for (const char* name : {"Name", "Team"})
        Make(name, shortRow.Get(), {50.0f, 30.0f});
    table->FormatRow(*shortRow);
    EXPECT_NEAR(shortRow->transform.Find("Team")
                    ->gameObject->GetComponent<RectTransform>()
                    ->anchoredPosition.x,
                263.525f, 1e-3f);
}

TEST_F(UITableTest, TappingAColumnSortsItThenFlipsItsDirection) {
    // Sorting by another column first makes the first press on "name" a change of column, which
    // starts ascending; the second press hits the current column and flips it. Clearing the list
    // leaves just the two presses to compare.
    table->SortBy("date", TableSortMode::Ascending);
    listener->requests.clear();
    ASSERT_TRUE(HeaderCell("name").GetComponent<Button>()->Press());
    ASSERT_TRUE(HeaderCell("name").GetComponent<Button>()->Press());
    EXPECT_EQ(listener->requests, (std::vector<Request>{{"name", true}, {"name", false}}));
    EXPECT_TRUE(table->IsSortingBy("name"));
}

TEST_F(UITableTest, AnExplicitDirectionShowsOnlyTheSortingArrowTurnedToIt) {
    table->SortBy("name", TableSortMode::Ascending);
    table->SortBy("date", TableSortMode::Descending);
    EXPECT_EQ(listener->requests.back(), (Request{"date", false}));
    for (const char* id : {"name", "date", "team", "points"}) {
        EXPECT_EQ(Arrow(id).Enabled(), std::string(id) == "date") << id;
        // The turn applies to the hidden arrows too, so whichever is shown next already points the
        // right way. Angles read back within 0 to 360, hence 270 for -90.
        EXPECT_NEAR(Arrow(id).transform->EulerAngles().z, 270.0f, 1e-3f) << id;  // -90
    }
    table->SortBy("date", TableSortMode::Ascending);
    EXPECT_NEAR(Arrow("team").transform->EulerAngles().z, 90.0f, 1e-3f);
}

TEST_F(UITableTest, AnUnknownColumnIsLoggedAndNothingIsSent) {
    table->SortBy("name", TableSortMode::Ascending);
    listener->requests.clear();
    LogCapture log;
    table->SortBy("salary", TableSortMode::Descending);
    EXPECT_EQ(log.Count(LogLevel::Error, "Column ID salary not found"), 1);
    EXPECT_TRUE(listener->requests.empty());
    // The direction is taken over before the column is looked up, so a failed call keeps the old
    // column "name" but leaves it descending.
    EXPECT_EQ(table->sortMode, "name");
    EXPECT_FALSE(table->ascending);  // the direction change stays
}

TEST_F(UITableTest, TheListenerMustAnswerOnBuildTable) {
    // An object without any component that handles OnBuildTable; the sort call must report this
    // instead of passing silently.
    Handle<GameObject> deaf = runtime.CreateObject("Deaf");
    table->listener = deaf;
    LogCapture log;
    table->SortBy("name", TableSortMode::Unspecified);
    EXPECT_GE(log.Count(LogLevel::Error, "OnBuildTable"), 1);
}

TEST_F(UITableTest, RebuildingReplacesTheCellsAndKeepsFixedDecorations) {
    table->columns.pop_back();
    // Build can run again at any time: it removes the cells of the earlier build, including
    // "points", which no longer has a column, and appends the new ones after the divider.
    table->Build();
    std::vector<std::string> names;
    for (Transform* child : tableObject->transform.Children())
        names.push_back(child->gameObject->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Col_Divider", "name", "date", "team"}));
    // Adds a second column with the id "name" to show which one a lookup returns for duplicates.
    // An unknown id gives null.
    table->columns.push_back({"name", "Rider", 0.1f});
    EXPECT_EQ(table->GetColumnByID("name")->name, "Rider");  // the last of that id
    EXPECT_EQ(table->GetColumnByID("nope"), nullptr);
}

TEST_F(UITableTest, SortingBeforeTheTableStartsBuildsTheHeaderFirst) {
    Handle<GameObject> other = Make("Other", nullptr, {1000.0f, 40.0f});
    auto fresh = other->AddComponent<UITable>();
    fresh->columnTemplate = cell;
    fresh->listener = screen;
    fresh->columns = {{"name", "Name", 0.5f}, {"date", "Date", 0.5f}};
    listener->requests.clear();
    // No step has run since the component was added, so the header does not exist yet and the call
    // has to build it before it can show an arrow.
    fresh->SortBy("name", TableSortMode::Descending);
    EXPECT_TRUE(fresh->built);
    EXPECT_NE(other->transform.Find("name"), nullptr);
    EXPECT_EQ(listener->requests, (std::vector<Request>{{"name", false}}));
    // The table's own start keeps that header: the sorting arrow stays the only one shown.
    Handle<GameObject> firstCell = other->transform.Find("name")->gameObject->Self();
    runtime.Step();
    // A start that rebuilt the header would destroy this cell and reset its arrow; the live handle
    // and the same transform prove that it was kept.
    ASSERT_TRUE(firstCell);
    EXPECT_EQ(other->transform.Find("name"), &firstCell->transform);
    EXPECT_TRUE(firstCell->transform.Find("Arrow")->gameObject->GetComponent<Image>()->Enabled());
    EXPECT_FALSE(
        other->transform.Find("date")->Find("Arrow")->gameObject->GetComponent<Image>()->Enabled());
}

TEST_F(UITableTest, ARowFormattedWithoutHeaderCellsBesideItIsLeftAlone) {
    // The header row lives elsewhere, so the table object has no cells to measure.
    Handle<GameObject> other = Make("Other", nullptr, {1000.0f, 40.0f});
    // With topRow set, the cells are built under this child. FormatRow measures cells directly
    // under the table object, finds none there, and warns once without touching the row.
    Handle<GameObject> header = Make("Header", other.Get(), {1000.0f, 40.0f});
    auto elsewhere = other->AddComponent<UITable>();
    elsewhere->columnTemplate = cell;
    elsewhere->listener = screen;
    elsewhere->topRow = header;
    elsewhere->columns = {{"name", "Name", 1.0f}};
    runtime.Step();
    ASSERT_NE(header->transform.Find("name"), nullptr);
    Handle<GameObject> row = Make("Row", nullptr, {1000.0f, 40.0f});
    // A width of 50 and an x of 7 that no layout would produce, so any change by the formatter
    // shows.
    Make("Name", row.Get(), {50.0f, 30.0f})->GetComponent<RectTransform>()->anchoredPosition = {
        7.0f, 0.0f};
    LogCapture log;
    elsewhere->FormatRow(*row);
    RectTransform& name = *row->transform.Find("Name")->gameObject->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(name.Width(), 50.0f);
    EXPECT_FLOAT_EQ(name.anchoredPosition.x, 7.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no header cell"), 1);
}

// --- Tabs and fitters ---------------------------------------------------------------

class TabButtonTest : public UIFitFixture {};

TEST_F(TabButtonTest, ATabLightsWhileItsMenuIsCurrent) {
    struct Case {
        const char* object;
        const char* label;  // nullptr: no label
        const char* current;
        bool lit;
    };
    // A tab belongs to a menu if the object name after "TAB" and an optional underscore matches it
    // regardless of case, or if the label without spaces does. "TAB" and "TAB_" leave an empty
    // name, which matches the empty menu, and so does an empty label; a missing label matches
    // nothing.
    const Case cases[] = {
        {"TAB_MYTEAM", "Team", "MyTeam", true},
        {"Tab_Riders", "x", "riders", true},
        {"TABRIDERS", "x", "Riders", true},
        {"Button", "My Team", "MyTeam", true},
        {"Button", "My Team", "Riders", false},
        {"TAB", "x", "", true},
        {"TAB_", "x", "", true},
        {"Button", "", "", true},
        {"Button", "x", "", false},
        {"Button", nullptr, "", false},
        {"TAB_RIDERS", nullptr, "Riders", true},
    };
    Handle<GameObject> tabsObject = runtime.CreateObject("Tabs");
    auto tabs = tabsObject->AddComponent<GameUI>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " / " + (c.label ? c.label : "(none)") + " / " +
                     c.current);
        Handle<GameObject> tab = Make(c.object, nullptr, {100.0f, 40.0f});
        auto button = tab->AddComponent<Button>();
        if (c.label != nullptr)
            Make("Label", tab.Get(), {100.0f, 40.0f})->AddComponent<Text>()->text = c.label;
        tab->AddComponent<UITabButton>()->tabs = tabs;
        tabs->currentPrimaryMenu = c.current;
        runtime.Step();
        // Being lit doubles the colour multiplier. The remaining colours must stay as they are,
        // which the comparison with the copy below checks after the tab has gone dark.
        EXPECT_FLOAT_EQ(button->colors.colorMultiplier, c.lit ? 2.0f : 1.0f);
        const ColorBlock before = button->colors;
        tabs->currentPrimaryMenu = "Elsewhere";
        runtime.Step();
        EXPECT_FLOAT_EQ(button->colors.colorMultiplier, 1.0f);
        EXPECT_EQ(button->colors.normalColor, before.normalColor);
        EXPECT_FLOAT_EQ(button->colors.fadeDuration, before.fadeDuration);
        // Removes the tab so that it does not react to the menus of later cases.
        runtime.DestroyImmediate(*tab);
    }
}

TEST_F(UIFitFixture, MatchHeightAndWidthCopyTheirTargetEveryLateUpdate) {
    Handle<GameObject> target = Make("Target", nullptr, {300.0f, 120.0f});
    target->GetComponent<RectTransform>()->anchoredPosition = {-15.0f, -30.0f};
    Handle<GameObject> tall = Make("Tall", nullptr, {50.0f, 10.0f});
    auto matchHeight = tall->AddComponent<UIMatchHeight>();
    matchHeight->matchHeightOf = target;
    matchHeight->addYOffset = true;
    Handle<GameObject> wide = Make("Wide", nullptr, {10.0f, 50.0f});
    auto matchWidth = wide->AddComponent<UIMatchWidth>();
    matchWidth->matchWidthOf = target;
    matchWidth->addXOffset = true;
    runtime.Step();
    // The target's offset of -30 adds its distance to the height: 120 + 30 = 150. For the width,
    // -15 gives 300 + 15 = 315. The other axis keeps its own size.
    EXPECT_FLOAT_EQ(tall->GetComponent<RectTransform>()->sizeDelta.y, 150.0f);
    EXPECT_FLOAT_EQ(tall->GetComponent<RectTransform>()->sizeDelta.x, 50.0f);
    EXPECT_FLOAT_EQ(wide->GetComponent<RectTransform>()->sizeDelta.x, 315.0f);
    EXPECT_FLOAT_EQ(wide->GetComponent<RectTransform>()->sizeDelta.y, 50.0f);
    // A stretched target: its size delta differs from its actual width.
    RectTransform& targetRect = *target->GetComponent<RectTransform>();
    targetRect.anchorMin = {0.0f, 0.5f};
    targetRect.anchorMax = {0.5f, 0.5f};
    // The anchors span half of the 1200 wide canvas, so the real width is 600 - 100 = 500 while
    // sizeDelta.x is -100. The plain mode copies the -100, rectMode the 500.
    targetRect.sizeDelta = {-100.0f, 120.0f};
    matchWidth->addXOffset = false;
    runtime.Step();
    EXPECT_FLOAT_EQ(wide->GetComponent<RectTransform>()->sizeDelta.x, -100.0f);
    matchWidth->rectMode = true;
    runtime.Step();
    EXPECT_FLOAT_EQ(wide->GetComponent<RectTransform>()->sizeDelta.x, 500.0f);
    // Without a target nothing changes.
    matchHeight->matchHeightOf = {};
    matchHeight->rectTransformMatch = {};
    // A height that matches no target, so a stale copy of the old one would overwrite it visibly.
    tall->GetComponent<RectTransform>()->sizeDelta.y = 7.0f;
    runtime.Step();
    EXPECT_FLOAT_EQ(tall->GetComponent<RectTransform>()->sizeDelta.y, 7.0f);
}

/*
 * Builds a header row from column definitions and keeps the sort column and direction that its
 * arrows show. A tap on a cell goes through TapSortBy and SortBySwitch to SortBy, which turns the
 * arrows and then sends OnBuildTable to the listener. The built flag lets either Start or an
 * earlier SortBy create the cells, whichever comes first. FormatRow later copies the header widths
 * to a row, so the header must exist by then.
 */
#include "Scripts/UI/UITable.h"

#include <cmath>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIList.h"

using Engine::GameObject;
using Engine::RectTransform;

void UITable::Reflect(Engine::TypeBuilder<UITable>& t) {
    t.Field("ascending", &UITable::ascending)
        .Field("topRow", &UITable::topRow)
        .Field("columnTemplate", &UITable::columnTemplate)
        .Field("listener", &UITable::listener)
        .Field("startMargin", &UITable::startMargin)
        .Field("columns", &UITable::columns)
        .Field("sortMode", &UITable::sortMode)
        .Field("rowPadding", &UITable::rowPadding);
    t.Message("TapSortBy", &UITable::TapSortBy);
}

void UITable::Start() {
    ResolveTopRow();
    if (Vendor* store = Vendor::Instance())
        vendor = store->SelfAs<Vendor>();
    if (GameUI* global = GameUI::Instance())
        ui = global->SelfAs<GameUI>();
    // A screen may have sorted before this start (its show message came first); building
    // again would throw away the cells with their arrows.
    if (!built) {
        BuildColumns();
        built = true;
    }
}

// Fills only empty handles, so it can run before every build. Without a topRow the table's own
// object becomes the header.
void UITable::ResolveTopRow() {
    if (!topRow)
        topRow = gameObject->Self();
    if (!topRowRect)
        topRowRect = RectTransform::Ensure(*topRow).SelfAs<RectTransform>();
}

GameObject& UITable::TopRow() const {
    GameObject* row = topRow.Get();
    return row != nullptr ? *row : *gameObject;
}

GameObject* UITable::DirectChild(const GameObject& parent, std::string_view name) {
    for (Engine::Transform* child : parent.transform.Children()) {
        if (child->gameObject->name == name)
            return child->gameObject;
    }
    return nullptr;
}

// The width left for cells after the margin and one padding per column. A 1000 wide row with a
// margin of 10 and four columns padded by 2.5 leaves 1000 - 10 - 10 = 980.
float UITable::GetTotalWidth() const {
    const RectTransform* rect = topRowRect.Get();
    const float width = rect != nullptr ? std::fabs(rect->Width()) : 0.0f;
    return width - startMargin - rowPadding * static_cast<float>(columns.size());
}

const Column* UITable::GetColumnByID(const std::string& col) const {
    const Column* found = nullptr;
    for (const Column& column : columns) {
        if (column.id == col)
            found = &column;
    }
    return found;
}

void UITable::Build() {
    BuildColumns();
    built = true;
}

// Replaces the header cells but leaves the built flag to its callers. It may run before Start, so
// it resolves the header itself. Old cells go before the template is checked, so a missing
// template leaves just the fixed decorations.
void UITable::BuildColumns() {
    ResolveTopRow();
    GameObject& header = TopRow();
    // Held as a separate list because discarding cells changes the header's children.
    const std::vector<Engine::Transform*> children = header.transform.Children();
    for (Engine::Transform* child : children) {
        if (child->gameObject->name.find(FixedDecorationMark) == std::string::npos)
            UIList::Discard(*child->gameObject);
    }
    GameObject* cellTemplate = columnTemplate.Get();
    if (cellTemplate == nullptr) {
        Engine::Log::Error("UITable {} has no column template", transform->Path());
        return;
    }
    const float usable = GetTotalWidthWithPadding();
    float x = startMargin;
    for (const Column& column : columns) {
        Engine::Handle<GameObject> cell =
            gameObject->Owner().Scenes().Instantiate(*cellTemplate, &header.transform);
        if (!cell)
            continue;
        // SortBy and FormatRow find the cell again by this name, so it must stay the column's id.
        cell->name = column.id;
        cell->transform.SetLocalPosition(Engine::Vector3::zero);
        cell->transform.SetLocalRotation(Engine::Quaternion::identity);
        if (auto button = cell->GetComponent<Engine::Button>()) {
            // The listener holds a handle and its own copy of the id, so a click after the table
            // is gone does nothing.
            Engine::Handle<UITable> self = SelfAs<UITable>();
            const std::string id = column.id;
            button->onClick.AddListener([self, id] {
                if (UITable* table = self.Get())
                    table->TapSortBy(id);
            });
        }
        if (Engine::Transform* name = cell->transform.Find("Name")) {
            if (auto text = name->gameObject->GetComponent<Engine::Text>())
                text->SetPlainText(column.name);
        }
        RectTransform& rect = RectTransform::Ensure(*cell);
        // column.width is a fraction of the usable width. With 980 from GetTotalWidth, usable is
        // 960.4 and a width of 0.25 gives 240.1; with a margin of 10 and padding of 2.5, the
        // second cell starts at 252.6.
        const float width = usable * column.width;
        rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
        rect.anchoredPosition = {x, 0.0f};
        x += width + rowPadding;
    }
}

// Unspecified keeps the current direction. The cells must exist before the arrows are turned,
// hence the build on demand.
void UITable::SortBy(const std::string& col, TableSortMode tableSortMode) {
    if (tableSortMode == TableSortMode::Ascending)
        ascending = true;
    else if (tableSortMode == TableSortMode::Descending)
        ascending = false;
    if (!built) {
        BuildColumns();
        built = true;
    }
    if (GetColumnByID(col) == nullptr) {
        Engine::Log::Error("Column ID {} not found", col);
        return;
    }
    // Stored before the message goes out, so a listener that asks IsSortingBy while rebuilding
    // gets the new column.
    sortMode = col;
    GameObject& header = TopRow();
    for (const Column& column : columns) {
        GameObject* cell = DirectChild(header, column.id);
        Engine::Transform* arrow = cell != nullptr ? cell->transform.Find("Arrow") : nullptr;
        if (arrow == nullptr)
            continue;
        if (auto image = arrow->gameObject->GetComponent<Engine::Image>())
            image->SetEnabled(column.id == col);
        arrow->SetEulerAngles({0.0f, 0.0f, ascending ? 90.0f : -90.0f});
    }
    GameObject* receiver = listener.Get();
    if (receiver == nullptr) {
        Engine::Log::Error("UITable {} has no listener for OnBuildTable", transform->Path());
        return;
    }
    receiver->SendMessage("OnBuildTable", std::any(TableBuildInfo(col, ascending)),
                          Engine::SendMessageOptions::RequireReceiver);
}

// Only a repeat of the current column flips the direction; another column inherits it. After
// "name" ascending, choosing "name" again gives descending, and then "age" is also sorted
// descending.
void UITable::SortBySwitch(const std::string& col) {
    if (sortMode == col)
        ascending = !ascending;
    SortBy(col, TableSortMode::Unspecified);
}

void UITable::TapSortBy(const std::string& col) {
    if (GameUI* container = ui.Get())
        container->Click();
    SortBySwitch(col);
}

// Row cells are found by column.name, header cells by column.id. A column without either takes no
// room, as x does not advance.
void UITable::FormatRow(GameObject& uiItem) const {
    float x = startMargin * RowFactor;
    for (const Column& column : columns) {
        GameObject* cell = DirectChild(uiItem, column.name);
        if (cell == nullptr)
            continue;
        GameObject* headerCell = DirectChild(*gameObject, column.id);
        const RectTransform* headerRect =
            headerCell != nullptr ? RectTransform::Of(*headerCell) : nullptr;
        if (headerRect == nullptr) {
            // Nothing to line up under (the header row is not the table's own object).
            Engine::Log::Warning("UITable {} has no header cell '{}' to format rows by",
                                 transform->Path(), column.id);
            continue;
        }
        const float headerWidth = headerRect->Width();
        RectTransform& rect = RectTransform::Ensure(*cell);
        // With a margin of 10, padding of 2.5 and a 240.1 wide header cell, the first row cell
        // starts at 11.5, is 240.1 - 2.875 - 10 = 227.225 wide, and the next starts at 254.475.
        rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                       headerWidth - rowPadding * RowFactor - RowTrim);
        rect.anchoredPosition.x = x;
        x += headerWidth + rowPadding * RowFactor;
    }
}

// Lists the template parts that building and sorting look up. An unset template or listener is
// entered under its field name in brackets.
std::vector<ScreenPath> UITable::RequiredPaths(const UITable& table) {
    std::vector<ScreenPath> paths;
    if (const GameObject* cell = table.columnTemplate.Get()) {
        paths.push_back(Requires<Engine::Button>("", cell));
        paths.push_back(Requires<Engine::Text>("Name", cell));
        paths.push_back(Requires<Engine::Image>("Arrow", cell));
    } else {
        paths.push_back(ScreenPath{"(columnTemplate)", nullptr, nullptr});
    }
    if (!table.listener)
        paths.push_back(ScreenPath{"(listener)", nullptr, nullptr});
    return paths;
}

TAVRIN_REGISTER_COMPONENT(UITable);
TAVRIN_SCREEN_CONTRACT(UITable);

#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/Column.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "Scripts/UI/TableSortMode.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class GameUI;
class Vendor;

// The sortable header row of a table. It builds one cell per column, remembers the sorting
// column and direction, turns the arrows, and asks its listener screen to sort and rebuild
// with "OnBuildTable" (a TableBuildInfo; a receiver is required). Rows line their cells up
// under the header through FormatRow.
class UITable : public Engine::Component {
    TAVRIN_COMPONENT(UITable, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITable>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITable& table);
    // Header children whose names contain this survive a rebuild of the cells.
    static constexpr const char* FixedDecorationMark = "Col_";
    static constexpr float RowFactor = 1.15f;
    static constexpr float RowTrim = 10.0f;

    bool ascending = true;
    Engine::Handle<Engine::GameObject> topRow;
    Engine::Handle<Engine::GameObject> columnTemplate;
    Engine::Handle<Engine::GameObject> listener;
    float startMargin = 0.0f;
    std::vector<Column> columns;
    bool built = false;
    std::string sortMode;
    float rowPadding = 2.5f;
    Engine::Handle<Engine::RectTransform> topRowRect;
    Engine::Handle<GameUI> ui;
    Engine::Handle<Vendor> vendor;

    void SortBy(const std::string& col, TableSortMode tableSortMode);
    void SortBySwitch(const std::string& col);
    void TapSortBy(const std::string& col);
    void Build();
    void BuildColumns();
    void FormatRow(Engine::GameObject& uiItem) const;
    // The last column with that id, or nullptr.
    const Column* GetColumnByID(const std::string& col) const;
    bool IsSortingBy(const std::string& col) const { return sortMode == col; }
    float GetTotalWidth() const;
    float GetTotalWidthWithPadding() const { return GetTotalWidth() * 0.98f; }

protected:
    void Start() override;

private:
    void ResolveTopRow();
    Engine::GameObject& TopRow() const;
    static Engine::GameObject* DirectChild(const Engine::GameObject& parent, std::string_view name);
};

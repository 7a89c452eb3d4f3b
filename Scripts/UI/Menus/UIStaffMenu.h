#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Staff.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class UIStaffEditMenu;
class UITable;
class UIList;
class UITeamMenu;
class Vendor;

// The staff table of the team editor's Staff tab: the recruited staff of the team being
// edited, sortable by name, role and salary, and the way to recruit a new member. Rows and
// the add button open the staff editor, which answers "OnStaffSaved".
class UIStaffMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIStaffMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStaffMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStaffMenu& screen);

    static constexpr const char* TablePath = "Table";
    static constexpr const char* ListPath = "StaffList";
    static constexpr const char* AddTipPath = "ButtonAdd/Tip";

    using StaffPtr = std::shared_ptr<Kelm::Staff>;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<UITeamMenu> uiTeamMenu;
    Engine::Handle<UIStaffEditMenu> uiStaffEditMenu;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    // The full name of the member whose row the next build scrolls into view.
    std::string autoScrollToStaff;

    void OnShowMenuTeam();
    void OnBuildTable(const TableBuildInfo& info);
    void CreateNewStaffTap();
    void OnStaffSaved();

    // The members in the order the table shows them; an unknown key keeps the given order.
    static std::vector<StaffPtr> Sorted(std::vector<StaffPtr> members, const TableBuildInfo& info);
    static std::string SalaryText(const Kelm::Staff& member);

protected:
    void Awake() override;

private:
    void LookUp();
    UITable* Table() const;
    UIList* List() const;
    void OpenEditor(const Kelm::Staff& member);
    void DecorateRow(const StaffPtr& member, Engine::GameObject& row, int position);
};

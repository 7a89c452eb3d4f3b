/*
 * Shows the recruited staff of the team open in the team editor as a sortable table and opens the
 * staff editor for a row or for a newcomer. The members are read afresh from the team editor on
 * each build, then filtered, sorted and handed to the list, which calls back to decorate rows and
 * to handle taps. The staff editor works on its own copy and reports back with OnStaffSaved, which
 * sorts the table again and refreshes the team editor's money label.
 */
#include "Scripts/UI/Menus/UIStaffMenu.h"

#include <algorithm>

#include "Scripts/Content/Team.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIStaffEditMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/TableSortMode.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/Services/NumberFormat.h"

using Kelm::Staff;
using TableRows::CompareText;

namespace {

// Needs nothing but the less-than operator, and gives 0 when neither value is smaller.
template <typename T>
int Sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The ascending comparison of one column, or nothing for a key the table does not know.
using Compare = int (*)(const Staff&, const Staff&);
// The lambdas capture nothing, so they convert to plain function pointers and null can stand for
// an unknown key. Keys are matched exactly, including case.
Compare ComparisonFor(const std::string& sortBy) {
    if (sortBy == "firstName")
        return [](const Staff& a, const Staff& b) { return CompareText(a.firstName, b.firstName); };
    if (sortBy == "lastName")
        return [](const Staff& a, const Staff& b) { return CompareText(a.lastName, b.lastName); };
    if (sortBy == "role")
        return [](const Staff& a, const Staff& b) {
            return CompareText(a.Info().roleName, b.Info().roleName);
        };
    if (sortBy == "salary")
        return [](const Staff& a, const Staff& b) { return Sign(a.Salary(), b.Salary()); };
    return nullptr;
}

}  // namespace

// OnStaffSaved is the message UIStaffEditMenu sends to the object that opened it, so the string
// must stay the same on both sides.
void UIStaffMenu::Reflect(Engine::TypeBuilder<UIStaffMenu>& t) {
    t.Message("OnShowMenuTeam", &UIStaffMenu::OnShowMenuTeam)
        .Message("OnBuildTable", &UIStaffMenu::OnBuildTable)
        .Message("CreateNewStaffTap", &UIStaffMenu::CreateNewStaffTap)
        .Message("OnStaffSaved", &UIStaffMenu::OnStaffSaved);
}

std::vector<ScreenPath> UIStaffMenu::RequiredPaths(const UIStaffMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath),
            Requires<Engine::Button>("ButtonAdd"), Requires<Engine::CanvasGroup>(AddTipPath)};
}

void UIStaffMenu::Awake() {
    LookUp();
}

// The team menu and the staff editor are found through the start interface, so neither can be
// resolved until that exists. Later calls retry whatever is still empty.
void UIStaffMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    if (!uiTeamMenu) {
        if (Engine::GameObject* menu = start->GetMenu("Team"))
            uiTeamMenu = menu->GetComponent<UITeamMenu>();
    }
    if (!uiStaffEditMenu) {
        if (Engine::GameObject* menu = start->GetMenu(UIStaffEditMenu::MenuName))
            uiStaffEditMenu = menu->GetComponent<UIStaffEditMenu>();
    }
}

UITable* UIStaffMenu::Table() const {
    return TableRows::ComponentAt<UITable>(*gameObject, TablePath);
}

UIList* UIStaffMenu::List() const {
    return TableRows::ComponentAt<UIList>(*gameObject, ListPath);
}

// Puts the table back on the salary column. OnStaffSaved uses it as well, so a sort the player
// chose is replaced after a save.
void UIStaffMenu::OnShowMenuTeam() {
    LookUp();
    if (UITable* table = Table())
        table->SortBy("salary", TableSortMode::Unspecified);
}

std::vector<UIStaffMenu::StaffPtr> UIStaffMenu::Sorted(std::vector<StaffPtr> members,
                                                       const TableBuildInfo& info) {
    const Compare compare = ComparisonFor(info.sortBy);
    if (compare == nullptr)
        return members;
    const bool ascending = info.ascending;
    // Descending order swaps the arguments instead of reversing the result, so members with equal
    // keys keep their given order both ways. With A 500, B 700 and C 500, ascending gives A, C, B
    // and descending gives B, A, C.
    std::stable_sort(members.begin(), members.end(), [&](const StaffPtr& a, const StaffPtr& b) {
        return ascending ? compare(*a, *b) < 0 : compare(*b, *a) < 0;
    });
    return members;
}

std::string UIStaffMenu::SalaryText(const Staff& member) {
    return "\u20AC" + Engine::NumberFormat::Format(member.Salary(), "N0");
}

void UIStaffMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    std::vector<StaffPtr> members;
    // Without a team editor or an edited team the member list stays empty, and the table is built
    // with no rows.
    if (const UITeamMenu* editor = uiTeamMenu.Get(); editor != nullptr && editor->team) {
        members = editor->team->Staff();
        // Null entries must go here, because the sorting and the row callbacks below dereference
        // each member unchecked.
        std::erase_if(members, [](const StaffPtr& member) { return !member || !member->created; });
    }
    members = Sorted(std::move(members), info);
    UIList* list = List();
    if (list == nullptr) {
        Engine::Log::Error("Staff table {} has no list at {}", transform->Path(), ListPath);
        return;
    }
    // Both callbacks can run after this method has returned, so they hold a handle and check it
    // instead of keeping this.
    const Engine::Handle<UIStaffMenu> self = SelfAs<UIStaffMenu>();
    list->Build<StaffPtr>(
        members,
        [self](const StaffPtr& member) {
            UIStaffMenu* screen = self.Get();
            if (screen == nullptr)
                return;
            if (GameUI* global = screen->ui.Get())
                global->Click();
            // Remembered so that the table built after the editor closes can scroll back to the
            // row the player tapped.
            screen->autoScrollToStaff = member->FullName();
            screen->OpenEditor(*member);
        },
        [self](const StaffPtr& member, Engine::GameObject& row, int position) {
            if (UIStaffMenu* screen = self.Get())
                screen->DecorateRow(member, row, position);
        });
}

void UIStaffMenu::DecorateRow(const StaffPtr& member, Engine::GameObject& row, int position) {
    TableRows::StripeRow(row, position);
    TableRows::SetTextAt(row, "First", member->firstName);
    TableRows::SetTextAt(row, "Last", Kelm::ToUpperText(member->lastName));
    TableRows::SetTextAt(row, "Role", member->Info().roleName);
    TableRows::SetTextAt(row, "Salary", SalaryText(*member));
    if (auto* flag = TableRows::ComponentAt<Engine::Image>(row, "Flag"))
        GameUI::UpdateFlag(*flag, member->country());
    // Cleared at the first match, so one build scrolls once and later builds leave the position
    // alone. Of two members with the same full name, the row decorated first wins.
    if (!autoScrollToStaff.empty() && autoScrollToStaff == member->FullName()) {
        if (UIList* list = List())
            list->ScrollTo(row);
        autoScrollToStaff.clear();
    }
    if (const UITable* table = Table())
        table->FormatRow(row);
}

// The editor clones the member, so passing the team's own record is fine: typing in the editor
// does not reach it. This object is handed over as the listener for OnStaffSaved.
void UIStaffMenu::OpenEditor(const Staff& member) {
    LookUp();
    if (UIStaffEditMenu* editor = uiStaffEditMenu.Get())
        editor->ShowEditStaff(member, gameObject);
}

void UIStaffMenu::CreateNewStaffTap() {
    LookUp();
    Vendor* store = vendor.Get();
    const UITeamMenu* editor = uiTeamMenu.Get();
    if (GameUI* global = ui.Get())
        global->Click();
    if (store == nullptr || editor == nullptr || !editor->team)
        return;
    const std::shared_ptr<Kelm::Team> team = editor->team;
    // A team without a country gets members of the player's country.
    const Kelm::Country country = team->country();
    const StaffPtr member = store->NewStaff(
        country.code.empty() ? std::nullopt : std::optional<Kelm::Country>(country));
    // Must be set before OpenEditor, since the editor clones the member and would not see a later
    // change. The editor asks the member for his team to check the role limit and to charge his
    // pay.
    member->teamId = team->id;
    OpenEditor(*member);
    if (auto* tip = TableRows::ComponentAt<Engine::CanvasGroup>(*gameObject, AddTipPath))
        GameUI::HideCanvasGroup(*tip, true, 0.0f);
}

// Recruiting and firing move money as well as members, so the money label is refreshed along with
// the table. The message is then passed on to the team menu's own object.
void UIStaffMenu::OnStaffSaved() {
    OnShowMenuTeam();
    if (UITeamMenu* editor = uiTeamMenu.Get()) {
        editor->UpdateKredosLabel();
        editor->gameObject->SendMessage("OnStaffSaved");
    }
}

TAVRIN_REGISTER_COMPONENT(UIStaffMenu);
TAVRIN_SCREEN_CONTRACT(UIStaffMenu);

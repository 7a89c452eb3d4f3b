/*
 * Lists riders from the store as a table whose controls depend on `menuEnclosing`, the mode of the
 * screen it sits in. A build filters the store's riders, sorts them, caps their number and hands
 * the result to a UIList, which calls back to fill rows, place team headings and report taps. The
 * last build request is kept, so a changed search text can repeat it with the same sort. Headings
 * depend on state reset at the start of a build and on riders of one team standing next to each
 * other. Taps and row buttons go to a listener object, a callback, an editor or a card screen, and
 * reach the table through handles that may have expired.
 */
#include "Scripts/UI/Menus/UIRidersMenu.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/Rating.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/UI/UITable.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

using Engine::GameObject;
using Kelm::Rider;
using Kelm::Team;

namespace {

using TableRows::CompareText;
using TableRows::ComponentAt;
using TableRows::SetTextAt;

int Sign(double x, double y) {
    // NaN sorts after every number and equal to NaN, so the order stays strict and weak.
    const bool nx = std::isnan(x), ny = std::isnan(y);
    // In this branch at least one side is NaN, so `nx == ny` means both are. Sign(NaN, 5) gives 1,
    // Sign(5, NaN) gives -1 and Sign(NaN, NaN) gives 0.
    if (nx || ny)
        return nx == ny ? 0 : (nx ? 1 : -1);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Compares the shared pointers, so a rider is found only if the list holds the same object; a copy
// with equal data does not match.
bool Contains(const std::vector<UIRidersMenu::RiderPtr>& list, const UIRidersMenu::RiderPtr& r) {
    return std::find(list.begin(), list.end(), r) != list.end();
}

// The modes in which ShowTeamRoster agrees to sort. A new table mode has to be added here, or its
// roster request ends in the warning.
bool IsTableMode(const std::string& mode) {
    return mode == "Team" || mode == "SearchRoster" || mode == "SearchSelectRoster" ||
           mode == "SearchSelectRosterRace" || mode == "Roster";
}

// A path without a CanvasGroup is skipped, so a row template may leave out a control its mode
// would otherwise show or hide. The duration of 0 asks for the change without a fade.
void ShowGroup(const GameObject& root, std::string_view path, bool shown) {
    if (auto* group = ComponentAt<Engine::CanvasGroup>(root, path))
        GameUI::ToggleCanvasGroup(*group, shown, 0.0f);
}

void ShowImage(const GameObject& root, std::string_view path, bool shown) {
    if (auto* image = ComponentAt<Engine::Image>(root, path))
        image->SetEnabled(shown);
}

}  // namespace

// The strings are the names under which fields and messages are bound, separate from the C++
// names. Renaming a method leaves its message name alone; changing a string breaks whoever uses
// that name.
void UIRidersMenu::Reflect(Engine::TypeBuilder<UIRidersMenu>& t) {
    t.Field("messageName", &UIRidersMenu::messageName)
        .Field("menuEnclosing", &UIRidersMenu::menuEnclosing)
        .Field("teamFilter", &UIRidersMenu::teamFilter)
        .Field("nameFilter", &UIRidersMenu::nameFilter)
        .Field("listenerGob", &UIRidersMenu::listenerGob)
        .Field("overrideRiderClick", &UIRidersMenu::overrideRiderClick)
        .Field("autoScrollOnClick", &UIRidersMenu::autoScrollOnClick)
        .Field("hideAlwaysShowRidersOnSearch", &UIRidersMenu::hideAlwaysShowRidersOnSearch)
        .Field("limitResults", &UIRidersMenu::limitResults)
        .Field("usernameInputFilter", &UIRidersMenu::usernameInputFilter)
        .Field("teamHeadingGob", &UIRidersMenu::teamHeadingGob)
        .Message("OnBuildTable", &UIRidersMenu::OnBuildTable)
        .Message("RebuildTable", &UIRidersMenu::RebuildTable)
        .Message("OnSearchRosterChanged", &UIRidersMenu::OnSearchRosterChanged)
        .Message("CreateNewRiderTap", &UIRidersMenu::CreateNewRiderTap)
        .Message("OnShowMenuRiders", &UIRidersMenu::OnShowMenuRiders)
        .Message("OnShowMenuTeam", &UIRidersMenu::OnShowMenuTeam)
        .Message("OnShowMenuRoster", &UIRidersMenu::OnShowMenuRoster);
}

std::vector<ScreenPath> UIRidersMenu::RequiredPaths(const UIRidersMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
}

void UIRidersMenu::Awake() {
    LookUp();
}

// A negative `searchToken` means not subscribed. Testing it keeps a second run from adding a
// second listener, which would rebuild the table twice per change.
void UIRidersMenu::Start() {
    LookUp();
    // The search field reports every change; the owner may also call in after clearing it.
    if (Engine::InputField* field = usernameInputFilter.Get();
        field != nullptr && searchToken < 0) {
        // The listener holds a handle instead of `this`, so a change reported after the table is
        // gone finds nothing and does nothing.
        const Engine::Handle<UIRidersMenu> self = SelfAs<UIRidersMenu>();
        searchToken = field->onValueChanged.AddListener([self](const std::string&) {
            if (UIRidersMenu* table = self.Get())
                table->OnSearchRosterChanged();
        });
    }
}

// Undoes the subscription made in Start. The token goes back to -1 even when the field has already
// gone, so it never names a listener that was removed.
void UIRidersMenu::OnDestroy() {
    if (Engine::InputField* field = usernameInputFilter.Get(); field != nullptr && searchToken >= 0)
        field->onValueChanged.RemoveListener(searchToken);
    searchToken = -1;
}

// Called again before builds, taps and rider creation, because the start interface or its menus
// may not have been found earlier. The two editor handles are searched for only while they are
// empty.
void UIRidersMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (GameUI* start = startUI.Get()) {
        if (!uiRiderMenu) {
            if (GameObject* editor = start->GetMenu("Rider"))
                uiRiderMenu = editor->GetComponent<UIRiderMenu>();
        }
        if (!uiTeamMenu) {
            if (GameObject* team = start->GetMenu("Team"))
                uiTeamMenu = team->GetComponent<UITeamMenu>();
        }
    }
}

UITable* UIRidersMenu::Table() const {
    return ComponentAt<UITable>(*gameObject, TablePath);
}

UIList* UIRidersMenu::List() const {
    return ComponentAt<UIList>(*gameObject, ListPath);
}

void UIRidersMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// --- Operations ---------------------------------------------------------------------

void UIRidersMenu::ShowTeamRoster(const std::string& sortBy) {
    // Outside the table modes the request is logged and dropped. OnShowMenuRiders goes straight to
    // the UITable and so is not held to this check.
    if (!IsTableMode(menuEnclosing)) {
        Engine::Log::Warning("Can not display team roster with menu enclosing set to: {} / {}",
                             menuEnclosing, gameObject->name);
        return;
    }
    if (UITable* table = Table())
        table->SortBy(sortBy, TableSortMode::Unspecified);
}

void UIRidersMenu::OnShowMenuRiders() {
    if (UITable* table = Table())
        table->SortBy("lastName", TableSortMode::Unspecified);
}

void UIRidersMenu::OnShowMenuTeam() {
    // The menu "Team" is announced to every screen of the start interface. The entrant tables
    // of the race screens have no last-name column and keep the order their screen gives.
    if (menuEnclosing == "SearchSelectRosterRace")
        return;
    ShowTeamRoster("lastName");
}

void UIRidersMenu::OnShowMenuRoster() {
    ShowTeamRoster("name");
}

void UIRidersMenu::RebuildTable() {
    // Passes a copy because OnBuildTable assigns its argument to `lastTableBuildInfo`; a reference
    // into that same object would make it assign to itself and tie the running build to the stored
    // value.
    if (lastTableBuildInfo)
        OnBuildTable(TableBuildInfo(*lastTableBuildInfo));
}

void UIRidersMenu::OnSearchRosterChanged() {
    const Engine::InputField* field = usernameInputFilter.Get();
    if (field == nullptr)
        return;
    // A rebuild needs the sort key and direction of an earlier build. Before the first one this
    // returns without touching `nameFilter`, so text typed that early is not taken over here.
    if (!lastTableBuildInfo) {
        Engine::Log::Error("Can not rebuild as it wasn't built to begin with");
        return;
    }
    nameFilter = field->text;
    RebuildTable();
}

void UIRidersMenu::RestoreScrollPosition() {
    if (UIList* list = List())
        list->RestoreScrollPosition();
}

void UIRidersMenu::CreateNewRiderTap() {
    LookUp();
    Click();
    Vendor* store = vendor.Get();
    if (store == nullptr)
        return;
    // The store creates the rider and the editor receives that same object. OnBuildTable lists it
    // only once its `created` flag is set.
    RiderPtr rider = store->NewRider();
    UIRiderMenu* editor = uiRiderMenu.Get();
    if (editor == nullptr) {
        Engine::Log::Warning("Riders table: no rider editor to open the new rider in");
        return;
    }
    editor->ShowRider(rider);
}

// --- Filter and sort ----------------------------------------------------------------

bool UIRidersMenu::IsAlwaysShown(const RiderPtr& rider) const {
    return Contains(alwaysShowRiders, rider) || Contains(alwaysShowRidersAlpha, rider);
}

// The tests run in order of precedence: always-shown riders, hidden riders, team filter, then name
// search. Moving one changes which list wins for a rider who is on several.
bool UIRidersMenu::FilterRider(const RiderPtr& rider) const {
    if (!rider)
        return false;
    // Always-shown riders skip the remaining tests, even the hide list. Only when
    // `hideAlwaysShowRidersOnSearch` is set and a team or name filter is active must they pass the
    // same tests as other riders.
    if (IsAlwaysShown(rider) &&
        ((teamFilter.empty() && nameFilter.empty()) || !hideAlwaysShowRidersOnSearch))
        return true;
    if (Contains(alwaysHideRiders, rider))
        return false;
    if (!teamFilter.empty()) {
        const std::shared_ptr<Team> team = rider->team();
        if (!team || team->id != teamFilter)
            return false;
    }
    // Without a search text the two selection modes list nobody beyond the always-shown riders
    // accepted above, even if a team filter is set. The other modes list whoever has passed so
    // far.
    if (nameFilter.empty())
        return menuEnclosing != "SearchSelectRoster" && menuEnclosing != "SearchSelectRosterRace";
    // Both sides are upper-cased, so case does not matter and a match may start anywhere: "ann"
    // finds "Joanna". Rider name and team name are searched separately, so a text spanning the two
    // finds nothing.
    const std::string needle = Kelm::ToUpperText(nameFilter);
    return Kelm::ToUpperText(rider->FullNameNatural()).find(needle) != std::string::npos ||
           Kelm::ToUpperText(rider->TeamName()).find(needle) != std::string::npos;
}

// Compares the Team objects by address, not by id or name, so rider and campaign must share the
// same Team instance.
bool UIRidersMenu::IsCareerRider(const Rider& rider) {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Team> career = campaign != nullptr ? campaign->team() : nullptr;
    return rider.team().get() == career.get();
}

// Builds the text that orders riders before the chosen column does. The race mode puts GroupFirst
// before the career team and GroupLast before riders without a team; "SearchRoster" assigns the
// two prefixes the other way round. The team name stays in the key so that teammates end up side
// by side, which DecorateHeading needs.
std::string UIRidersMenu::GroupKey(const Rider& rider) const {
    const std::shared_ptr<Team> team = rider.team();
    const std::string name = team ? team->name : std::string();
    if (menuEnclosing == "SearchSelectRosterRace") {
        if (IsCareerRider(rider))
            return GroupFirst + name;
        if (!team)
            return GroupLast + name;
    } else if (menuEnclosing == "SearchRoster") {
        if (!team)
            return GroupFirst + name;
        if (IsCareerRider(rider))
            return GroupLast + name;
    }
    return name;
}

int UIRidersMenu::CompareRiders(const Rider& a, const Rider& b, const std::string& sortBy,
                                bool ascending) const {
    // Groups are compared with `a` and `b` as given, before the direction is applied. A descending
    // sort therefore reverses riders inside a group but leaves the order of the groups alone.
    if (menuEnclosing == "SearchSelectRosterRace" || menuEnclosing == "SearchRoster") {
        if (const int group = CompareText(GroupKey(a), GroupKey(b)); group != 0)
            return group;
    }
    // Descending order swaps the operands instead of reversing the sorted list, so ties still
    // yield 0 and keep the store's order in both directions. Descending by weight with a at 60 and
    // b at 70 gives Sign(70, 60) = 1, so b comes first. The swap also brings NaN to the front.
    const Rider& x = ascending ? a : b;
    const Rider& y = ascending ? b : a;
    // Roles sort by their enum value, not by the name shown in the row, so reordering the enum
    // changes this column. The same goes for "type" below.
    if (sortBy == "role")
        return Sign(static_cast<int>(x.role), static_cast<int>(y.role));
    if (sortBy == "age")
        return Sign(x.Age(), y.Age());
    if (sortBy == "weight")
        return Sign(x.weight, y.weight);
    if (sortBy == "type")
        return Sign(static_cast<int>(x.DisciplineType()), static_cast<int>(y.DisciplineType()));
    if (sortBy == "salary")
        return Sign(x.salary, y.salary);
    if (sortBy == "fatigue")
        return Sign(x.stats.fatigue, y.stats.fatigue);
    if (sortBy == "name")
        return CompareText(x.FullNameNaturalCapped(), y.FullNameNaturalCapped());
    if (sortBy == "team")
        return CompareText(x.TeamName(), y.TeamName());
    if (sortBy == "lastName")
        return CompareText(x.lastName, y.lastName);
    if (sortBy == "firstName")
        return CompareText(x.firstName, y.firstName);
    if (sortBy == "rating")
        return Sign(x.Rating(), y.Rating());
    // An unknown column makes riders compare equal, which leaves them in the store's order, or in
    // that order within their groups in the two grouped modes.
    return 0;
}

// --- Build --------------------------------------------------------------------------

void UIRidersMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    // Stored before the work starts, so RebuildTable can repeat this request even if the build
    // stops for want of a list.
    lastTableBuildInfo = info;
    const std::string sortBy = info.sortBy;
    const bool ascending = info.ascending;
    std::vector<RiderPtr> riders;
    if (const Vendor* store = vendor.Get()) {
        for (const auto& [id, rider] : store->riders) {
            // Null entries, riders not yet marked created and disabled ones are dropped before
            // FilterRider runs, so being always shown does not bring them back.
            if (rider && rider->created && !rider->disabled && FilterRider(rider))
                riders.push_back(rider);
        }
    }
    // Stable, so riders the comparison holds equal stay in the store's order.
    std::stable_sort(riders.begin(), riders.end(), [&](const RiderPtr& a, const RiderPtr& b) {
        return CompareRiders(*a, *b, sortBy, ascending) < 0;
    });
    // The cap comes after the sort and so keeps the first riders of the chosen order: a limit of
    // 20 on 35 matches keeps the top 20. Zero or a negative limit means no cap.
    if (limitResults > 0 && static_cast<std::size_t>(limitResults) < riders.size())
        riders.resize(static_cast<std::size_t>(limitResults));

    // The heading callback reads these three, so they must be set before Build. `shownRiders`
    // tells it which members are listed, an empty `lastTeam` gives the first row a heading, and a
    // leftover offset would push the new rows down.
    shownRiders = riders;
    lastTeam.reset();
    offsetHeadingY = 0.0f;
    UIList* list = List();
    if (list == nullptr) {
        Engine::Log::Error("Riders table {} has no list at {}", transform->Path(), ListPath);
        return;
    }
    const Engine::Handle<UIRidersMenu> self = SelfAs<UIRidersMenu>();
    // Stays an empty function when no heading template is set, and is passed to Build in that
    // state.
    UIList::LateDecorate<RiderPtr> headings;
    if (teamHeadingGob) {
        headings = [self](const RiderPtr& rider, GameObject& row, int position) {
            UIRidersMenu* table = self.Get();
            return table != nullptr ? table->DecorateHeading(rider, row, position) : 0.0f;
        };
    }
    list->Build<RiderPtr>(
        riders,
        [self](const RiderPtr& rider) {
            if (UIRidersMenu* table = self.Get())
                table->TapRow(rider);
        },
        [self](const RiderPtr& rider, GameObject& row, int position) {
            if (UIRidersMenu* table = self.Get())
                table->DecorateRow(rider, row, position);
        },
        headings);
}

// Adds a listener and removes none, so calling it twice for one button makes a tap run both
// actions. A missing button is skipped, and the action runs only while the table still exists.
void UIRidersMenu::OnTap(GameObject& root, const std::string& path,
                         std::function<void(UIRidersMenu&)> action) {
    auto* button = ComponentAt<Engine::Button>(root, path);
    if (button == nullptr)
        return;
    const Engine::Handle<UIRidersMenu> self = SelfAs<UIRidersMenu>();
    button->onClick.AddListener([self, action = std::move(action)] {
        if (UIRidersMenu* table = self.Get())
            action(*table);
    });
}

void UIRidersMenu::DecorateRole(const RiderPtr& rider, GameObject& container) {
    SetTextAt(container, "Role/Role", Vendor::GetTeamRoleName(rider->role));
    const bool editable = IsCareerRider(*rider);
    // The previous button steps the role by -1 and the next button by 1; both share the code
    // below.
    for (const auto& entry : {std::pair{"Role/ButtonPrev", -1}, {"Role/ButtonNext", 1}}) {
        const char* path = entry.first;
        const int step = entry.second;
        auto* button = ComponentAt<Engine::Button>(container, path);
        if (button == nullptr)
            continue;
        // Only riders of the career team can have their role changed here. The listener is added
        // in either case, so this flag is what blocks the others.
        button->interactable = editable;
        // The label is kept as a handle because the tap comes later, when the row may be gone. The
        // role then still changes and only the text update is skipped.
        const Engine::Handle<GameObject> label =
            container.transform.Find("Role/Role") != nullptr
                ? container.transform.Find("Role/Role")->gameObject->Self()
                : Engine::Handle<GameObject>{};
        OnTap(container, path, [rider, step, label](UIRidersMenu& table) {
            table.Click();
            // Changes the shared rider object directly. Only this label is refreshed: a table
            // sorted by role keeps its order until the next build.
            rider->CycleRole(step);
            if (GameObject* shown = label.Get()) {
                if (auto text = shown->GetComponent<Engine::Text>())
                    text->SetPlainText(Vendor::GetTeamRoleName(rider->role));
            }
        });
    }
}

void UIRidersMenu::DecorateRow(const RiderPtr& rider, GameObject& row, int position) {
    const std::shared_ptr<Team> team = rider->team();
    const bool career = IsCareerRider(*rider);
    SetTextAt(row, "First Name", rider->firstName);
    SetTextAt(row, "Last Name", Kelm::ToUpperText(rider->lastName));
    SetTextAt(row, "Name", rider->FullNameNaturalCapped());
    // Truncated before formatting, so an age of 27.9 reads 27. Sorting uses the untruncated value,
    // so two riders both shown as 27 can still have a fixed order.
    SetTextAt(row, "Age", Engine::NumberFormat::Format(std::trunc(rider->Age()), "N0"));
    SetTextAt(row, "Salary", "€" + Engine::NumberFormat::Format(rider->salary, "N0"));
    SetTextAt(row, "Type", Vendor::GetRiderDisciplineTypeName(rider->DisciplineType()));
    // Scales the rider's rating by 5 for the widget: 0.8 becomes 4.
    if (auto* rating = ComponentAt<Rating>(row, "Rating"))
        rating->rating = rider->Rating() * 5.0f;
    SetTextAt(row, "Team", team ? team->name : std::string());
    SetTextAt(row, "Weight", Engine::NumberFormat::Format(rider->weight, "0") + " kg");
    // A template with a "RoleContainer" gets the role with its step buttons; any other gets plain
    // text.
    if (Engine::Transform* roles = row.transform.Find("RoleContainer"))
        DecorateRole(rider, *roles->gameObject);
    else
        SetTextAt(row, "Role", Vendor::GetTeamRoleName(rider->role));
    if (auto* fatigue = ComponentAt<Engine::Text>(row, "Fatigue")) {
        const Kelm::Curves* curves = Kelm::Curves::Instance();
        // Fatigue is shown only for the career team; other riders get a white dash, although
        // sorting by fatigue still uses their values. The colour comes from the raw fatigue and
        // the text from GetFatiguePercentage, with white as the fallback when there are no curves.
        if (career) {
            fatigue->SetPlainText(Engine::NumberFormat::Format(rider->GetFatiguePercentage(), "0") +
                                  "%");
            fatigue->color = curves != nullptr
                                 ? curves->fatigueGradient.Evaluate(rider->stats.fatigue)
                                 : Engine::Color::white;
        } else {
            fatigue->SetPlainText("-");
            fatigue->color = Engine::Color::white;
        }
    }
    DecorateModeControls(rider, row);

    TableRows::StripeRow(row, position);
    if (auto* flag = ComponentAt<Engine::Image>(row, "Flag"))
        GameUI::UpdateFlag(*flag, rider->country());
    if (const UITable* table = Table())
        table->FormatRow(row);
    // TapRow sets this name when `autoScrollOnClick` is on. It is not cleared here, so later
    // builds scroll to the same rider again while the name stays set.
    if (!autoScrollToRider.empty() && autoScrollToRider == rider->FullName()) {
        if (UIList* list = List())
            list->ScrollTo(row);
    }
    // Runs after the row's own texts, controls and flag, so the owner's callback can override
    // them.
    if (onDecorate)
        onDecorate(rider, row, position);
}

// Wires the buttons that belong to the current mode. "Roster" and unknown modes match no branch
// and get none. The actions hold the rider by shared pointer, so the rider stays alive as long as
// the listener does.
void UIRidersMenu::DecorateModeControls(const RiderPtr& rider, GameObject& row) {
    if (menuEnclosing == "Team") {
        OnTap(row, "ButtonRemove", [rider](UIRidersMenu& table) {
            if (UITeamMenu* editor = table.uiTeamMenu.Get())
                editor->ShowTerminateRiderFromRoster(rider);
        });
        OnTap(row, "ButtonInfo", [rider](UIRidersMenu& table) {
            table.Click();
            GameUI* start = table.startUI.Get();
            GameObject* card = start != nullptr ? start->GetMenu("RiderCard") : nullptr;
            if (auto* screen =
                    card != nullptr ? card->GetComponent<UIRiderCardMenu>().Get() : nullptr)
                screen->ShowRider(rider);
        });
    } else if (menuEnclosing == "SearchRoster") {
        const UITeamMenu* editor = uiTeamMenu.Get();
        const std::shared_ptr<Team> team = rider->team();
        Engine::Transform* add = row.transform.Find("ButtonAdd");
        // A rider already in the team being edited cannot be signed again, so the button is
        // removed. Teams are matched by name here, unlike the address comparison in IsCareerRider.
        if (add != nullptr && team && editor != nullptr && editor->team &&
            team->name == editor->team->name) {
            UIList::Discard(*add->gameObject);
        } else {
            OnTap(row, "ButtonAdd", [rider](UIRidersMenu& table) {
                if (UITeamMenu* owner = table.uiTeamMenu.Get())
                    owner->ShowSignRiderFromRoster(rider);
            });
        }
        OnTap(row, "ButtonInfo", [rider](UIRidersMenu& table) {
            table.Click();
            Kelm::UIService::ShowRiderCard(rider);
        });
    } else if (menuEnclosing == "SearchSelectRoster") {
        ShowImage(row, "Tick", Contains(alwaysShowRiders, rider));
        SetTextAt(row, "Team", rider->TeamName());
    } else if (menuEnclosing == "SearchSelectRosterRace") {
        // In race mode `alwaysShowRiders` doubles as the list of entrants: membership decides
        // between the add and remove buttons. "PlayAsButton" also requires a rider of the career
        // team.
        const bool entrant = Contains(alwaysShowRiders, rider);
        ShowGroup(row, "AddButton", !entrant);
        ShowGroup(row, "RemoveButton", entrant);
        ShowGroup(row, "PlayAsButton", entrant && IsCareerRider(*rider));
        // Both buttons send the same message, so the listener has to work out the direction from
        // its own state. The table does not change the entrant list itself.
        for (const char* toggle : {"AddButton", "RemoveButton"}) {
            OnTap(row, toggle, [rider](UIRidersMenu& table) {
                table.Click();
                table.SendToListener("OnToggleEntrant", std::any(rider));
            });
        }
        OnTap(row, "PlayAsButton", [rider](UIRidersMenu& table) {
            table.Click();
            table.SendToListener("OnSelectEntrant", std::any(rider));
        });
        // The null test keeps an unset selection from counting as a match. The selected rider's
        // icon fades to 0.1 beside the tick.
        const bool selected = selectedRider && selectedRider == rider;
        ShowImage(row, "PlayAsButton/Tick", selected);
        if (auto* icon = ComponentAt<Engine::CanvasGroup>(row, "PlayAsButton/Icon"))
            icon->alpha = selected ? 0.1f : 1.0f;
    }
}

// Without a live listener the message is dropped silently.
void UIRidersMenu::SendToListener(const char* message, const std::any& argument) const {
    if (GameObject* listener = listenerGob.Get())
        listener->SendMessage(message, argument);
}

// Puts a heading above the first row of each run of teammates and moves the rows down to make
// room. With headings 40 high and rows laid out at 0, -30 and -60, the third starting a new team,
// the first heading sits at 0 and its rows at -40 and -70. The second heading sits at -100 and its
// row at -140.
float UIRidersMenu::DecorateHeading(const RiderPtr& rider, GameObject& row, int position) {
    GameObject* headingTemplate = teamHeadingGob.Get();
    if (headingTemplate == nullptr)
        return 0.0f;
    const std::shared_ptr<Team> team = rider->team();
    float height = 0.0f;
    Engine::RectTransform& rowRect = Engine::RectTransform::Ensure(row);
    // `lastTeam` distinguishes "no row yet" from "no team": a first rider without a team still
    // gets a heading because the optional is empty, not because the pointers differ.
    if (!lastTeam || *lastTeam != team.get()) {
        Engine::Handle<GameObject> heading =
            gameObject->Owner().Scenes().Instantiate(*headingTemplate, row.transform.Parent());
        if (heading) {
            heading->SetActive(true);
            Engine::RectTransform& rect = Engine::RectTransform::Ensure(*heading);
            // The heading takes the row's place, lowered by the headings before it. Its own height
            // is added to the offset only afterwards, so it moves the rows and not itself.
            rect.anchoredPosition = {rowRect.anchoredPosition.x,
                                     rowRect.anchoredPosition.y - offsetHeadingY};
            SetTextAt(*heading, "Team Name", team ? team->name : std::string(NoTeamHeading));
            if (Engine::Transform* mask = heading->transform.Find("JerseysMask")) {
                if (team)
                    GameUI::DecorateClothingMask(*mask->gameObject, team.get());
                else if (auto group = mask->gameObject->GetComponent<Engine::CanvasGroup>())
                    GameUI::HideCanvasGroup(*group, true, 0.0f);
            }
            // The owner's callback also receives headings, together with the first rider of the
            // team, so it must be able to tell a heading object from a row.
            if (onDecorate)
                onDecorate(rider, *heading, position);
            if (auto button = heading->GetComponent<Engine::Button>()) {
                const Engine::Handle<UIRidersMenu> self = SelfAs<UIRidersMenu>();
                button->onClick.AddListener([self, team] {
                    if (UIRidersMenu* table = self.Get())
                        table->Click();
                    Kelm::UIService::ShowTeamCard(team, "");
                });
            }
            if (heading->transform.Find("AddButton") != nullptr &&
                heading->transform.Find("RemoveButton") != nullptr) {
                std::vector<RiderPtr> members;
                // Collects only listed riders. Teammates removed by the filter or the cap are
                // neither counted in `allEntered` nor sent by the heading's buttons.
                for (const RiderPtr& listed : shownRiders) {
                    if (listed->team().get() == team.get())
                        members.push_back(listed);
                }
                const bool allEntered =
                    std::all_of(members.begin(), members.end(),
                                [&](const RiderPtr& r) { return Contains(alwaysShowRiders, r); });
                // The remove button appears only when all listed teammates are entered; if even
                // one is missing, the add button shows instead.
                ShowGroup(*heading, "RemoveButton", allEntered);
                ShowGroup(*heading, "AddButton", !allEntered);
                for (const auto& entry : {std::pair{"AddButton", "OnSelectEntrantPositive"},
                                          {"RemoveButton", "OnSelectEntrantNegative"}}) {
                    const char* path = entry.first;
                    const char* message = entry.second;
                    // The members are captured by value, so a tap acts on the riders listed when
                    // this heading was made. The listener gets one message per rider and a single
                    // refresh at the end, rather than a refresh for each.
                    OnTap(*heading, path, [members, message](UIRidersMenu& table) {
                        table.Click();
                        for (const RiderPtr& member : members)
                            table.SendToListener(message, std::any(member));
                        table.SendToListener("OnRefreshEntrantsTable", {});
                    });
                }
            }
            height = rect.Height();
            offsetHeadingY += height;
        }
        // Set even if no heading could be created, so the team's remaining rows do not try again.
        lastTeam = team.get();
    }
    // The offset is the sum of all headings so far, so rows without a heading of their own move
    // too. The owner's callback runs again here, after the move, and must tolerate being called
    // more than once for a row.
    if (offsetHeadingY > 0.0f) {
        rowRect.anchoredPosition.y -= offsetHeadingY;
        if (onDecorate)
            onDecorate(rider, row, position);
    }
    // The height of the heading added for this row, or 0 if there was none.
    return height;
}

// --- Taps ---------------------------------------------------------------------------

void UIRidersMenu::TapRow(const RiderPtr& rider) {
    LookUp();
    Click();
    if (autoScrollOnClick)
        autoScrollToRider = rider->FullName();
    // The listener and then the callback are told first, before the override test, so
    // `overrideRiderClick` suppresses only the default screens below.
    if (listenerGob && !messageName.empty())
        SendToListener(messageName.c_str(), std::any(rider));
    if (riderClickAction)
        riderClickAction(rider);
    if (overrideRiderClick)
        return;
    const World* world = World::Instance();
    const bool editAll = world != nullptr && world->TEST_EDIT_ALL;
    // The editor opens only for riders of the career team that are not read-only; TEST_EDIT_ALL
    // lifts the read-only condition but not the team one. Everyone else gets the card.
    if (IsCareerRider(*rider) && (!rider->readOnly || editAll)) {
        if (UIRiderMenu* editor = uiRiderMenu.Get())
            editor->ShowRider(rider);
        else
            Engine::Log::Warning("Riders table: no rider editor to open {} in", rider->FullName());
        // Returns even when the editor is missing, so an editable rider does not fall back to the
        // card.
        return;
    }
    Kelm::UIService::ShowRiderCard(rider);
}

TAVRIN_REGISTER_COMPONENT(UIRidersMenu);
TAVRIN_SCREEN_CONTRACT(UIRidersMenu);

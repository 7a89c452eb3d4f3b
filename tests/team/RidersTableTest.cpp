/*
 * Drives the riders table through the shared team-screen fixture and checks which riders it lists,
 * in what order, what each row shows and what its controls send. A test sets the table's public
 * state (mode, filters, always-shown and always-hidden riders) and then calls OnBuildTable, since
 * that state is read during a build. The rows are then read back by first name or pressed.
 * RebuildTable repeats the last build with its sort, so it needs an earlier build. Where the table
 * sits inside another screen, TableOwner takes that screen's place and logs the messages in order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Content/Curves.h"
#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/UIList.h"
#include "TeamScreensFixture.h"

using namespace Engine;

namespace {

// The owner screen of an embedded table: notes every message the table sends it.
class TableOwner : public Component {
    TAVRIN_COMPONENT(TableOwner, Component)
public:
    // The table reaches its owner through these message names, not through a typed interface.
    // Renaming a string here would leave the matching method uncalled and the log without its
    // entry.
    static void Reflect(TypeBuilder<TableOwner>& t) {
        t.Message("OnRiderClicked", &TableOwner::Clicked)
            .Message("OnToggleEntrant", &TableOwner::Toggle)
            .Message("OnSelectEntrant", &TableOwner::Select)
            .Message("OnSelectEntrantPositive", &TableOwner::Positive)
            .Message("OnSelectEntrantNegative", &TableOwner::Negative)
            .Message("OnRefreshEntrantsTable", &TableOwner::Refresh);
    }
    using RiderPtr = std::shared_ptr<Kelm::Rider>;
    // The log in order of arrival. Tests compare it whole, so an extra, doubled or reordered
    // message fails as surely as an absent one.
    std::vector<std::string> got;
    void Note(const char* what, const RiderPtr& r) {
        // An entry is the message word and the rider's first name, such as "toggle Bram". The
        // rider is dereferenced, so each rider message has to carry one.
        got.push_back(std::string(what) + " " + r->firstName);
    }
    void Clicked(const RiderPtr& r) { Note("clicked", r); }
    void Toggle(const RiderPtr& r) { Note("toggle", r); }
    void Select(const RiderPtr& r) { Note("select", r); }
    void Positive(const RiderPtr& r) { Note("positive", r); }
    void Negative(const RiderPtr& r) { Note("negative", r); }
    void Refresh() { got.push_back("refresh"); }
};
TAVRIN_REGISTER_COMPONENT(TableOwner);

}  // namespace

TEST_F(TeamScreens, EveryColumnSortsBothWaysAndAnUnknownOneKeepsTheStoredOrder) {
    // Ratings follow the trade value, which here grows with the FTP.
    ASSERT_NE(Kelm::Curves::Instance(), nullptr);
    // A straight line from (0, 0) to (1, 1) makes the trade value rise steadily, so the expected
    // rating order doesn't hang on the curve the content ships with.
    Kelm::Curves::Instance()->riderFtpTradeValueCurve = AnimationCurve::Linear(0, 0, 1, 1);
    abel->stats.ftp = 3.0f;
    carl->stats.ftp = 4.2f;
    bram->stats.ftp = 5.4f;
    // The rating order is pinned down before it is used, because it is not the FTP order: Carl at
    // 4.2 still rates below Abel at 3.0. If the setup drifted, these asserts would stop the test
    // here instead of letting the sort take the blame.
    ASSERT_LT(carl->Rating(), abel->Rating());
    ASSERT_LT(abel->Rating(), bram->Rating());
    struct Case {
        const char* column;
        Names ascending;
    };
    // The stored order is Carl, Abel, Bram, as the unknown column shows. Ascending rating gives
    // that same order, so only its descending pass tells a working rating sort from no sort. By
    // team, Bram comes first because he has none, then Alder Racing, then Team Kestrel.
    const Case cases[] = {
        {"role", {"Bram", "Carl", "Abel"}},     {"age", {"Abel", "Bram", "Carl"}},
        {"weight", {"Abel", "Carl", "Bram"}},   {"type", {"Carl", "Abel", "Bram"}},
        {"salary", {"Bram", "Carl", "Abel"}},   {"fatigue", {"Abel", "Bram", "Carl"}},
        {"name", {"Abel", "Bram", "Carl"}},     {"team", {"Bram", "Abel", "Carl"}},
        {"lastName", {"Bram", "Carl", "Abel"}}, {"firstName", {"Abel", "Bram", "Carl"}},
        {"rating", {"Carl", "Abel", "Bram"}},   {"nope", {"Carl", "Abel", "Bram"}},
    };
    UIRidersMenu& table = TableAt(RidersList);
    for (const Case& c : cases) {
        table.OnBuildTable(TableBuildInfo(c.column, true));
        EXPECT_EQ(FirstNames(table), c.ascending) << c.column;
        Names descending = c.ascending;
        // An unknown column has no key to turn round, so both directions must give the stored
        // order and the expectation is left unreversed.
        if (std::string(c.column) != "nope")
            std::reverse(descending.begin(), descending.end());
        table.OnBuildTable(TableBuildInfo(c.column, false));
        EXPECT_EQ(FirstNames(table), descending) << c.column << " descending";
    }
}

TEST_F(TeamScreens, TextColumnsIgnoreCaseAndNaNValuesSortLast) {
    // Comparing raw characters would put capitals first and give Dalton, Eder, de Vries. Ignoring
    // case gives Dalton, de Vries, Eder, which is Bram, Abel, Carl.
    abel->lastName = "de Vries";
    bram->lastName = "Dalton";
    carl->lastName = "Eder";
    // Bram's fatigue normally falls between Abel's and Carl's. NaN compares false with every
    // number, which would break the strict ordering a sort relies on, so the table needs a fixed
    // place for it: the end.
    bram->stats.fatigue = std::numeric_limits<float>::quiet_NaN();
    UIRidersMenu& table = TableAt(RidersList);
    table.OnBuildTable(TableBuildInfo("lastName", true));
    EXPECT_EQ(FirstNames(table), (Names{"Bram", "Abel", "Carl"}));
    table.OnBuildTable(TableBuildInfo("fatigue", true));
    EXPECT_EQ(FirstNames(table), (Names{"Abel", "Carl", "Bram"}));
}

TEST_F(TeamScreens, TheSearchModesGroupByTeamBeforeTheColumn) {
    // With Dirk in Abel's team and Emil without one like Bram, two groups hold two riders each, so
    // the order inside a group can be seen apart from the order of the groups.
    auto dirk = AddRider("r4", "Dirk", "Zand", "alder");
    auto emil = AddRider("r5", "Emil", "Adams", "");
    UIRidersMenu& table = TableAt(SearchTable);
    ASSERT_EQ(table.menuEnclosing, "SearchRoster");
    // Teamless first, other teams by name, the career team last.
    table.OnBuildTable(TableBuildInfo("lastName", true));
    EXPECT_EQ(FirstNames(table), (Names{"Bram", "Emil", "Abel", "Dirk", "Carl"}));
    // Descending turns the names only inside each group: Emil Adams now precedes Bram Aalto and
    // Dirk Zand precedes Abel Cruz. The groups themselves stay where they were.
    table.OnBuildTable(TableBuildInfo("lastName", false));
    EXPECT_EQ(FirstNames(table), (Names{"Emil", "Bram", "Dirk", "Abel", "Carl"}));
    // Choosing riders for a race: the career team first, teamless riders last.
    table.menuEnclosing = "SearchSelectRosterRace";
    // The filter test further down shows that SearchSelectRoster with no search text lists just
    // the always-shown riders. All five are put in that list here so that the race mode has every
    // group to order.
    table.alwaysShowRiders = {carl, abel, bram, dirk, emil};
    table.OnBuildTable(TableBuildInfo("lastName", true));
    EXPECT_EQ(FirstNames(table), (Names{"Carl", "Abel", "Dirk", "Bram", "Emil"}));
}

TEST_F(TeamScreens, WithoutACareerTeamTeamlessRidersCountAsTheCareerTeam) {
    // Clearing the team id leaves the player without a career team, while Carl keeps his place in
    // Team Kestrel.
    store->myPlayerData->campaign.teamId.clear();
    UIRidersMenu& table = TableAt(SearchTable);
    table.menuEnclosing = "SearchSelectRosterRace";
    table.alwaysShowRiders = {carl, abel, bram};
    // An unknown column sorts nothing inside the groups, so the result comes from the grouping
    // alone: Bram in the career team's leading place, then Alder Racing, then Team Kestrel.
    table.OnBuildTable(TableBuildInfo("nope", true));
    EXPECT_EQ(FirstNames(table), (Names{"Bram", "Abel", "Carl"}));
    EXPECT_TRUE(UIRidersMenu::IsCareerRider(*bram));
    EXPECT_FALSE(UIRidersMenu::IsCareerRider(*carl));
}

TEST_F(TeamScreens, TheFilterAdmitsRidersByListsTeamAndSearch) {
    struct Case {
        const char* what;
        const char* mode;
        std::string teamFilter, nameFilter;
        bool hideAlwaysShownOnSearch;
        Names expected;
    };
    // Bram is on both the always-shown and the always-hidden list in every case. With no filters
    // showing wins, so he is listed. A team filter or a search drops him, unless
    // hideAlwaysShownOnSearch is false. That is why searching "a" gives Abel and Carl in one case
    // and all three in the next.
    const Case cases[] = {
        {"everyone", "Team", "", "", true, {"Abel", "Bram", "Carl"}},
        {"a team", "Team", "career", "", true, {"Carl"}},
        {"name, any case", "Team", "", "cRuZ", true, {"Abel"}},
        {"first and last name", "Team", "", "carl b", true, {"Carl"}},
        {"team name", "Team", "", "kestrel", true, {"Carl"}},
        {"no match", "Team", "", "xyz", true, {}},
        {"selection with no search", "SearchSelectRoster", "", "", true, {"Bram"}},
        {"selection searched", "SearchSelectRoster", "", "a", true, {"Abel", "Carl"}},
        {"always-shown kept in a search",
         "SearchSelectRoster",
         "",
         "a",
         false,
         {"Abel", "Bram", "Carl"}},
        {"always-shown beats the team filter only without filters",
         "Team",
         "alder",
         "",
         true,
         {"Abel"}},
    };
    UIRidersMenu& table = TableAt(RosterTable);
    for (const Case& c : cases) {
        // Every input is written again on each pass, so no case inherits a mode or filter from the
        // one before it.
        table.menuEnclosing = c.mode;
        table.teamFilter = c.teamFilter;
        table.nameFilter = c.nameFilter;
        table.hideAlwaysShowRidersOnSearch = c.hideAlwaysShownOnSearch;
        table.alwaysShowRiders = {bram};
        table.alwaysHideRiders = {bram};
        table.OnBuildTable(TableBuildInfo("firstName", true));
        EXPECT_EQ(FirstNames(table), c.expected) << c.what;
    }
}

TEST_F(TeamScreens, HiddenAndUncreatedRidersStayOutEvenWhenAlwaysShown) {
    UIRidersMenu& table = TableAt(RosterTable);
    table.menuEnclosing = "SearchSelectRoster";
    // All three riders are on the always-shown list, so what removes Abel and Bram must be their
    // own state. Carl is on the hidden list as well and still appears: being shown outranks being
    // hidden, but not being uncreated or disabled.
    table.alwaysShowRidersAlpha = {abel, bram, carl};
    abel->created = false;
    bram->disabled = true;
    table.alwaysHideRiders = {carl};
    table.OnBuildTable(TableBuildInfo("firstName", true));
    EXPECT_EQ(FirstNames(table), (Names{"Carl"}));
    table.alwaysShowRidersAlpha.clear();
    // RebuildTable takes no sort, so it reuses firstName ascending from the build above. With the
    // shown list empty and no search text, the selection mode has nobody left to list.
    table.RebuildTable();
    EXPECT_EQ(FirstNames(table), (Names{}));
}

TEST_F(TeamScreens, ALimitKeepsTheFirstRowsAfterSorting) {
    // Counting from 100 keeps every number three digits long, so text order equals number order.
    // With plain counters "Extra10" would sort before "Extra9".
    for (int i = 0; i < 22; ++i)
        AddRider("x" + std::to_string(i), "Extra" + std::to_string(100 + i), "Zed", "");
    UIRidersMenu& table = TableAt(RidersList);
    table.limitResults = 10;
    table.OnBuildTable(TableBuildInfo("firstName", true));
    const Names names = FirstNames(table);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "Abel");
    // Of 25 riders, ten remain: Abel, Bram and Carl, then Extra100 to Extra106. The extras were
    // added last, so cutting the list before sorting would give other names.
    EXPECT_EQ(names.back(), "Extra106");
}

TEST_F(TeamScreens, RowsShowEachColumnAndAlternateTheirGrey) {
    // Seven digits need two thousands separators, which checks the grouping beyond its first step.
    abel->salary = 1234567;
    UIRidersMenu& table = TableAt(RidersList);
    table.OnBuildTable(TableBuildInfo("firstName", true));
    GameObject& row = RowOf(table, "Abel");
    EXPECT_EQ(TextIn(row, "Last Name"), "CRUZ");
    EXPECT_EQ(TextIn(row, "Team"), "Alder Racing");
    EXPECT_EQ(TextIn(row, "Age"), "22");
    EXPECT_EQ(TextIn(row, "Type"), "Climber");
    EXPECT_EQ(TextIn(row, "Weight"), "64 kg");
    EXPECT_EQ(TextIn(row, "Role"), "Free Rider");
    EXPECT_EQ(TextIn(row, "Salary"), "€1,234,567");
    EXPECT_EQ(TextIn(row, "Fatigue"), "-");  // not a career rider
    EXPECT_EQ(TextIn(RowOf(table, "Carl"), "Fatigue"), "50%");
    EXPECT_EQ(TextIn(RowOf(table, "Bram"), "Team"), "");
    const std::vector<GameObject*> rows = Rows(table);
    // The first row has the darker grey of 35 and the second the lighter one of 55, both as parts
    // of 255. For the third row only full opacity is checked.
    EXPECT_FLOAT_EQ(rows[0]->GetComponent<Image>()->color.r, 35.0f / 255.0f);
    EXPECT_FLOAT_EQ(rows[1]->GetComponent<Image>()->color.r, 55.0f / 255.0f);
    EXPECT_FLOAT_EQ(rows[2]->GetComponent<Image>()->color.a, 1.0f);
}

TEST_F(TeamScreens, RoleButtonsCycleOnlyCareerRidersAndSaveNothing) {
    start->ShowMenuImmediate("Riders");
    UIRidersMenu& table = TableAt(RidersList);
    // A row template with role buttons.
    GameObject& rowTemplate = *table.List()->listItemTemplate;
    Handle<GameObject> box = runtime.CreateObject("RoleContainer", &rowTemplate.transform);
    Handle<GameObject> role = runtime.CreateObject("Role", &box->transform);
    runtime.CreateObject("Role", &role->transform)->AddComponent<Text>();
    for (const char* name : {"ButtonPrev", "ButtonNext"})
        runtime.CreateObject(name, &role->transform)->AddComponent<Button>();
    table.OnBuildTable(TableBuildInfo("firstName", true));
    GameObject& carlRow = RowOf(table, "Carl");
    EXPECT_EQ(TextIn(carlRow, "RoleContainer/Role/Role"), "Domestique");
    Press(carlRow, "RoleContainer/Role/ButtonNext");
    // The row is not built again after the press, so its text must have been updated in place. The
    // rider's own role changes with it, from Domestique to Free Rider, and ButtonPrev takes it
    // back.
    EXPECT_EQ(
        carlRow.transform.Find("RoleContainer/Role/Role")->gameObject->GetComponent<Text>()->text,
        "Free Rider");
    EXPECT_EQ(carl->role, Kelm::TeamRole::FreeRider);
    Press(carlRow, "RoleContainer/Role/ButtonPrev");
    EXPECT_EQ(carl->role, Kelm::TeamRole::Domestique);
    GameObject& abelRow = RowOf(table, "Abel");
    // Abel rides for Alder Racing. His button is there, but Press reports false and his role stays
    // as it was, so the career team rule holds at the control itself.
    EXPECT_FALSE(abelRow.transform.Find("RoleContainer/Role/ButtonNext")
                     ->gameObject->GetComponent<Button>()
                     ->Press());
    EXPECT_EQ(abel->role, Kelm::TeamRole::FreeRider);
}

TEST_F(TeamScreens, RaceEntrantRowsOfferTheirControlsAndTellTheOwner) {
    start->ShowMenuImmediate("Roster");
    UIRidersMenu& table = TableAt(RosterTable);
    Handle<GameObject> ownerObject = runtime.CreateObject("Owner");
    TableOwner& owner = *ownerObject->AddComponent<TableOwner>();
    GameObject& rowTemplate = *table.List()->listItemTemplate;
    for (const char* name : {"AddButton", "RemoveButton", "PlayAsButton"}) {
        Handle<GameObject> control = runtime.CreateObject(name, &rowTemplate.transform);
        // Each control has a CanvasGroup because the table shows or hides it through alpha. The
        // checks below read that alpha, where 1 is shown and 0 hidden.
        control->AddComponent<CanvasGroup>();
        control->AddComponent<Button>();
    }
    runtime
        .CreateObject("Tick", &rowTemplate.transform.Find("PlayAsButton")->gameObject->transform)
        ->AddComponent<Image>();
    runtime
        .CreateObject("Icon", &rowTemplate.transform.Find("PlayAsButton")->gameObject->transform)
        ->AddComponent<CanvasGroup>();
    table.menuEnclosing = "SearchSelectRosterRace";
    table.listenerGob = ownerObject;
    table.nameFilter = "a";  // Abel, Carl (and Bram's team-less name has an "a" too)
    // In this mode the always-shown riders are the current entrants. Carl and Abel therefore get
    // the remove control, while Bram, found by the search alone, gets the add control.
    table.alwaysShowRiders = {carl, abel};
    // The selected rider is the one the player rides as. His row has the tick on and the icon
    // faded to 0.1, while the other entrant's icon stays at full alpha.
    table.selectedRider = carl;
    table.OnBuildTable(TableBuildInfo("firstName", true));
    const auto alpha = [](const GameObject& row, const char* path) {
        return row.transform.Find(path)->gameObject->GetComponent<CanvasGroup>()->alpha;
    };
    GameObject& carlRow = RowOf(table, "Carl");
    GameObject& abelRow = RowOf(table, "Abel");
    GameObject& bramRow = RowOf(table, "Bram");
    EXPECT_EQ(alpha(carlRow, "AddButton"), 0.0f);
    EXPECT_EQ(alpha(carlRow, "RemoveButton"), 1.0f);
    EXPECT_EQ(alpha(carlRow, "PlayAsButton"), 1.0f);
    EXPECT_EQ(alpha(abelRow, "PlayAsButton"), 0.0f);  // an entrant of another team
    EXPECT_EQ(alpha(bramRow, "AddButton"), 1.0f);
    EXPECT_EQ(alpha(carlRow, "PlayAsButton/Icon"), 0.1f);
    EXPECT_TRUE(
        carlRow.transform.Find("PlayAsButton/Tick")->gameObject->GetComponent<Image>()->Enabled());
    EXPECT_EQ(alpha(abelRow, "PlayAsButton/Icon"), 1.0f);
    Press(bramRow, "AddButton");
    Press(carlRow, "RemoveButton");
    Press(carlRow, "PlayAsButton");
    Press(abelRow, "");
    // Adding and removing send the same toggle message, so the owner has to know whether the rider
    // is entered already. Pressing the row itself, with an empty path, sends the click.
    EXPECT_EQ(owner.got, (Names{"toggle Bram", "toggle Carl", "select Carl", "clicked Abel"}));
}

TEST_F(TeamScreens, HeadingsOpenOncePerTeamAndAddOrRemoveTheWholeTeam) {
    // A second Alder Racing rider shows that a heading opens once per team and not once per row,
    // and that its button acts on more than one rider.
    AddRider("r4", "Dirk", "Zand", "alder");
    start->ShowMenuImmediate("Roster");
    UIRidersMenu& table = TableAt(SearchTable);
    Handle<GameObject> ownerObject = runtime.CreateObject("Owner");
    TableOwner& owner = *ownerObject->AddComponent<TableOwner>();
    GameObject& headingTemplate = *table.teamHeadingGob;
    for (const char* name : {"AddButton", "RemoveButton"}) {
        Handle<GameObject> control = runtime.CreateObject(name, &headingTemplate.transform);
        control->AddComponent<CanvasGroup>();
        control->AddComponent<Button>();
    }
    table.listenerGob = ownerObject;
    table.alwaysShowRiders = {carl};
    table.OnBuildTable(TableBuildInfo("firstName", true));
    const auto top = [](GameObject* o) {
        return o->GetComponent<RectTransform>()->anchoredPosition.y;
    };
    std::vector<GameObject*> all = Rows(table);
    // Anchored y grows upwards, so sorting from the largest y down gives the order seen on screen,
    // whatever order the objects are stored in.
    std::sort(all.begin(), all.end(),
              [&](GameObject* a, GameObject* b) { return top(a) > top(b); });
    Names order;
    std::vector<GameObject*> headings;
    for (GameObject* row : all) {
        // Headings and rider rows share one container. A "Team Name" child is what marks a heading
        // here.
        if (Has(*row, "Team Name")) {
            headings.push_back(row);
            order.push_back("[" + TextIn(*row, "Team Name") + "]");
        } else {
            order.push_back(TextIn(*row, "Name"));
        }
    }
    EXPECT_EQ(order, (Names{"[No Team]", "Bram AALTO", "[Alder Racing]", "Abel CRUZ", "Dirk ZAND",
                            "[Team Kestrel]", "Carl BERG"}));
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(
        headings[0]->transform.Find("JerseysMask")->gameObject->GetComponent<CanvasGroup>()->alpha,
        0.0f);
    // Headings take the place of their team's first row and push every row below them down:
    // nothing overlaps.
    for (std::size_t i = 1; i < all.size(); ++i) {
        // A row's anchored y is taken as its top edge, so its bottom is y less its height. The
        // next row must start there or lower, with 0.01 allowed for float rounding.
        const float bottom = top(all[i - 1]) - all[i - 1]->GetComponent<RectTransform>()->Height();
        EXPECT_LE(top(all[i]), bottom + 0.01f) << i;
    }
    // Carl is entered already: his team's heading removes, the others add.
    const auto alpha = [](GameObject* h, const char* path) {
        return h->transform.Find(path)->gameObject->GetComponent<CanvasGroup>()->alpha;
    };
    EXPECT_EQ(alpha(headings[2], "RemoveButton"), 1.0f);
    EXPECT_EQ(alpha(headings[1], "AddButton"), 1.0f);
    Press(*headings[1], "AddButton");
    Press(*headings[2], "RemoveButton");
    // A heading sends one message per rider and then a single refresh, so the owner can redraw
    // once after the whole team has changed.
    EXPECT_EQ(owner.got,
              (Names{"positive Abel", "positive Dirk", "refresh", "negative Carl", "refresh"}));
}

TEST_F(TeamScreens, ASignableRowHasNoSignButtonForTheEditedTeamsRiders) {
    // The sign button depends on the team being edited, not on the table's own state, so the team
    // has to be set before the build.
    UITeamMenu::Instance()->team = career;
    UIRidersMenu& table = TableAt(SearchTable);
    table.OnBuildTable(TableBuildInfo("firstName", true));
    EXPECT_FALSE(Has(RowOf(table, "Carl"), "ButtonAdd"));
    EXPECT_TRUE(Has(RowOf(table, "Abel"), "ButtonAdd"));
    EXPECT_TRUE(Has(RowOf(table, "Bram"), "ButtonAdd"));
}

TEST_F(TeamScreens, ATapOpensTheCardForRidersThePlayerCannotEdit) {
    start->ShowMenuImmediate("Riders");
    UIRidersMenu& table = TableAt(RidersList);
    UIRiderCardMenu& card = harness.Get<UIRiderCardMenu>("UIStart/RiderCard");
    // Carl is in the career team, so only the read-only flag keeps him from being edited. Abel is
    // ruled out by his team. Both reasons must lead to the card.
    carl->readOnly = true;
    table.OnBuildTable(TableBuildInfo("firstName", true));
    for (const RiderPtr& rider : {carl, abel}) {
        // The tap before has moved on to the card, so the list is shown again before the next row
        // is pressed.
        start->ShowMenuImmediate("Riders");
        Press(RowOf(table, rider->firstName), "");
        EXPECT_EQ(card.rider, rider) << rider->firstName;
        EXPECT_EQ(table.autoScrollToRider, rider->FullName());
    }
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "RiderCard");
}

TEST_F(TeamScreens, TheTableRefusesModesItCannotShowAndRebuildsOnlyOnceBuilt) {
    UIRidersMenu& table = TableAt(RidersList);
    ASSERT_EQ(table.menuEnclosing, "");
    {
        // The inner scope gives each half its own log capture, so the warning and the error are
        // counted apart.
        LogCapture log;
        table.ShowTeamRoster("name");
        // The two spaces after "to:" are where the empty mode is printed. The refusal must also
        // leave no build info behind, or a later rebuild would accept the refused sort.
        EXPECT_EQ(log.Count(LogLevel::Warning,
                            "Can not display team roster with menu enclosing set to:  / Riders"),
                  1);
        EXPECT_FALSE(table.lastTableBuildInfo.has_value());
    }
    UIRidersMenu& search = TableAt(SearchTable);
    LogCapture log;
    // A rebuild repeats the sort of the last build. With none recorded it logs an error and adds
    // no rows.
    search.OnSearchRosterChanged();
    EXPECT_EQ(log.Count(LogLevel::Error, "Can not rebuild as it wasn't built to begin with"), 1);
    EXPECT_TRUE(Rows(search).empty());
}

TEST_F(TeamScreens, TypingInTheSearchFieldFiltersTheBuiltTable) {
    UIRidersMenu& search = TableAt(SearchTable);
    search.OnShowMenuRoster();
    ASSERT_EQ(FirstNames(search).size(), 3u);
    // The roster screen lies over the team editor it is opened from.
    start->ShowMenuImmediate("Team");
    start->ShowMenuImmediate("Roster");
    runtime.Step();
    // Nothing here calls for a rebuild, so typing must both store the filter and redraw the list.
    // "alder" is in no rider's name and finds Abel through his team.
    harness.Type("UIStart/Roster/Panel/InputFieldFilter", "alder");
    EXPECT_EQ(search.nameFilter, "alder");
    EXPECT_EQ(FirstNames(search), (Names{"Abel"}));
}

TEST_F(TeamScreens, ANewRiderWaitsUnlistedForItsFirstSave) {
    UIRidersMenu& table = TableAt(RidersList);
    table.OnBuildTable(TableBuildInfo("firstName", true));
    LogCapture log;
    table.CreateNewRiderTap();
    ASSERT_EQ(store->riders.Size(), 4u);
    // The store now holds four riders, yet a rebuild lists three, so the newcomer is left out by
    // the filter and not merely because the table is stale.
    table.RebuildTable();
    EXPECT_EQ(FirstNames(table), (Names{"Abel", "Bram", "Carl"}));
    // The new rider goes to the rider editor, unnamed.
    UIRiderMenu* editor = runtime.FindObjectOfType<UIRiderMenu>().Get();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->rider);
    EXPECT_TRUE(editor->rider->firstName.empty());
}

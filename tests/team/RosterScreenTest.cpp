/*
 * Runs the roster screen as a player would meet it: opened from the team editor, showing a
 * searchable table of all riders beside the team's own, and closed back to the editor. The fixture
 * points the editor at the career team, and EditTeamRoster then clears the old search, sets the
 * team filter and builds both tables. Menu changes take time, so tests call Settle before they
 * look at the result. Tips are remembered in the player's data, so what a tip does depends on what
 * was shown earlier in the same test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/Menus/UIRosterSignMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "TeamScreensFixture.h"
#include "engine/UI/Text.h"

using namespace Engine;

namespace {

// Column headers are clicked by adding their key to this path, for example "age".
constexpr const char* Header = "UIStart/Riders/Panel/Table/";
constexpr const char* Field = "UIStart/Roster/Panel/InputFieldFilter";
constexpr const char* SaveTip = "UIStart/Team/Panel/TipSave";

}  // namespace

class RosterScreen : public TeamScreens {
protected:
    // The base fixture comes first because it sets up the screens whose instances are fetched
    // here. The editor needs its team before any test calls EditTeamRoster. A failed ASSERT in
    // SetUp makes GoogleTest skip the test body, so tests may use both pointers without checking
    // them.
    void SetUp() override {
        TeamScreens::SetUp();
        editor = UITeamMenu::Instance();
        ASSERT_NE(editor, nullptr);
        editor->team = career;
        screen = UIRosterSignMenu::Instance();
        ASSERT_NE(screen, nullptr);
    }
    // One second lets a menu change finish. Checks made straight after a call could see it half
    // done.
    void Settle() { harness.AdvanceSeconds(1.0f); }
    float Alpha(const std::string& path) const { return harness.Get<CanvasGroup>(path).alpha; }

    UITeamMenu* editor = nullptr;
    UIRosterSignMenu* screen = nullptr;
};

TEST_F(RosterScreen, TheRidersListSortsByTwoColumnsBothWaysThenTheRosterOpensOnACard) {
    // The stand-alone list opens sorted by last name.
    start->ShowMenu("Riders");
    Settle();
    UIRidersMenu& list = TableAt("UIStart/Riders");
    EXPECT_EQ(FirstNames(list), (Names{"Bram", "Carl", "Abel"}));
    ASSERT_TRUE(harness.Click(std::string(Header) + "age"));
    EXPECT_EQ(FirstNames(list), (Names{"Abel", "Bram", "Carl"}));
    ASSERT_TRUE(harness.Click(std::string(Header) + "age"));
    EXPECT_EQ(FirstNames(list), (Names{"Carl", "Bram", "Abel"}));
    // A new column keeps the direction; a second tap turns it.
    ASSERT_TRUE(harness.Click(std::string(Header) + "salary"));
    // The direction is still descending from the second tap on age, so salary opens as Abel, Carl,
    // Bram. The tap after it turns that round.
    EXPECT_EQ(FirstNames(list), (Names{"Abel", "Carl", "Bram"}));
    ASSERT_TRUE(harness.Click(std::string(Header) + "salary"));
    EXPECT_EQ(FirstNames(list), (Names{"Bram", "Carl", "Abel"}));

    // The team editor opens the roster screen: every rider to search among, grouped with
    // teamless riders first and the career team last, and the team's own riders.
    UIRidersMenu& search = TableAt(SearchTable);
    search.nameFilter = "left over";
    // The field is filled without its change event, so the old text sits in both the field and the
    // table's filter and each has to be cleared on its own.
    harness.Get<InputField>(Field).SetTextWithoutNotify("left over");
    editor->EditTeamRoster();
    Settle();
    EXPECT_TRUE(start->IsMenuShowing("Roster"));
    EXPECT_EQ(search.nameFilter, "");
    EXPECT_EQ(harness.Get<InputField>(Field).text, "");
    EXPECT_EQ(FirstNames(search), (Names{"Bram", "Abel", "Carl"}));
    UIRidersMenu& roster = TableAt(RosterTable);
    // The filter holds the team's id, not its shown name "Team Kestrel".
    EXPECT_EQ(roster.teamFilter, "career");
    EXPECT_EQ(FirstNames(roster), (Names{"Carl"}));
    EXPECT_EQ(editor->uiRidersMenuRosterLeft.Get(), &search);
    EXPECT_EQ(editor->uiRidersMenuRosterRight.Get(), &roster);

    // Each release button reads on one line: the roster screen's rows and the team editor's.
    for (const std::string label :
         {std::string(RosterTable) + "/Panel/Riders/Content/Row/ButtonRemove/Label",
          std::string("UIStart/Team/Panel/Tabs/Roster/Riders/Templates/Row/ButtonRemove/Label")}) {
        const Text& text = harness.Get<Text>(label);
        // ShownLines gives the text as laid out, so a label too narrow for its word would show
        // here as two lines.
        EXPECT_EQ(text.ShownLines(), (std::vector<std::string>{"Release"})) << label;
    }

    // Tapping the roster's row opens the card, not the editor.
    ASSERT_TRUE(harness.Tap(std::string(RosterTable) + "/Panel/Riders/Content/Row"));
    Settle();
    EXPECT_EQ(harness.Get<UIRiderCardMenu>("UIStart/RiderCard").rider, carl);
    EXPECT_TRUE(start->IsMenuShowing("RiderCard"));
}

TEST_F(RosterScreen, AShowingRebuildsTheTablesWithTheirLastSortAndSetsTheirTaps) {
    UIRidersMenu& search = TableAt(SearchTable);
    UIRidersMenu& roster = TableAt(RosterTable);
    // Before any build the screen only sets the tap actions.
    screen->OnShowMenuRoster();
    EXPECT_TRUE(Rows(search).empty());
    EXPECT_TRUE(search.riderClickAction && roster.riderClickAction);
    search.OnBuildTable(TableBuildInfo("age", false));
    AddRider("r4", "Dirk", "Zand", "");
    // The search table repeats age descending and picks up Dirk, who was added after its build.
    // The roster table was never built, so it stays empty instead of getting a default sort.
    screen->OnShowMenuRoster();
    EXPECT_EQ(FirstNames(search), (Names{"Dirk", "Bram", "Abel", "Carl"}));
    EXPECT_TRUE(Rows(roster).empty());
    search.riderClickAction(abel);
    EXPECT_EQ(harness.Get<UIRiderCardMenu>("UIStart/RiderCard").rider, abel);
}

TEST_F(RosterScreen, ANewTeamCannotEditItsRoster) {
    auto draft = AddTeam("draft", "Draft Team");
    // A team that is not created yet is refused with a notice, and the roster screen must not open
    // behind it.
    draft->created = false;
    editor->team = draft;
    editor->EditTeamRoster();
    Settle();
    EXPECT_FALSE(start->IsMenuShowing("Roster"));
    EXPECT_EQ(harness.ShownTextOf("GameUI/Notice/Panel/Message"),
              "Please create the team first before editing the roster");
}

TEST_F(RosterScreen, TheFirstTipShowsOnceAndTheSecondAfterASigning) {
    editor->EditTeamRoster();
    Settle();
    EXPECT_EQ(Alpha("UIStart/Roster/Tips/Tip0"), 1.0f);
    EXPECT_EQ(Alpha("UIStart/Roster/Tips/Tip1"), 0.0f);
    EXPECT_TRUE(store->myPlayerData->GetAs<bool>("tip_rsm0"));
    // Signing a rider moves the player on: the first tip goes and the second appears. Both count
    // as seen from then on, so neither reopening the screen nor another signing brings one back.
    screen->OnRiderSigned();
    EXPECT_EQ(Alpha("UIStart/Roster/Tips/Tip0"), 0.0f);
    EXPECT_EQ(Alpha("UIStart/Roster/Tips/Tip1"), 1.0f);
    // Seen tips stay hidden from then on.
    screen->CloseMenu();
    Settle();
    editor->EditTeamRoster();
    Settle();
    EXPECT_EQ(Alpha("UIStart/Roster/Tips/Tip0"), 0.0f);
    EXPECT_EQ(Alpha("UIStart/Roster/Tips/Tip1"), 0.0f);
    screen->OnRiderSigned();
    EXPECT_EQ(Alpha("UIStart/Roster/Tips/Tip1"), 0.0f);
}

// The roster screen lies over the team editor: its Close, a signing's way back to it and a
// release's leave the editor underneath, where the team is saved.
TEST_F(RosterScreen, TheRosterLiesOverTheTeamEditorAndClosesBackToIt) {
    start->ShowMenuImmediate("Team");
    editor->EditTeamRoster();
    Settle();
    EXPECT_TRUE(start->IsMenuShowing("Roster"));
    // Both are showing at once: the roster is an overlay, and the editor remains the primary menu
    // beneath it.
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Team");
    // Whatever shows the screens of a contract over the roster keeps the editor too.
    for (const char* contract : {"SignRider", "TerminateContract"}) {
        // Opening and closing a contract screen on the way back to the roster must not replace the
        // editor as primary menu, or Close would have nothing to return to.
        start->ShowMenu(contract);
        start->HideMenu(contract);
        start->ShowMenu("Roster");
        Settle();
        EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Team") << contract;
    }
    ASSERT_TRUE(harness.Tap("UIStart/Roster/Close"));
    Settle();
    EXPECT_FALSE(start->IsMenuShowing("Roster"));
    EXPECT_TRUE(start->IsMenuShowing("Team"));
    EXPECT_TRUE(harness.Tap("UIStart/Team/Panel/ButtonSave"));
}

TEST_F(RosterScreen, OnlyTheFirstCloseEverShowsTheSaveTip) {
    editor->EditTeamRoster();
    Settle();
    ASSERT_EQ(Alpha(SaveTip), 0.0f);
    ASSERT_TRUE(harness.Click("UIStart/Roster/Close"));
    Settle();
    EXPECT_FALSE(start->IsMenuShowing("Roster"));
    EXPECT_EQ(Alpha(SaveTip), 1.0f);
    EXPECT_TRUE(store->myPlayerData->GetAs<bool>("tip_rsmc"));

    // The tip is hidden by hand, because otherwise it would still be at alpha 1 from the first
    // close and the last check could not tell whether the second close showed it.
    GameUI::HideCanvasGroup(harness.Get<CanvasGroup>(SaveTip), true, 0.0f);
    editor->EditTeamRoster();
    Settle();
    ASSERT_TRUE(harness.Click("UIStart/Roster/Close"));
    Settle();
    EXPECT_EQ(Alpha(SaveTip), 0.0f);
}

TEST_F(RosterScreen, EachTableAnswersTheTeamEditorsShowingByLastName) {
    LogCapture log;
    // Only the editor is shown, with no call to either table, so both builds must come from the
    // tables answering that showing.
    start->ShowMenuImmediate("Team");
    for (const char* path : {SearchTable, RosterTable}) {
        const UIRidersMenu& table = TableAt(path);
        ASSERT_TRUE(table.lastTableBuildInfo.has_value()) << path;
        EXPECT_EQ(table.lastTableBuildInfo->sortBy, "lastName") << path;
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Column ID"), 0);
    // By last name alone the order would be Bram, Carl, Abel. Carl comes last because the search
    // table groups by team first.
    EXPECT_EQ(FirstNames(TableAt(SearchTable)), (Names{"Bram", "Abel", "Carl"}));
}

TEST_F(RosterScreen, TheInfoButtonsOfBothTablesOpenTheCard) {
    editor->EditTeamRoster();
    Settle();
    const UIRiderCardMenu& card = harness.Get<UIRiderCardMenu>("UIStart/RiderCard");
    Press(RowOf(TableAt(SearchTable), "Abel"), "ButtonInfo");
    EXPECT_EQ(card.rider, abel);
    // The first press has opened the card, so the roster is opened again before the second table
    // is used.
    editor->EditTeamRoster();
    Settle();
    Press(RowOf(TableAt(RosterTable), "Carl"), "ButtonInfo");
    EXPECT_EQ(card.rider, carl);
    EXPECT_TRUE(start->IsMenuShowing("RiderCard"));
}

/*
 * Tests the teams table, the card a row opens and the editor reached from either, by driving the
 * booted game's menus and reading back their rows and texts. TeamsTable adds a third team and a
 * fourth rider to the base fixture, then each test shows the table or opens a card directly,
 * clicks or sorts, and checks the rows, the current menu and the objects the screens hold. Changes
 * to teams are made before the screen that shows them is built. The last test needs no game and
 * checks only how a score is formatted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UITeamCardMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/Menus/UITeamsMenu.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/UI/UITable.h"
#include "Scripts/World/World.h"
#include "TeamScreensFixture.h"

using namespace Engine;

namespace {

constexpr const char* Teams = "UIStart/Teams";
constexpr const char* TeamsList = "UIStart/Teams/Panel/Teams";
constexpr const char* Card = "UIStart/TeamCard";
constexpr const char* CardRoster = "UIStart/TeamCard/Panel/Roster";

}  // namespace

// Three teams of the career whose every sortable value differs, so each column puts them in
// an order of its own:
//
//   team          country      riders  ranking    season points
//   Team Kestrel  Belgium      2       Pro Team   300  (the career team)
//   Alder Racing  Netherlands  1       Unranked   500
//   Birch Velo    France       0       World Tour 100
//
// stored in that order.
class TeamsTable : public TeamScreens {
protected:
    // The base must run first, as it creates the career and alder teams changed here. Dirk joins
    // Carl in the career team, giving rider counts of 2, 1 (Abel) and 0; Bram has no team and
    // counts for none.
    void SetUp() override {
        TeamScreens::SetUp();
        birch = AddTeam("birch", "Birch Velo");
        career->countryCode = "BE";
        alder->countryCode = "NL";
        birch->countryCode = "FR";
        career->rankingOverride = "ProTeam";
        alder->rankingOverride = "none";
        birch->rankingOverride = "WorldTour";
        career->seasonPoints = 300;
        alder->seasonPoints = 500;
        birch->seasonPoints = 100;
        dirk = AddRider("r4", "Dirk", "Dahl", "career");
    }

    UITeamsMenu& Screen() const { return harness.Get<UITeamsMenu>(Teams); }
    UITeamCardMenu& CardScreen() const { return harness.Get<UITeamCardMenu>(Card); }

    std::vector<GameObject*> TeamRows() const {
        std::vector<GameObject*> rows;
        for (Transform* child : harness.Get<UIList>(TeamsList).container->transform->Children())
            rows.push_back(child->gameObject);
        return rows;
    }
    // Hides the base fixture's Column, which takes a list path, so within these tests the list is
    // the teams list.
    Names Column(const std::string& element) const {
        Names texts;
        for (GameObject* row : TeamRows())
            texts.push_back(TextIn(*row, element));
        return texts;
    }
    // Needs the exact name, unlike RowOf, and throws if no row has it.
    GameObject& TeamRow(const std::string& name) const {
        for (GameObject* row : TeamRows()) {
            if (TextIn(*row, "Team Name") == name)
                return *row;
        }
        throw std::runtime_error("no row for " + name);
    }
    void ShowTeams() {
        start->ShowMenuImmediate("Teams");
        harness.Advance(2);
    }
    // Goes straight to the table with an explicit direction, so the result does not depend on
    // which way the column was sorted before, as a header tap's does.
    void Sort(const std::string& column, bool ascending) {
        harness.Get<UITable>(std::string(Teams) + "/Panel/Table")
            .SortBy(column, ascending ? TableSortMode::Ascending : TableSortMode::Descending);
    }

    std::shared_ptr<Kelm::Team> birch;
    RiderPtr dirk;
};

TEST_F(TeamsTable, ShowingTheTableListsEveryTeamByNameWithItsValues) {
    ShowTeams();
    // All four columns are read in the same row order, so each index describes one team: index 0
    // is Alder Racing, Unranked, 1 rider, Netherlands.
    EXPECT_EQ(Column("Team Name"), (Names{"Alder Racing", "Birch Velo", "Team Kestrel"}));
    EXPECT_EQ(Column("Ranking"), (Names{"Unranked", "World Tour", "Pro Team"}));
    EXPECT_EQ(Column("Riders"), (Names{"1", "0", "2"}));
    EXPECT_EQ(Column("Country/CountryName"), (Names{"Netherlands", "France", "Belgium"}));
    // Rows alternate dark and light grey from the top.
    const std::vector<GameObject*> rows = TeamRows();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float grey = (i % 2 == 0 ? 35.0f : 55.0f) / 255.0f;
        EXPECT_EQ(rows[i]->GetComponent<Image>()->color, (Color{grey, grey, grey, 1.0f})) << i;
    }
}

TEST_F(TeamsTable, EachColumnSortsByItsOwnValueBothWays) {
    struct Case {
        const char* column;
        Names ascending;
    };
    // No two teams share a value in any column, so the descending order must be the exact reverse
    // and no tie rule comes into play.
    const std::vector<Case> cases = {
        {"teamName", {"Alder Racing", "Birch Velo", "Team Kestrel"}},
        {"country", {"Team Kestrel", "Birch Velo", "Alder Racing"}},
        {"riders", {"Birch Velo", "Alder Racing", "Team Kestrel"}},
        // Unranked first, World Tour last.
        {"ranking", {"Alder Racing", "Team Kestrel", "Birch Velo"}},
    };
    ShowTeams();
    for (const Case& c : cases) {
        Sort(c.column, true);
        EXPECT_EQ(Column("Team Name"), c.ascending) << c.column;
        Sort(c.column, false);
        EXPECT_EQ(Column("Team Name"), Names(c.ascending.rbegin(), c.ascending.rend())) << c.column;
    }
}

TEST_F(TeamsTable, AHeaderTapReversesItsColumnAndAnUnknownColumnKeepsTheStoresOrder) {
    ShowTeams();
    // The table opens sorted by name ascending, so the first tap on that header already turns it
    // to descending.
    ASSERT_TRUE(harness.Click(std::string(Teams) + "/Panel/Table/teamName"));
    EXPECT_EQ(Column("Team Name"), (Names{"Team Kestrel", "Birch Velo", "Alder Racing"}));
    // The store holds Kestrel, Alder, Birch, which differs from the order the tap left, so the
    // match shows that the rows were really rebuilt.
    Screen().OnBuildTable(TableBuildInfo("kredos", false));
    EXPECT_EQ(Column("Team Name"), (Names{"Team Kestrel", "Alder Racing", "Birch Velo"}));
}

TEST_F(TeamsTable, DraftAndDisabledTeamsAreNotListed) {
    auto draft = store->NewTeam();
    // The draft gets a name so that a blank one cannot be the reason it is left out.
    draft->name = "Draft Team";
    AddTeam("gone", "Gone Cycling")->disabled = true;
    ShowTeams();
    EXPECT_EQ(Column("Team Name"), (Names{"Alder Racing", "Birch Velo", "Team Kestrel"}));
}

TEST_F(TeamsTable, OnlyTheCareerTeamsRowCarriesTheMark) {
    ShowTeams();
    for (const auto& team : {career, alder, birch}) {
        // Every row has the mark object and only its opacity differs, so a missing mark is a
        // failure even for the computer teams.
        const auto* mark = TeamRow(team->name).transform.Find(UITeamsMenu::CareerMarkPath);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->gameObject->GetComponent<CanvasGroup>()->alpha,
                  team == career ? 1.0f : 0.0f)
            << team->name;
    }
}

TEST_F(TeamsTable, ARowOpensTheTeamsCardWithItsIdentityAndRoster) {
    ShowTeams();
    // The empty path addresses the row itself rather than an element inside it.
    Press(TeamRow("Team Kestrel"), "");
    UITeamCardMenu& card = CardScreen();
    EXPECT_EQ(card.team, career);
    EXPECT_EQ(card.fromMenu, "");
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "TeamCard");
    // The table remembers the pressed team by name, to scroll back to it when it is next built.
    EXPECT_EQ(Screen().autoScrollToTeam, "Team Kestrel");
    EXPECT_EQ(harness.TextOf(std::string(Card) + "/Panel/Name"), "Team Kestrel");
    EXPECT_EQ(harness.TextOf(std::string(Card) + "/Panel/Ranking"), "Pro Team");
    EXPECT_EQ(harness.TextOf(std::string(Card) + "/Panel/StaffScore"), "0%");
    // Placing follows season points: Alder Racing's 500 come before the career team's 300, and
    // Birch Velo's 100 after.
    EXPECT_EQ(harness.TextOf(std::string(Card) + "/Panel/Placing"), "#2");
    EXPECT_EQ(harness.TextOf(std::string(Card) + "/Panel/Country"), "Belgium");
    EXPECT_EQ(FirstNames(TableAt(CardRoster)), (Names{"Carl", "Dirk"}));
}

TEST_F(TeamsTable, ACardRiderOpensInTheRiderCardEvenForTheCareerTeam) {
    Kelm::UIService::ShowTeamCard(career, "");
    harness.Advance();
    Press(RowOf(TableAt(CardRoster), "Carl"), "");
    EXPECT_EQ(harness.Get<UIRiderCardMenu>("UIStart/RiderCard").rider, carl);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "RiderCard");
}

TEST_F(TeamsTable, TheEditButtonHidesForReadOnlyTeamsUnlessEditingAllIsOn) {
    struct Case {
        bool readOnly;
        bool editAll;
        float opacity;
    };
    World* world = World::Instance();
    ASSERT_NE(world, nullptr);
    // The button hides only when the team is read-only and editing all is off. The same card is
    // shown again for each case, so it has to work out the opacity on every showing.
    for (const Case& c :
         {Case{false, false, 1.0f}, Case{true, false, 0.0f}, Case{true, true, 1.0f}}) {
        alder->readOnly = c.readOnly;
        world->TEST_EDIT_ALL = c.editAll;
        Kelm::UIService::ShowTeamCard(alder, "");
        harness.Advance();
        EXPECT_EQ(harness.Get<CanvasGroup>(std::string(Card) + "/Panel/ButtonEdit").alpha,
                  c.opacity)
            << c.readOnly << c.editAll;
    }
    // The last case leaves the flag on, and it belongs to the World object rather than to this
    // fixture.
    world->TEST_EDIT_ALL = false;
}

TEST_F(TeamsTable, TheCardHandsItsReturnMenuToTheEditor) {
    // The second pass also shows that a new return menu replaces the one the editor got before.
    for (const std::string from : {"", "MyTeam"}) {
        Kelm::UIService::ShowTeamCard(birch, from);
        harness.Advance();
        ASSERT_TRUE(harness.Click(std::string(Card) + "/Panel/ButtonEdit/Button"));
        UITeamMenu* editor = UITeamMenu::Instance();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->team, birch);
        EXPECT_EQ(editor->returnMenu, from);
        EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Team");
    }
}

TEST_F(TeamsTable, ClosingTheCardGoesBackWhereItCameFrom) {
    ShowTeams();
    Press(TeamRow("Alder Racing"), "");
    ASSERT_TRUE(harness.Click(std::string(Card) + "/Panel/ButtonClose"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Teams");

    // Riders is shown first so that the menu before the card differs from the named one; closing
    // must follow the name.
    start->ShowMenuImmediate("Riders");
    Kelm::UIService::ShowTeamCard(alder, "MyTeam");
    ASSERT_TRUE(harness.Click(std::string(Card) + "/Panel/ButtonClose"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "MyTeam");
}

TEST_F(TeamsTable, ATappedTeamIsScrolledIntoViewWhenTheTableIsBuiltAgain) {
    // The names are padded to two digits so that they sort in number order after "Team Kestrel",
    // which puts "Zeta 29" last of 33 rows. Position 1 is the top of the scroll and 0 the bottom.
    for (int i = 0; i < 30; ++i)
        AddTeam("extra" + std::to_string(i),
                "Zeta " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    ShowTeams();
    auto& scroll = harness.Get<ScrollRect>(TeamsList);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.0f);
    Press(TeamRow("Zeta 29"), "");
    ASSERT_TRUE(harness.Click(std::string(Card) + "/Panel/ButtonClose"));
    harness.Advance(3);
    EXPECT_LT(scroll.VerticalNormalizedPosition(), 0.1f);
    EXPECT_EQ(Screen().autoScrollToTeam, "");
    // Used once: the next build leaves the scroll where the player puts it.
    scroll.SetVerticalNormalizedPosition(1.0f);
    // Sorting by the same column and direction rebuilds the rows in the same order, so only a
    // leftover scroll request could move the view.
    Sort("teamName", true);
    harness.Advance(3);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.0f);
}

TEST_F(TeamsTable, NewTeamOpensTheEditorOnADraftTheTableDoesNotList) {
    ShowTeams();
    const std::size_t before = store->teams.Size();
    ASSERT_TRUE(harness.Click(std::string(Teams) + "/ButtonNew"));
    UITeamMenu* editor = UITeamMenu::Instance();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->team, nullptr);
    EXPECT_FALSE(editor->team->created);
    EXPECT_EQ(editor->returnMenu, "");
    // The draft enters the store as soon as the editor opens, so the table has to filter it out,
    // which the rebuild below checks.
    EXPECT_EQ(store->teams.Size(), before + 1);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Team");
    Screen().OnBuildTable(TableBuildInfo("teamName", true));
    EXPECT_EQ(TeamRows().size(), 3u);
}

TEST(TeamCardStaffScore, IsAWholePercentRoundedDown) {
    struct Case {
        float score;
        const char* shown;
    };
    // 0.57f is stored slightly below 0.57, so its exact product with 100 is about 56.9999993 and
    // would be cut to 56; rounded to float the product is 57, the number expected here. 0.999 must
    // not round up to 100%, and 12.5 shows that scores above 1 are not capped and get a thousands
    // separator.
    for (const Case& c : {Case{0.456f, "45%"}, Case{1.0f, "100%"}, Case{0.57f, "57%"},
                          Case{0.0f, "0%"}, Case{0.999f, "99%"}, Case{12.5f, "1,250%"}})
        EXPECT_EQ(UITeamCardMenu::StaffScoreText(c.score), c.shown) << c.score;
}

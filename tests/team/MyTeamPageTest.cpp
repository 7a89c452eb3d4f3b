/*
 * Tests the career team's page by opening it in the start interface and reading what its labels,
 * rows and tabs show. The fixture fills the store with two seasons and a five-team league on top
 * of what TeamScreens sets up; a test then changes the store or campaign, calls Show or Refresh,
 * and checks the page through harness paths. Menu changes and delayed steps need frames, so the
 * tests advance time before they look. Together they cover the header, the league, statistics,
 * finances, the ways to the team card and editor, and the single page instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/UI/Menus/UIMyTeamMenu.h"
#include "Scripts/UI/Menus/UITeamCardMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/UIList.h"
#include "TeamScreensFixture.h"

using namespace Engine;
using Kelm::KredoTransactionReference;

namespace {

// Paths from the root object down, as the harness resolves them. Stats ends in a slash because the
// tests append a box's name straight to it.
constexpr const char* Page = "UIStart/MyTeam";
constexpr const char* Tabs = "UIStart/MyTeam/Panel/Tabs";
constexpr const char* League = "UIStart/MyTeam/Panel/Tabs/Season/Teams";
constexpr const char* Stats = "UIStart/MyTeam/Panel/Tabs/Stats/TeamStats/";
constexpr const char* FinanceTabs = "UIStart/MyTeam/Panel/Tabs/Finances/Tabs";

// The two colours expected of the balance: red below zero, white from zero up.
const Color White{1, 1, 1, 1};
const Color Red{1, 0, 0, 1};

}  // namespace

// The career team "Team Kestrel" in the second challenge of season 2 (of two), with a
// league of five created teams, three of them with points:
//
//   Alder Racing 4200, Team Kestrel 1500, Bay Cycling 900, Cove Wheelers 0, Dell Velo 0
class MyTeamPage : public TeamScreens {
protected:
    void SetUp() override {
        // The base set-up has to run first: the store and the teams career and alder used below
        // come from it.
        TeamScreens::SetUp();
        store->careerSeasons.clear();
        for (int number : {1, 2}) {
            auto season = std::make_shared<Kelm::Career::Season>();
            season->Number = number;
            store->careerSeasons.push_back(season);
        }
        Kelm::Campaign& campaign = store->myPlayerData->campaign;
        // Both positions count from zero, while a season's Number counts from one: 1 here is the
        // season numbered 2, and challenge 1 is the second.
        campaign.currentSeason = 1;
        campaign.currentChallenge = 1;
        // Only the teams of this fixture make the league.
        store->teams.Clear();
        store->teams.Set(career->id, career);
        store->teams.Set(alder->id, alder);
        // The league teams are stored under their ids, and the members keep them at hand for the
        // points below.
        bay = AddTeam("bay", "Bay Cycling");
        cove = AddTeam("cove", "Cove Wheelers");
        dell = AddTeam("dell", "Dell Velo");
        const std::vector<std::pair<Kelm::Team*, int>> points = {{career.get(), 1500},
                                                                 {alder.get(), 4200},
                                                                 {bay.get(), 900},
                                                                 {cove.get(), 0},
                                                                 {dell.get(), -10}};
        // The points are given out of order, so the league has to sort them itself. Dell Velo's
        // -10 covers a total below zero.
        for (const auto& [team, sp] : points) {
            team->created = true;
            team->seasonPoints = sp;
        }
        // The header is expected to show this value as "Pro Team".
        career->rankingOverride = "ProTeam";
        career->kredos = 1234567;
    }

    // Opens the page through the start interface and runs a second of frames so that the change of
    // menu is over before anything is read. Changes to the store that a test wants shown go before
    // this call.
    void Show() {
        start->ShowMenu("MyTeam");
        harness.AdvanceSeconds(1.0f);
    }
    UIMyTeamMenu& Screen() const { return harness.Get<UIMyTeamMenu>(Page); }
    GameUI& TabContainer() const { return harness.Get<GameUI>(Tabs); }
    // Reads the rows from the list's container at each call, in display order. The pointers are
    // meant for immediate use, so a test takes them again after the page is shown anew.
    std::vector<GameObject*> LeagueRows() const {
        std::vector<GameObject*> rows;
        for (Transform* child : harness.Get<UIList>(League).container->transform->Children())
            rows.push_back(child->gameObject);
        return rows;
    }
    // One text for each row from the top, so a single comparison checks both the order and the
    // values.
    Names LeagueColumn(const std::string& element) const {
        Names texts;
        for (GameObject* row : LeagueRows())
            texts.push_back(TextIn(*row, element));
        return texts;
    }
    // The path is relative to the row and must name a descendant that has an Image.
    static Color ColorOf(const GameObject& row, const std::string& path) {
        return row.transform.Find(path)->gameObject->GetComponent<Image>()->color;
    }
    std::string Header(const std::string& path) const {
        return harness.TextOf(std::string(Page) + "/Panel/" + path);
    }
    Color KredosColor() const {
        return harness.Get<Text>(std::string(Page) + "/Panel/KredosBox/Kredos").color;
    }
    // The winner is simply the first row of the results; a second row for another team makes it a
    // race with a loser. The season is the one-based number, not the campaign's index.
    void AddWin(const std::string& id, int season, const std::string& winnerTeam) {
        auto result = std::make_shared<Kelm::RaceResult>();
        result->id = id;
        result->name = id;
        result->season = season;
        for (const std::string& team : {winnerTeam, std::string("x")}) {
            Kelm::SessionResult row;
            row.teamId = team;
            result->results.push_back(row);
        }
        store->raceResults.Set(id, result);
    }

    std::shared_ptr<Kelm::Team> bay, cove, dell;
};

// Alder's 4200 puts the career team second with 1500, so the leader's gold and the career team's
// blue box fall on different rows and can be told apart.
TEST_F(MyTeamPage, TheHeaderAndTheSeasonLeagueOfTheCareerTeam) {
    Show();
    EXPECT_EQ(Header("Title"), "Team Kestrel");
    EXPECT_EQ(Header("Rank"), "Pro Team");
    EXPECT_EQ(Header("KredosBox/Kredos"), "1,234,567");
    EXPECT_EQ(KredosColor(), White);
    EXPECT_EQ(Header("SpBox/SeasonPoints"), "1,500");

    ASSERT_TRUE(TabContainer().IsMenuShowing("Season"));
    EXPECT_EQ(harness.TextOf(std::string(Tabs) + "/Season/RankingSlider/Label"), "Season 2");
    EXPECT_EQ(harness.TextOf(std::string(Tabs) + "/Season/RankingSlider/Points"), "1,500");
    // The bar fills by the share of the points that fill it.
    const float full =
        harness.Get<RectTransform>(std::string(Tabs) + "/Season/RankingSlider/Dummy").Width();
    // The dummy's width stands for a full bar, so 1500 points should fill 1500 /
    // RankingSliderFullPoints of it, within half a unit.
    EXPECT_NEAR(
        harness.Get<RectTransform>(std::string(Tabs) + "/Season/RankingSlider/Fill").Width(),
        full * 1500.0f / GameUI::RankingSliderFullPoints, 0.5f);

    EXPECT_EQ(LeagueColumn("Team Name"),
              (Names{"Alder Racing", "Team Kestrel", "Bay Cycling", "Cove Wheelers", "Dell Velo"}));
    // Only teams with points above zero get a position; 0 and -10 both show a dash.
    EXPECT_EQ(LeagueColumn("Pos"), (Names{"1", "2", "3", "-", "-"}));
    EXPECT_EQ(LeagueColumn("Points"), (Names{"4,200", "1,500", "900", "0", "-10"}));
    const std::vector<GameObject*> rows = LeagueRows();
    ASSERT_EQ(rows.size(), 5u);
    // The leader is gold, the others striped; only the career team's box is blue.
    const Image& leader = *rows[0]->GetComponent<Image>();
    EXPECT_EQ(leader.color, (Color{1.0f, 215.0f / 255.0f, 0.0f, 1.0f}));
    // The rows after the leader alternate between two greys, told apart by their red part: 55 for
    // the second row and 35 for the third.
    EXPECT_FLOAT_EQ(rows[1]->GetComponent<Image>()->color.r, 55.0f / 255.0f);
    EXPECT_FLOAT_EQ(rows[2]->GetComponent<Image>()->color.r, 35.0f / 255.0f);
    EXPECT_EQ(ColorOf(*rows[1], "PositionBox"), (Color{0, 0, 1, 1}));
    EXPECT_NE(ColorOf(*rows[0], "PositionBox"), (Color{0, 0, 1, 1}));
    EXPECT_NE(ColorOf(*rows[2], "PositionBox"), (Color{0, 0, 1, 1}));

    // A tap opens the team's card, which comes back here.
    rows[0]->GetComponent<Button>()->onClick.Invoke();
    harness.AdvanceSeconds(1.0f);
    // The handler is invoked directly, without hit testing, so this checks what the row opens and
    // not whether a pointer can reach it. Comparing the shared pointers requires the very same
    // team object.
    const UITeamCardMenu& card = harness.Get<UITeamCardMenu>("UIStart/TeamCard");
    EXPECT_EQ(card.team, alder);
    EXPECT_EQ(card.fromMenu, "MyTeam");
}

TEST_F(MyTeamPage, TheCareerTeamLeadingIsGoldWithABlueBox) {
    // 5000 beats Alder's 4200 and must be set before the page builds its league. Gold follows the
    // rank and the blue box follows the team, so one row now has both.
    career->seasonPoints = 5000;
    Show();
    const std::vector<GameObject*> rows = LeagueRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(TextIn(*rows[0], "Team Name"), "Team Kestrel");
    EXPECT_EQ(rows[0]->GetComponent<Image>()->color, (Color{1.0f, 215.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(ColorOf(*rows[0], "PositionBox"), (Color{0, 0, 1, 1}));
}

TEST_F(MyTeamPage, TheLeagueWaitsForTheFirstChallengeAndEndsWithTheLastSeason) {
    struct Case {
        int season;
        int challenge;
        const char* shown;
    };
    // Two seasons exist, so the indices 0 and 1 are valid and 2 is past the end. Within a season
    // the league appears once the challenge index is above 0.
    const std::vector<Case> cases = {
        {1, 0, "NoSeason"},  // the first challenge of the season not yet done
        {1, 1, "Season"},
        {2, 1, "NoSeason"},  // past the last season
        {0, 3, "Season"},
    };
    for (const Case& c : cases) {
        store->myPlayerData->campaign.currentSeason = c.season;
        store->myPlayerData->campaign.currentChallenge = c.challenge;
        // Leaving for the dashboard first makes the next Show a real opening of the page, not a
        // call on a page already in view.
        start->ShowMenu("Dashboard");
        harness.AdvanceSeconds(1.0f);
        Show();
        // Asks for the default tab, so the tab left by the previous case does not decide the
        // result.
        Screen().ShowMyTeam();
        harness.AdvanceSeconds(0.5f);
        EXPECT_TRUE(TabContainer().IsMenuShowing(c.shown)) << c.season << "/" << c.challenge;
        // The league must also be hidden whenever the notice is shown, which the check above alone
        // would not prove.
        EXPECT_EQ(TabContainer().IsMenuShowing("Season"), std::string(c.shown) == "Season")
            << c.season << "/" << c.challenge;
    }
}

TEST_F(MyTeamPage, TheSeasonStatisticsOfTheCampaign) {
    Kelm::Campaign& campaign = store->myPlayerData->campaign;
    // 3725 seconds are 3600 + 120 + 5, hence 1h02'05" below.
    campaign.seasonTime = 3725.0f;
    campaign.seasonDistance = 1234.6f;
    campaign.seasonElevation = 15321.0f;
    // Two victories are expected from four races: "lost" has another team in first place, and
    // "last year" belongs to season 1 while the campaign is in season 2.
    AddWin("won", 2, "career");
    AddWin("also won", 2, "career");
    AddWin("lost", 2, "alder");
    AddWin("last year", 1, "career");
    Show();
    ASSERT_TRUE(harness.Click(std::string(Page) + "/Panel/TabButtons/Tab_Stats"));
    harness.AdvanceSeconds(0.5f);
    ASSERT_TRUE(TabContainer().IsMenuShowing("Stats"));
    EXPECT_EQ(harness.TextOf(std::string(Stats) + "SeasonPoints/Points"), "1,500");
    EXPECT_EQ(harness.TextOf(std::string(Stats) + "Victories/Victories"), "2");
    EXPECT_EQ(harness.TextOf(std::string(Stats) + "Time/Time"), "1h02'05\"");
    // The distance is rounded to whole kilometres, 1234.6 to 1,235, and both numbers have
    // thousands separators.
    EXPECT_EQ(harness.TextOf(std::string(Stats) + "Distance/DistElev"), "1,235km\n15,321m");
    EXPECT_EQ(harness.TextOf(std::string(Stats) + "StaffScore/Score"), "0%");

    struct Score {
        float normalized;
        const char* shown;
    };
    // The percentage is cut off, not rounded: 0.456 gives 45% and 0.999 gives 99%, so 100% needs
    // the full score. Values above 1 are not capped, and 12.5 reads 1,250%.
    for (const Score& s : std::vector<Score>{
             {0.456f, "45%"}, {1.0f, "100%"}, {0.0f, "0%"}, {0.999f, "99%"}, {12.5f, "1,250%"}})
        EXPECT_EQ(UIMyTeamMenu::StaffScoreText(s.normalized), s.shown) << s.normalized;
    // Less than half a kilometre rounds down to 0km.
    EXPECT_EQ(UIMyTeamMenu::DistanceText(0.4f, 0.0f), "0km\n0m");
}

TEST_F(MyTeamPage, ShowingThePageAgainRebuildsTheVisibleTabForTheTeamAsItIsNow) {
    Show();
    ASSERT_TRUE(harness.Click(std::string(Page) + "/Panel/TabButtons/Tab_Stats"));
    harness.AdvanceSeconds(0.5f);
    start->ShowMenu("Dashboard");
    harness.AdvanceSeconds(1.0f);
    // Changed while the page is away, so the new number can only appear if showing the page
    // rebuilds the tab.
    career->seasonPoints = 2500;
    Show();
    // Opening the page again keeps the tab that was last chosen.
    EXPECT_TRUE(TabContainer().IsMenuShowing("Stats"));
    EXPECT_EQ(harness.TextOf(std::string(Stats) + "SeasonPoints/Points"), "2,500");
    // The dashboard's way in opens the default tab.
    Screen().ShowMyTeam();
    harness.AdvanceSeconds(0.5f);
    EXPECT_TRUE(TabContainer().IsMenuShowing("Season"));
    EXPECT_EQ(LeagueColumn("Team Name")[1], "Team Kestrel");
    EXPECT_EQ(LeagueColumn("Points")[1], "2,500");
}

TEST_F(MyTeamPage, TheFindASponsorPathOpensFinancesThenItsSponsorsHalfASecondLater) {
    // The sponsor offers are a menu of the start interface of their own.
    Handle<GameObject> offers = runtime.CreateObject("Sponsors", start->transform);
    offers->AddComponent<RectTransform>();
    offers->AddComponent<CanvasGroup>();
    start->menus.push_back("Sponsors");
    Show();
    ASSERT_EQ(UIMyTeamMenu::Instance(), &Screen());
    UIMyTeamMenu::Instance()->ShowFinancesTab(true);
    // Two frames are enough to open the finances tab but far short of the half second after which
    // its sponsors follow.
    harness.Advance(2);
    GameUI& finances = harness.Get<GameUI>(FinanceTabs);
    EXPECT_TRUE(TabContainer().IsMenuShowing("Finances"));
    EXPECT_FALSE(TabContainer().IsMenuShowing("Season"));
    EXPECT_FALSE(finances.IsMenuShowing("Sponsors"));
    // Takes the total past the half second, so the delayed step has run.
    harness.AdvanceSeconds(0.6f);
    EXPECT_TRUE(finances.IsMenuShowing("Sponsors"));
    EXPECT_FALSE(finances.IsMenuShowing("Report"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Sponsors");

    // Without the sponsors only the finances tab opens.
    Show();
    // Puts the inner tabs back to the report; otherwise the sponsors left from the first half
    // would still be showing.
    finances.ShowMenuImmediate("Report");
    UIMyTeamMenu::Instance()->ShowFinancesTab(false);
    // Waits longer than the delay, so a sponsors step started by mistake would be seen.
    harness.AdvanceSeconds(1.0f);
    EXPECT_TRUE(TabContainer().IsMenuShowing("Finances"));
    EXPECT_TRUE(finances.IsMenuShowing("Report"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "MyTeam");
}

TEST_F(MyTeamPage, TheHeaderFollowsTheMoneyAndThePayDay) {
    Show();
    struct Case {
        int booking;
        const char* balance;
        Color color;
    };
    // The bookings add up, so their order matters: 1,234,567 falls to 0, then to -2,500, returns
    // to 0 and rises to 1,000,000. A balance of exactly zero is white.
    const std::vector<Case> cases = {
        {-1234567, "0", White},
        {-2500, "-2,500", Red},
        {2500, "0", White},
        {1000000, "1,000,000", White},
    };
    for (const Case& c : cases) {
        career->TransactKredos(c.booking, KredoTransactionReference::Other);
        store->SaveTeam(career, true);
        // The page stays open throughout, so each new balance is read after an explicit refresh.
        Screen().Refresh();
        EXPECT_EQ(Header("KredosBox/Kredos"), c.balance) << c.booking;
        EXPECT_EQ(KredosColor(), c.color) << c.booking;
    }
    career->name = "Team Kestrel Pro";
    career->seasonPoints = 12345;
    Screen().Refresh();
    EXPECT_EQ(Header("Title"), "Team Kestrel Pro");
    EXPECT_EQ(Header("SpBox/SeasonPoints"), "12,345");

    // Paid two days ago (less an hour): the next pay day is five days away.
    career->lastSalaryRoutine = DateTime::Now() - TimeSpan::FromDays(2) + TimeSpan::FromHours(1);
    Screen().Refresh();
    // The last payment lies 47 hours back and the next is due after 168, which leaves 121 hours,
    // just over five days. The spare hour keeps the count at five while the test runs.
    const std::string payDay = (career->lastSalaryRoutine + TimeSpan::FromDays(7)).ToString("d");
    EXPECT_EQ(harness.TextOf(std::string(FinanceTabs) + "/Annuals/SalaryNotice/PayDay"),
              "Next pay date: " + payDay + " (in 5 days)");
}

TEST_F(MyTeamPage, TheEditButtonOpensTheTeamEditorOnTheCareerTeam) {
    Show();
    ASSERT_TRUE(harness.Click(std::string(Page) + "/Panel/ButtonEdit"));
    harness.AdvanceSeconds(1.0f);
    const UITeamMenu& editor = harness.Get<UITeamMenu>("UIStart/Team");
    // The editor must hold the career team object itself, not another team with equal values.
    EXPECT_EQ(editor.team, career);
    EXPECT_EQ(editor.returnMenu, "MyTeam");
    EXPECT_FALSE(editor.IsTutorial());
    EXPECT_TRUE(start->IsMenuShowing("Team"));
}

TEST_F(MyTeamPage, WithoutACareerTeamThePageRefusesToOpenWithANotice) {
    ExpectRefusedWithoutCareerTeam("MyTeam");
}

TEST_F(MyTeamPage, ASecondPageDestroysItselfAndTheFirstStays) {
    UIMyTeamMenu* first = UIMyTeamMenu::Instance();
    ASSERT_EQ(first, &Screen());
    Handle<GameObject> copy = runtime.CreateObject("MyTeamCopy");
    copy->AddComponent<UIMyTeamMenu>();
    // The second page gets two frames to remove itself; the handle then tells whether its object
    // is still alive.
    harness.Advance(2);
    EXPECT_FALSE(copy.Alive());
    // The shared instance must still be the first page, since other screens reach the page through
    // it.
    EXPECT_EQ(UIMyTeamMenu::Instance(), first);
}

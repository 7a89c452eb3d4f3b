/*
 * Checks two pages of the career team's account: the statement of kredo bookings and the results
 * tab with one row per race. The list tests put data straight into the career team or the store,
 * open the page through the harness and compare the texts of its rows. TeamAccountScreens adds the
 * statement's helpers to the shared fixture, and MyTeamResults extends it with two seasons and six
 * race results. Data has to be in place before the page is shown. Text formatting and the fallback
 * for an unknown sort key are checked by calling the menu's static functions directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/UI/Menus/UIMyTeamResultsMenu.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/Menus/UITransactionRecordMenu.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "TeamScreensFixture.h"

using namespace Engine;
using Kelm::KredoTransaction;
using Kelm::KredoTransactionReference;
using Ref = KredoTransactionReference;

namespace {

constexpr const char* Record = "UIStart/Record";
constexpr const char* Results = "UIStart/MyTeam/Panel/Tabs/Results";

// 2024-03-05 12:00 UTC and later days.
constexpr double March5 = 1709640000.0;
constexpr double Day = 86400.0;

// Sets only the three fields the statement tests read; the rest keep their defaults. The timestamp
// is in Unix seconds.
KredoTransaction Booking(int amount, double timestamp, Ref reference) {
    KredoTransaction t;
    t.amount = amount;
    t.timestamp = timestamp;
    t.reference = reference;
    return t;
}

}  // namespace

class TeamAccountScreens : public TeamScreens {
protected:
    void ShowStatement() {
        start->ShowMenu("Record");
        harness.AdvanceSeconds(1.0f);
    }
    // The assertion returns from this helper only, so a failed tap is reported while the calling
    // test carries on.
    void TapHeader(const std::string& screen, const std::string& column) {
        ASSERT_TRUE(harness.Click(screen + "/Table/" + column)) << column;
    }
};

TEST_F(TeamAccountScreens, TheStatementListsEachBookingOnceNewestFirstWithItsSignedAmount) {
    // Stored oldest first, so showing the stored order unchanged would fail. The sponsor booking
    // adds 7.5 hours to noon two days later, which gives 7 March 19:30.
    career->transactions = {
        Booking(12500, March5, Ref::PrizeMoney),
        Booking(-3000, March5 + Day, Ref::RiderSalary),
        Booking(40000, March5 + 2 * Day + 3600 * 7.5, Ref::Sponsor),
        Booking(-1234567, March5 + 3 * Day, Ref::Transferral),
    };
    ShowStatement();
    const std::string list = std::string(Record) + "/RecordList";
    EXPECT_EQ(Column(list, "Amount"), (Names{"- 1,234,567", "+ 40,000", "- 3,000", "+ 12,500"}));
    EXPECT_EQ(Column(list, "Reference"),
              (Names{"TRANSFERRAL", "SPONSOR", "RIDERSALARY", "PRIZEMONEY"}));
    EXPECT_EQ(Column(list, "Date"),
              (Names{"Friday, 08 March 2024 12:00", "Thursday, 07 March 2024 19:30",
                     "Wednesday, 06 March 2024 12:00", "Tuesday, 05 March 2024 12:00"}));
    // Rows alternate dark and light grey from the top.
    const std::vector<GameObject*> rows = RowsUnder(list);
    // Fatal, because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FLOAT_EQ(rows[0]->GetComponent<Image>()->color.r, 35.0f / 255.0f);
    EXPECT_FLOAT_EQ(rows[1]->GetComponent<Image>()->color.r, 55.0f / 255.0f);
    EXPECT_FLOAT_EQ(rows[1]->GetComponent<Image>()->color.a, 1.0f);

    // The reference sorts by its value, not by its letters; then the amount is signed.
    TapHeader(Record, "reference");
    // Either direction is accepted for the first tap, but the second must change the order.
    // Sorting by letters would put PRIZEMONEY next to RIDERSALARY and SPONSOR between RIDERSALARY
    // and TRANSFERRAL, which matches neither accepted list.
    const Names byReference = Column(list, "Reference");
    EXPECT_TRUE(byReference == (Names{"SPONSOR", "PRIZEMONEY", "RIDERSALARY", "TRANSFERRAL"}) ||
                byReference == (Names{"TRANSFERRAL", "RIDERSALARY", "PRIZEMONEY", "SPONSOR"}));
    TapHeader(Record, "reference");
    EXPECT_NE(Column(list, "Reference"), byReference);
    TapHeader(Record, "amount");
    // Sorting by size without the sign would put - 3,000 first and - 1,234,567 last, and fails
    // here.
    const Names byAmount = Column(list, "Amount");
    EXPECT_TRUE(byAmount == (Names{"- 1,234,567", "- 3,000", "+ 12,500", "+ 40,000"}) ||
                byAmount == (Names{"+ 40,000", "+ 12,500", "- 3,000", "- 1,234,567"}));
}

TEST_F(TeamAccountScreens, BookingsThroughTheTeamKeepTheBalanceAndEachShowsOnce) {
    struct Case {
        int amount;
        Ref reference;
        int balance;  // the team's kredos after the booking
    };
    // The balances are running totals, so the order of the cases matters: 59,500 - 70,000 =
    // -10,500. A booking may take the balance below zero and is still made.
    const std::vector<Case> cases = {
        {50000, Ref::StartUp, 50000},
        {-3000, Ref::RiderSalary, 47000},
        {0, Ref::Other, 47000},
        {12500, Ref::PrizeMoney, 59500},
        {-70000, Ref::Transferral, -10500},
        {-3000, Ref::StaffSalary, -13500},
    };
    career->kredos = 0;
    career->transactions.clear();
    for (const Case& c : cases) {
        career->TransactKredos(c.amount, c.reference);
        EXPECT_EQ(career->kredos, c.balance) << c.amount;
    }
    ShowStatement();
    Names amounts = Column(std::string(Record) + "/RecordList", "Amount");
    // Sorted as text, so the check does not depend on how bookings made right after one another
    // are ordered. '+' comes before '-' in ASCII, which puts the income first.
    std::sort(amounts.begin(), amounts.end());
    // The booking of 0 books nothing; the two equal salaries are two rows.
    EXPECT_EQ(amounts, (Names{"+ 12,500", "+ 50,000", "- 3,000", "- 3,000", "- 70,000"}));
}

TEST_F(TeamAccountScreens, AnEmptyStatementAndTheEpochAndTheExtremeAmount) {
    career->transactions.clear();
    ShowStatement();
    EXPECT_TRUE(RowsUnder(std::string(Record) + "/RecordList").empty());

    EXPECT_EQ(UITransactionRecordMenu::DateText(Booking(1, 0, Ref::None)),
              "Thursday, 01 January 1970 00:00");
    // Zero takes the plus sign.
    EXPECT_EQ(UITransactionRecordMenu::AmountText(0), "+ 0");
    // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    // Its magnitude does not fit either, so simply negating the amount would overflow.
    EXPECT_EQ(UITransactionRecordMenu::AmountText(-2147483647 - 1), "- 2,147,483,648");
    EXPECT_EQ(UITransactionRecordMenu::ReferenceText(Ref::TerminationFee), "TERMINATIONFEE");
    // A key the table does not know keeps the stored order.
    const std::vector<KredoTransaction> stored = {Booking(3, 9, Ref::Other),
                                                  Booking(1, 1, Ref::None)};
    // Ascending order by amount or by time would put the booking of 1 first, so a 3 in front shows
    // that neither was applied.
    const auto kept = UITransactionRecordMenu::Sorted(stored, TableBuildInfo("colour", true));
    EXPECT_EQ(kept[0].amount, 3);
}

// Four of the six results belong in the list. "Last Year" is from season 1, and "No Show" has no
// row for the career team; with the latest date, it would otherwise appear on top.
class MyTeamResults : public TeamAccountScreens {
protected:
    void SetUp() override {
        TeamAccountScreens::SetUp();
        store->careerSeasons.clear();
        for (int number : {1, 2}) {
            auto season = std::make_shared<Kelm::Career::Season>();
            season->Number = number;
            store->careerSeasons.push_back(season);
        }
        // An index into careerSeasons, not a season number: index 1 holds the season whose Number
        // is 2, the value the results carry.
        store->myPlayerData->campaign.currentSeason = 1;  // season number 2
        // 4th and 9th of the team: the 4th counts.
        AddResult("a", "Ardennes Classic", 2, 3,
                  {"alder", "x", "alder", "career", "x", "x", "x", "x", "career"});
        AddResult("b", "Brabant Cup", 2, 1, {"career", "alder"});
        AddResult("c", "Coast Sprint", 2, 5, {"x", "career"});
        AddResult("d", "Dune Stage", 2, 2, {"x", "alder", "career"});
        AddResult("e", "Last Year", 1, 4, {"career"});
        AddResult("f", "No Show", 2, 6, {"alder", "x"});
    }
    void AddResult(const std::string& id, const std::string& name, int season, int day,
                   const std::vector<std::string>& teams) {
        auto result = std::make_shared<Kelm::RaceResult>();
        result->id = id;
        result->name = name;
        result->season = season;
        result->date = DateTime(2024, 4, day, 15, 0, 0, DateTimeKind::Utc);
        // The place is the index plus one, and points and prize fall with it. Fourth of nine has i
        // = 3: 1000 * 6 = 6,000 points and 2500 * 6 + 3 = 15,003 prize money. Adding the day keeps
        // prizes distinct where points tie, as for Coast Sprint (2,505) and Dune Stage (2,502).
        for (std::size_t i = 0; i < teams.size(); ++i) {
            Kelm::SessionResult row;
            row.teamId = teams[i];
            row.seasonPoints = 1000 * static_cast<int>(teams.size() - i);
            row.prizeMoney = 2500 * static_cast<int>(teams.size() - i) + day;
            result->results.push_back(row);
        }
        store->raceResults.Set(id, result);
    }
    // Fills the results tab by calling its show handler directly once the page is open. A test
    // that changes the season or team calls this again to refresh the rows.
    void Show() {
        start->ShowMenu("MyTeam");
        harness.Get<UIMyTeamResultsMenu>(Results).OnShowMenuResults();
        harness.AdvanceSeconds(1.0f);
    }
    std::string List() const { return std::string(Results) + "/Results"; }
};

TEST_F(MyTeamResults, OneRowPerRaceOfTheSeasonWithTheTeamsBestPlaceNewestFirst) {
    Show();
    EXPECT_EQ(Column(List(), "Name"),
              (Names{"Coast Sprint", "Ardennes Classic", "Dune Stage", "Brabant Cup"}));
    EXPECT_EQ(Column(List(), "#"), (Names{"2", "4", "3", "1"}));
    EXPECT_EQ(Column(List(), "Spts"), (Names{"1,000", "6,000", "1,000", "2,000"}));
    EXPECT_EQ(Column(List(), "Prize/Money"), (Names{"2,505", "15,003", "2,502", "5,001"}));
    // Month before day: 04/05/2024 is 5 April.
    EXPECT_EQ(Column(List(), "Date"),
              (Names{"04/05/2024", "04/03/2024", "04/02/2024", "04/01/2024"}));
    // The podium shows a trophy in its colour instead of the number.
    struct Trophy {
        bool shown;
        float red, green;
    };
    // In row order, for places 2, 4, 3 and 1, with colours on a 0 to 255 scale. The zeros of the
    // fourth place are not compared.
    const std::vector<Trophy> expected = {
        {true, 230.0f, 230.0f}, {false, 0, 0}, {true, 175.0f, 100.0f}, {true, 255.0f, 215.0f}};
    const std::vector<GameObject*> rows = RowsUnder(List());
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Image& trophy = *rows[i]->transform.Find("Trophy")->gameObject->GetComponent<Image>();
        const Text& number = *rows[i]->transform.Find("#")->gameObject->GetComponent<Text>();
        EXPECT_EQ(trophy.Enabled(), expected[i].shown) << i;
        EXPECT_EQ(number.Enabled(), !expected[i].shown) << i;
        if (expected[i].shown) {
            EXPECT_FLOAT_EQ(trophy.color.r, expected[i].red / 255.0f) << i;
            EXPECT_FLOAT_EQ(trophy.color.g, expected[i].green / 255.0f) << i;
        }
    }
}

TEST_F(MyTeamResults, EveryColumnSortsBothWaysAndARowOpensItsResult) {
    Show();
    struct Case {
        const char* column;
        Names ascending;
    };
    const std::vector<Case> cases = {
        {"pos", {"Brabant Cup", "Coast Sprint", "Dune Stage", "Ardennes Classic"}},
        {"name", {"Ardennes Classic", "Brabant Cup", "Coast Sprint", "Dune Stage"}},
        {"prize", {"Dune Stage", "Coast Sprint", "Brabant Cup", "Ardennes Classic"}},
        {"date", {"Brabant Cup", "Dune Stage", "Ardennes Classic", "Coast Sprint"}},
    };
    UITable& table = harness.Get<UITable>(std::string(Results) + "/Table");
    for (const Case& c : cases) {
        table.SortBy(c.column, TableSortMode::Ascending);
        EXPECT_EQ(Column(List(), "Name"), c.ascending) << c.column;
        table.SortBy(c.column, TableSortMode::Descending);
        // An exact reversal is a fair expectation only because the four values in each of these
        // columns are distinct.
        Names descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(Column(List(), "Name"), descending) << c.column;
    }
    // Two finishers with equal points may come in either order.
    table.SortBy("spoints", TableSortMode::Ascending);
    // The points are 1,000, 1,000, 2,000 and 6,000, so the last row is certain whichever way the
    // tie falls.
    EXPECT_EQ(Column(List(), "Name").back(), "Ardennes Classic");

    // Brings Ardennes Classic, stored under the id "a", to the front, so the row pressed next is
    // known.
    table.SortBy("name", TableSortMode::Ascending);
    RowsUnder(List()).front()->GetComponent<Button>()->onClick.Invoke();
    harness.AdvanceSeconds(1.0f);
    const UIRaceResultMenu& shown = harness.Get<UIRaceResultMenu>("UIStart/RaceResult");
    EXPECT_EQ(shown.raceResult, store->raceResults.Get("a"));
    EXPECT_EQ(shown.fromMenu, "MyTeam");
    EXPECT_TRUE(start->IsMenuShowing("RaceResult"));
}

TEST_F(MyTeamResults, NoRowsWithoutASeasonOrWithoutATeam) {
    // With two seasons, only the indexes 0 and 1 are valid.
    store->myPlayerData->campaign.currentSeason = 2;  // past the last season
    Show();
    EXPECT_TRUE(RowsUnder(List()).empty());
    // Back to a valid season, so that the missing team alone accounts for the empty list.
    store->myPlayerData->campaign.currentSeason = 1;
    store->myPlayerData->campaign.SetTeam(Kelm::Team{});
    Show();
    EXPECT_TRUE(RowsUnder(List()).empty());
}

TEST_F(TeamAccountScreens, WithoutACareerTeamTheStatementRefusesToOpenWithANotice) {
    ExpectRefusedWithoutCareerTeam("Record");
}

/*
 * Checks how a team gains and loses sponsors, from the request on the sponsors screen to the deals
 * listed under the team's finances. A request waits a drawn time, then Decide compares the team's
 * value with the sponsor's budget and existing deals, and the reply appears as a notice or as an
 * offer to confirm. Accepting pays the team, books a transaction and saves. Ending a deal books a
 * fee instead. The random source is seeded and the clock sped up, so waits and draws repeat
 * exactly and tests stay short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UISponsorsMenu.h"
#include "Scripts/UI/Menus/UISponsorshipsMenu.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "TeamScreensFixture.h"
#include "support/WrittenRecords.h"

using namespace Engine;
using Kelm::KredoTransactionReference;
using Kelm::Sponsorship;

namespace {

constexpr const char* Sponsors = "UIStart/Sponsors";
constexpr const char* SponsorsList = "UIStart/Sponsors/Panel/SponsorsList";
constexpr const char* Tabs = "UIStart/MyTeam/Panel/Tabs/Finances/Tabs";
constexpr const char* Deals = "UIStart/MyTeam/Panel/Tabs/Finances/Tabs/Sponsors";
constexpr const char* DealsList = "UIStart/MyTeam/Panel/Tabs/Finances/Tabs/Sponsors/SponsorsList";
constexpr const char* NoticeText = "GameUI/Notice/Panel/Message";
constexpr const char* ConfirmText = "GameUI/Confirm/Panel/Message";
// The screen's random source and the copy a test draws from must start from this same seed to give
// the same numbers.
constexpr std::uint64_t Seed = 99;

}  // namespace

// The career team "Team Kestrel" with no sponsorships and a balance of 10,000; the store's
// sponsors replaced by the ones a test adds. The sponsor curve is flat at 1, so a team's
// value is 176 x its season points.
class SponsorScreens : public TeamScreens {
protected:
    void SetUp() override {
        TeamScreens::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the code
        // below would go on with a fixture that is half built.
        if (HasFatalFailure())
            return;
        ASSERT_NE(Kelm::Curves::Instance(), nullptr);
        // The same value of 1 at every point keeps the curve out of the sums, so expected chances
        // can be worked out by hand.
        Kelm::Curves::Instance()->sponsorCurve = AnimationCurve::Constant(0, 10, 1);
        store->sponsors.Clear();
        career->kredos = 10000;
        career->transactions.clear();
        career->sponsorships.clear();
        career->created = true;
        screen = &harness.Get<UISponsorsMenu>(Sponsors);
        // The screen's own source is replaced by a seeded one. Otherwise the wait and the draws
        // would differ from run to run.
        screen->random = std::make_shared<RandomSource>(Seed);
        ui = GameUI::Instance();
    }

    static Sponsorship Deal(const std::string& sponsorId, int amount, double daysLeft = 365,
                            bool title = false) {
        return Sponsorship(sponsorId, amount, TimeSpan::FromDays(daysLeft), title);
    }

    // Requests a deal and runs frames until the sponsor has answered.
    void RequestAndWait(const std::shared_ptr<Kelm::Sponsor>& sponsor) {
        ASSERT_TRUE(screen->RequestDeal(sponsor));
        WaitForAnswer();
    }
    void WaitForAnswer() {
        // At most 100 steps of half a game second, 50 in all, against a longest drawn wait of 8.5.
        // The bound turns a request that is never answered into a failure instead of an endless
        // loop.
        for (int i = 0; i < 100 && screen->IsRequestPending(); ++i)
            AdvanceGameSeconds(0.5f);
        ASSERT_FALSE(screen->IsRequestPending());
    }
    // Game time on a fast clock: the waits are seconds long.
    void AdvanceGameSeconds(float seconds) {
        Time::SetTimeScale(FastClock);
        // At ten times the speed, half a game second needs only 0.05 seconds of frames. The scale
        // goes back to 1 straight after, so menu transitions outside this helper run at their
        // usual pace.
        harness.AdvanceSeconds(seconds / FastClock);
        Time::SetTimeScale(1);
    }
    void TearDown() override {
        // The time scale is global and outlives the fixture, so it is reset before the base tears
        // down and cannot speed up a later test.
        Time::SetTimeScale(1);
        TeamScreens::TearDown();
    }
    static constexpr float FastClock = 10;
    // Counts the career team's transactions of one kind, to show that a payment was booked exactly
    // once.
    int BookingsOf(KredoTransactionReference reference) const {
        return static_cast<int>(std::count_if(
            career->transactions.begin(), career->transactions.end(),
            [&](const Kelm::KredoTransaction& t) { return t.reference == reference; }));
    }

    UISponsorsMenu* screen = nullptr;
    GameUI* ui = nullptr;
};

TEST_F(SponsorScreens, TheAnswerComesAfterTheSeededWaitBehindTheSmallLoadingNotice) {
    career->seasonPoints = 1000;
    auto sponsor = AddSponsor("acme", "Acme", 352000);
    // A second source with the same seed foretells the wait, as long as the wait is the first
    // number the screen draws for a request.
    RandomSource mirror(Seed);
    const float wait = mirror.Range(2.5f, 8.5f);
    ASSERT_TRUE(screen->RequestDeal(sponsor));
    // The clock stops 0.3 seconds before the foretold moment and then 0.3 after it. A wait of the
    // wrong length fails on one side or the other.
    AdvanceGameSeconds(wait - 0.3f);
    EXPECT_TRUE(screen->IsRequestPending());
    EXPECT_TRUE(ui->IsMenuShowing("LoadingMini"));
    AdvanceGameSeconds(0.6f);
    EXPECT_FALSE(screen->IsRequestPending());
    EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
    EXPECT_TRUE(ui->IsMenuShowing("Confirm"));
}

TEST_F(SponsorScreens, DealOutcomesOnSeededDraws) {
    struct Case {
        const char* name;
        int seasonPoints;
        int budget;
        int committedElsewhere;            // another team's deal with the same sponsor
        std::vector<int> ownSponsorships;  // amounts of the team's deals with other sponsors
        const char* answer;
    };
    // The chance starts as team value over yearly budget. 100 points are worth 17,600, and against
    // 100,000 that is 0.176, below a quarter. 1,000 points against 176,000 give 1, and 1,500 give
    // 1.5, which is enough for a title offer.
    const std::vector<Case> cases = {
        {"no points, no value", 0, 100000, 0, {}, "Acme is not interested at this time"},
        {"a budget of 0 offers nothing", 1000, 0, 0, {}, "Acme is not interested at this time"},
        {"chance below a quarter", 100, 100000, 0, {}, "Acme is not interested at this time"},
        {"over-committed budget", 1000, 100000, 150000, {}, "Acme is not interested at this time"},
        {"budget used up to the last kredo",
         1000,
         100000,
         100000,
         {},
         "Acme is not interested at this time"},
        {"five sponsors",
         1000,
         100000,
         0,
         {0, 0, 0, 0, 0},
         "Acme feels you have too many other sponsors already"},
        {"three sponsors and a big budget",
         1000,
         100000,
         0,
         {0, 0, 0},
         "Acme wants more exclusivity"},
        // chance 1 x (1 - 1,500,000 / 3,000,000) = 0.5: 2 years (2.5 to even) of 50,000.
        {"an offer",
         1000,
         176000,
         76000,
         {750000, 750000},
         "Acme has offered €100,000 to sponsor your team for 2 year(s). Accept?"},
        // chance 1.5: 5 years of the whole available 12,349, rounded to 12,300.
        {"a title offer",
         1500,
         176000,
         163651,
         {},
         "Acme has offered €61,500 to sponsor your team as a title sponsor for 5 year(s). "
         "Accept?"},
        // Four sponsors are still considered while the budget left is small.
        {"four sponsors and a small budget",
         1000,
         176000,
         156000,
         {0, 0, 0, 0},
         "Acme has offered €100,000 to sponsor your team for 5 year(s). Accept?"},
    };
    auto other = AddTeam("other", "Other Team");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sponsor = AddSponsor("acme", "Acme", c.budget);
        // Everything an earlier case touched is set again: the points, the team's own deals and
        // the other team's deal. Each row of the list can then be read by itself.
        career->seasonPoints = c.seasonPoints;
        career->sponsorships.clear();
        for (std::size_t i = 0; i < c.ownSponsorships.size(); ++i)
            career->sponsorships.push_back(Deal("s" + std::to_string(i), c.ownSponsorships[i]));
        other->sponsorships.clear();
        // A sponsor's commitment is the sum of its deals with teams, so another team's deal is
        // what uses up the budget here.
        if (c.committedElsewhere != 0)
            other->sponsorships.push_back(Deal("acme", c.committedElsewhere));
        const std::size_t before = career->sponsorships.size();
        // Seeding again before each case gives all of them the same draws, so adding, removing or
        // moving a case leaves the others unchanged.
        screen->random->Seed(Seed);
        RequestAndWait(sponsor);
        const bool offered = std::string(c.answer).find("has offered") != std::string::npos;
        EXPECT_EQ(ui->IsMenuShowing("Confirm"), offered);
        // An offer needs an answer and so comes in the confirm dialog, while a refusal is only a
        // notice. The same flag picks the text to compare.
        EXPECT_EQ(harness.TextOf(offered ? ConfirmText : NoticeText), c.answer);
        if (offered)
            ui->DenyChoice();
        // A refusal or a declined offer leaves the team as it was.
        EXPECT_EQ(career->sponsorships.size(), before);
        EXPECT_EQ(career->kredos, 10000);
        EXPECT_EQ(career->name, "Team Kestrel");
    }
}

TEST_F(SponsorScreens, TheTeamsValueCountsPointsOnTheCurveAndThisSeasonsWins) {
    Kelm::Team team;
    team.seasonPoints = 0;
    EXPECT_FLOAT_EQ(UISponsorsMenu::TeamValue(team, AnimationCurve::Constant(0, 10, 1)), 0.0f);
    team.seasonPoints = 3500;
    // The curve is read at points / 7000.
    const AnimationCurve ramp = AnimationCurve::Linear(0, 0, 1, 2);
    // 3,500 / 7,000 = 0.5, where the ramp from 0 to 2 reads 1. That gives 166 x 3,500 + 35,000 =
    // 616,000. On a flat curve of 1 the same sum comes to 176 per point.
    EXPECT_FLOAT_EQ(UISponsorsMenu::TeamValue(team, ramp), 1.0f * 166 * 3500 + 35000);

    // An offer rounds the yearly amount to the nearest 100.
    struct Case {
        int available;
        int offer;
    };
    // These two lie either side of the rounding step. 12,349 goes down to 12,300 and gives 61,500
    // over 5 years, while 12,350 goes up to 12,400 and gives 62,000. Rounding comes before
    // multiplying by the years, since 5 x 12,349 would round to 61,700.
    for (const Case& c : {Case{12349, 61500}, Case{12350, 62000}}) {
        auto sponsor = AddSponsor("acme", "Acme", 176000);
        Kelm::Team asking;
        UISponsorsMenu::DealRequest request;
        request.sponsor = sponsor;
        request.teamValue = 264000;  // chance 1.5
        auto other = AddTeam("other", "Other Team");
        // The other team's deal takes all of the 176,000 except the amount this case wants left.
        other->sponsorships = {Deal("acme", 176000 - c.available)};
        // Decide needs no screen and no wait. It returns the answer and writes the years and the
        // amount into the request it was given, which is why the request is checked afterwards.
        EXPECT_EQ(UISponsorsMenu::Decide(asking, request, Kelm::Tuner{}),
                  UISponsorsMenu::DealAnswer::Offer);
        EXPECT_EQ(request.offerYears, 5);
        EXPECT_EQ(request.possibleOffer, c.offer) << c.available;
    }
    // A tuner without a money scale gives no undefined chance.
    Kelm::Tuner broken;
    // The team has no deals, so dividing its total of 0 by a scale of 0 would be 0 / 0, which is
    // NaN in floating point. The answer still has to be a plain refusal.
    broken.offerChanceTotalMoney = 0;
    UISponsorsMenu::DealRequest request;
    request.sponsor = AddSponsor("acme", "Acme", 176000);
    request.teamValue = 0;
    EXPECT_EQ(UISponsorsMenu::Decide(Kelm::Team{}, request, broken),
              UISponsorsMenu::DealAnswer::NotInterested);
}

TEST_F(SponsorScreens, AcceptingATitleOfferPaysOnceRenamesAndOpensTheTeamsSponsorships) {
    career->seasonPoints = 1500;
    career->name = "Acme Kestrel";  // already begins with the sponsor's name
    auto sponsor = AddSponsor("acme", "Acme", 176000);
    // The other deal leaves 12,349 a year. With 1,500 points this is the title offer from the
    // outcome list: 5 years of 12,300, so 61,500.
    AddTeam("other", "Other Team")->sponsorships = {Deal("acme", 163651)};
    start->ShowMenu("Sponsors");
    harness.AdvanceSeconds(1.0f);
    RequestAndWait(sponsor);
    // Taken just before accepting, because the deal runs from that moment. The minute allowed
    // below covers the time the test itself takes.
    const DateTime now = DateTime::Now();
    ui->ConfirmChoice();

    // The sponsor's name is put in front without looking at what the name begins with, so "Acme"
    // appears twice.
    EXPECT_EQ(career->name, "Acme Acme Kestrel");
    ASSERT_EQ(career->sponsorships.size(), 1u);
    const Sponsorship& deal = career->sponsorships[0];
    EXPECT_EQ(deal.id, "acme");
    EXPECT_EQ(deal.amount, 61500);  // the whole offer, not a year's share
    EXPECT_TRUE(deal.title);
    EXPECT_LT(std::abs((deal.expires - (now + TimeSpan::FromDays(5 * 365))).TotalSeconds()), 60.0);
    EXPECT_EQ(career->kredos, 10000 + 61500);
    ASSERT_EQ(career->transactions.size(), 1u);
    EXPECT_EQ(career->transactions[0].amount, 61500);
    EXPECT_EQ(career->transactions[0].reference, KredoTransactionReference::Sponsor);
    EXPECT_EQ(harness.TextOf(NoticeText), "Acme is now sponsoring this team until " +
                                              deal.expires.ToString("d") +
                                              ". €61,500 has been received.");
    EXPECT_FALSE(start->IsMenuShowing("Sponsors"));
    // The page the sponsors screen replaced comes back on the team's sponsorships.
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "MyTeam");
    EXPECT_EQ(harness.Get<GameUI>("UIStart/MyTeam/Panel/Tabs").GetCurrentPrimaryMenu(), "Finances");
    EXPECT_EQ(harness.Get<GameUI>(Tabs).GetCurrentPrimaryMenu(), "Sponsors");
    // The whole 61,500 counts against the budget, not one year's share, so what is left falls
    // below zero: 176,000 - 163,651 - 61,500 = -49,151.
    EXPECT_EQ(sponsor->GetBudgetAvailable(), 176000 - 163651 - 61500);
    // The saved record is read back as well, since a change made only in memory would pass every
    // check above and be lost on the next load.
    const JsonNode written = WrittenRecord(*store, store->myPlayerData->id, "teams", "career");
    EXPECT_EQ(written.value("name", ""), "Acme Acme Kestrel");
    EXPECT_EQ(written.value("kredos", 0), 71500);
    ASSERT_EQ(written["sponsorships"].size(), 1u);
    EXPECT_EQ(written["sponsorships"][0].value("amount", 0), 61500);

    // The same answer given again pays nothing more.
    ui->ConfirmChoice();
    EXPECT_EQ(career->sponsorships.size(), 1u);
    EXPECT_EQ(career->transactions.size(), 1u);
    EXPECT_EQ(career->kredos, 71500);
    EXPECT_EQ(harness.TextOf(NoticeText), "Acme Acme Kestrel already has the sponsor Acme");
}

TEST_F(SponsorScreens, OneRequestIsAnsweredAtATimeAndItsOfferAppliesWhole) {
    career->seasonPoints = 1500;
    auto first = AddSponsor("acme", "Acme", 176000);
    // Brio's larger budget gives a chance of 264,000 / 600,000 = 0.44, too low for Acme's terms.
    // If the second request leaked into the first, the offer text or the stored deal would show
    // it.
    auto second = AddSponsor("brio", "Brio", 600000);
    start->ShowMenu("Sponsors");
    harness.AdvanceSeconds(1.0f);
    ASSERT_TRUE(screen->RequestDeal(first));
    AdvanceGameSeconds(1.0f);

    // While the first waits, a second is refused both by tap and by a control.
    screen->TapSponsor(second);
    EXPECT_EQ(harness.TextOf(NoticeText), UISponsorsMenu::PendingNotice);
    EXPECT_FALSE(ui->IsMenuShowing("Confirm"));
    EXPECT_FALSE(screen->RequestDeal(second));
    WaitForAnswer();
    // chance 1.5 on the first sponsor's budget: 5 years of 176,000.
    EXPECT_EQ(harness.TextOf(ConfirmText),
              "Acme has offered €880,000 to sponsor your team as a title sponsor for 5 year(s). "
              "Accept?");
    ui->ConfirmChoice();
    ASSERT_EQ(career->sponsorships.size(), 1u);
    EXPECT_EQ(career->sponsorships[0].id, "acme");
    EXPECT_EQ(career->sponsorships[0].amount, 880000);
    EXPECT_EQ(BookingsOf(KredoTransactionReference::Sponsor), 1);

    // Once answered, the next request may start.
    EXPECT_TRUE(screen->RequestDeal(second));
    WaitForAnswer();
}

TEST_F(SponsorScreens, TheTableListsEverySponsorSortsByEachColumnAndTicksTheTeamsOwn) {
    // No two columns give the same order, so a header tied to the wrong key is caught. The
    // lower-case "alto" also shows that names sort without regard to case.
    AddSponsor("b", "Brio", 5000, "BE", "Coffee");
    AddSponsor("a", "alto", 1200000, "NL", "Bikes");
    AddSponsor("c", "Cyma", 30000, "DE", "Airline");
    career->sponsorships = {Deal("c", 100)};
    start->ShowMenu("Sponsors");
    harness.AdvanceSeconds(1.0f);

    EXPECT_EQ(Column(SponsorsList, "Name"), (Names{"alto", "Brio", "Cyma"}));
    EXPECT_EQ(Column(SponsorsList, "Country/Name"), (Names{"NL", "BE", "DE"}));
    EXPECT_EQ(Column(SponsorsList, "Category"), (Names{"Bikes", "Coffee", "Airline"}));
    EXPECT_EQ(Column(SponsorsList, "Annual Budget"), (Names{"€1,200,000", "€5,000", "€30,000"}));
    // These row pointers are used only before the table is sorted again, as a new sort may build
    // other rows.
    const std::vector<GameObject*> rows = RowsUnder(SponsorsList);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FLOAT_EQ(rows[0]->GetComponent<Image>()->color.r, 35.0f / 255.0f);
    EXPECT_FLOAT_EQ(rows[1]->GetComponent<Image>()->color.r, 55.0f / 255.0f);
    auto ticked = [&](int i) {
        return rows[i]->transform.Find("Tick")->gameObject->GetComponent<Image>()->Enabled();
    };
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(2));

    struct Case {
        const char* column;
        Names ascending;
    };
    // Countries sort by their code: BE, DE, NL. Budgets sort as numbers, since as text
    // "€1,200,000" would come before "€5,000".
    const std::vector<Case> cases = {
        {"name", {"alto", "Brio", "Cyma"}},
        {"country", {"Brio", "Cyma", "alto"}},
        {"category", {"Cyma", "alto", "Brio"}},
        {"budget", {"Brio", "Cyma", "alto"}},
    };
    UITable& table = harness.Get<UITable>(std::string(Sponsors) + "/Panel/Table");
    for (const Case& c : cases) {
        table.SortBy(c.column, TableSortMode::Ascending);
        EXPECT_EQ(Column(SponsorsList, "Name"), c.ascending) << c.column;
        table.SortBy(c.column, TableSortMode::Descending);
        EXPECT_EQ(Column(SponsorsList, "Name"), Names(c.ascending.rbegin(), c.ascending.rend()))
            << c.column;
    }
    // An unknown key keeps the store's order.
    const auto kept = UISponsorsMenu::Sorted({store->sponsors.Get("b"), store->sponsors.Get("a")},
                                             TableBuildInfo("logo", true));
    EXPECT_EQ(kept[0]->name, "Brio");
}

TEST_F(SponsorScreens, TappingARowRefusesATeamsOwnSponsorAndAsksBeforeRequesting) {
    auto own = AddSponsor("c", "Cyma", 30000);
    AddSponsor("b", "Brio", 5000);
    career->sponsorships = {Deal("c", 100)};
    start->ShowMenu("Sponsors");
    harness.AdvanceSeconds(1.0f);

    screen->TapSponsor(own);
    EXPECT_EQ(harness.TextOf(NoticeText), "This team is already being sponsored by Cyma");
    EXPECT_FALSE(screen->IsRequestPending());

    // The screen opens sorted by name, so row 0 is Brio although Cyma was added first.
    RowsUnder(SponsorsList)[0]->GetComponent<Button>()->onClick.Invoke();  // Brio
    EXPECT_EQ(harness.TextOf(ConfirmText), "Request a sponsorship deal from Brio?");
    // The tap only asks. Nothing is pending until the player confirms, so a stray tap cannot start
    // a request.
    EXPECT_FALSE(screen->IsRequestPending());
    ui->ConfirmChoice();
    EXPECT_TRUE(screen->IsRequestPending());
    WaitForAnswer();
    EXPECT_EQ(harness.TextOf(NoticeText), "Brio is not interested at this time");
}

TEST_F(SponsorScreens, BackReturnsToTheMyTeamPage) {
    start->ShowMenu("Sponsors");
    harness.AdvanceSeconds(1.0f);
    ASSERT_TRUE(harness.Click(std::string(Sponsors) + "/Back"));
    harness.AdvanceSeconds(1.0f);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "MyTeam");
    EXPECT_TRUE(start->IsMenuShowing("MyTeam"));
}

TEST_F(SponsorScreens, WithoutACareerTeamTheSponsorsScreenRefusesToOpen) {
    // Another screen is opened first, so that a refusal can be seen to leave the player where they
    // were.
    start->ShowMenu("Riders");
    harness.AdvanceSeconds(1.0f);
    // An empty campaign has no team id, and without one there is no team to sponsor.
    store->myPlayerData->campaign = Kelm::Campaign{};
    start->ShowMenu("Sponsors");
    harness.AdvanceSeconds(1.0f);
    EXPECT_FALSE(start->IsMenuShowing("Sponsors"));
    EXPECT_TRUE(start->IsMenuShowing("Riders"));
    EXPECT_EQ(harness.TextOf(NoticeText), StartScreenLinks::NoCareerTeamNotice);
    // The request is refused as well as the screen, so reaching it by another way does not get
    // round the rule.
    EXPECT_FALSE(screen->RequestDeal(AddSponsor("b", "Brio", 5000)));
}

// The team's sponsorships in the my-team page's finance tabs.
class SponsorshipScreens : public SponsorScreens {
protected:
    void SetUp() override {
        SponsorScreens::SetUp();
        if (HasFatalFailure())
            return;
        deals = &harness.Get<UISponsorshipsMenu>(Deals);
    }
    // Two menus are involved: the page itself and the finance tabs inside it, which are a GameUI
    // of their own. The second is used to bring the sponsorships tab to the front.
    void Show() {
        start->ShowMenu("MyTeam");
        harness.Get<GameUI>(Tabs).ShowMenu("Sponsors");
        harness.AdvanceSeconds(1.0f);
    }
    // The row counts in the order shown, by name at first, and not in the order of
    // career->sponsorships.
    void PressRemove(int row) {
        GameObject* button = RowsUnder(DealsList)[row]->transform.Find("ButtonRemove")->gameObject;
        button->GetComponent<Button>()->onClick.Invoke();
    }

    UISponsorshipsMenu* deals = nullptr;
};

TEST_F(SponsorshipScreens, TheTableShowsEachDealAndSortsByEachColumn) {
    AddSponsor("a", "Acme", 100000);
    AddSponsor("b", "Brio", 100000);
    // Stored as Brio, Acme, gone, but shown by name, so Acme's row has to be compared with stored
    // deal 1. Amounts of 3, 900 and 250,000 and terms of 10, 400 and 800 days each give a
    // different order from the names.
    career->sponsorships = {Deal("b", 3, 400), Deal("a", 250000, 800, true), Deal("gone", 900, 10)};
    Show();
    // A deal whose sponsor left the store shows the sponsor's id.
    EXPECT_EQ(Column(DealsList, "Name"), (Names{"Acme", "Brio", "gone"}));
    EXPECT_EQ(Column(DealsList, "Amount"), (Names{"€250,000", "€3", "€900"}));
    EXPECT_EQ(Column(DealsList, "Expires")[0], career->sponsorships[1].expires.ToString("d"));
    struct Case {
        const char* column;
        Names ascending;
    };
    UITable& table = harness.Get<UITable>(std::string(Deals) + "/Table");
    for (const Case& c :
         {Case{"amount", {"Brio", "gone", "Acme"}}, Case{"expires", {"gone", "Brio", "Acme"}},
          Case{"name", {"Acme", "Brio", "gone"}}}) {
        table.SortBy(c.column, TableSortMode::Ascending);
        EXPECT_EQ(Column(DealsList, "Name"), c.ascending) << c.column;
        table.SortBy(c.column, TableSortMode::Descending);
        EXPECT_EQ(Column(DealsList, "Name"), Names(c.ascending.rbegin(), c.ascending.rend()))
            << c.column;
    }
}

TEST_F(SponsorshipScreens, EndingADealBooksItsFeeOnceEvenBelowTheBalance) {
    struct Case {
        int amount;
        int fee;
        const char* due;
    };
    // The fee is one and a half times the amount, in whole kredos: 100,000 costs 150,000, and 3
    // costs 4 as the half is dropped. The first fee is far above the balance of 10,000 and is
    // still taken, leaving -140,000.
    for (const Case& c : {Case{100000, 150000, "€150,000"}, Case{3, 4, "€4"}}) {
        SCOPED_TRACE(c.amount);
        AddSponsor("a", "Acme", 100000);
        career->name = "Acme Kestrel";
        // Both passes share one team, so its balance, bookings and deals are put back before each.
        career->kredos = 10000;
        career->transactions.clear();
        career->sponsorships = {Deal("a", c.amount, 365, true)};
        Show();
        PressRemove(0);
        EXPECT_EQ(harness.TextOf(ConfirmText),
                  std::string("Are you sure you want to terminate the sponsorship deal with Acme? "
                              "Amount due: ") +
                      c.due + ".");
        ui->ConfirmChoice();
        EXPECT_EQ(career->kredos, 10000 - c.fee);
        ASSERT_EQ(career->transactions.size(), 1u);
        // Fees are booked as negative amounts, with a reference of their own that keeps them apart
        // from sponsor payments.
        EXPECT_EQ(career->transactions[0].amount, -c.fee);
        EXPECT_EQ(career->transactions[0].reference, KredoTransactionReference::TerminationFee);
        EXPECT_TRUE(career->sponsorships.empty());
        EXPECT_EQ(career->name, "Acme Kestrel");  // a title sponsor's name stays
        EXPECT_EQ(harness.TextOf(NoticeText), "Contract with Acme terminated.");
        const JsonNode written = WrittenRecord(*store, store->myPlayerData->id, "teams", "career");
        EXPECT_EQ(written.value("kredos", 0), 10000 - c.fee);
        EXPECT_TRUE(written["sponsorships"].empty());
        // The team's data changes at once, but the list is given a second to redraw before its
        // rows are counted.
        harness.AdvanceSeconds(1.0f);
        EXPECT_TRUE(RowsUnder(DealsList).empty());

        // The same confirmation again ends nothing more.
        ui->ConfirmChoice();
        EXPECT_EQ(career->transactions.size(), 1u);
        EXPECT_EQ(career->kredos, 10000 - c.fee);
    }
}

TEST_F(SponsorshipScreens, ADealWithAMissingSponsorCanStillBeEnded) {
    // The store never gets a sponsor "gone", so its deal has only the id to show. The table, the
    // question and the notice all fall back on that id.
    career->sponsorships = {Deal("gone", 2000), Deal("kept", 10)};
    AddSponsor("kept", "Kept", 1000);
    Show();
    // This order depends on ignoring case, as by raw characters the capital K would come first.
    // The fee is 1.5 x 2,000 = 3,000.
    PressRemove(0);  // by name, "gone" before "Kept"
    EXPECT_EQ(harness.TextOf(ConfirmText),
              "Are you sure you want to terminate the sponsorship deal with gone? Amount due: "
              "€3,000.");
    ui->ConfirmChoice();
    ASSERT_EQ(career->sponsorships.size(), 1u);
    // The deal that remains is named, because a count of one would also hold if the wrong deal had
    // been ended.
    EXPECT_EQ(career->sponsorships[0].id, "kept");
    EXPECT_EQ(Column(DealsList, "Name"), (Names{"Kept"}));
    EXPECT_EQ(harness.TextOf(NoticeText), "Contract with gone terminated.");
}

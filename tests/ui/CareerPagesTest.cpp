// The career's own pages beside the campaign dashboard: the current challenge, the upcoming
// events, the finance report and its advisor, the fitness and fatigue report, and the
// bankruptcy warning and dissolution, each reached by the buttons of the layout.
#include <climits>
#include <filesystem>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Cron.h"
#include "Scripts/Content/KredoTransaction.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/UI/Menus/UIBankruptcyMenu.h"
#include "Scripts/UI/Menus/UIBankruptedMenu.h"
#include "Scripts/UI/Menus/UICalendar.h"
#include "Scripts/UI/Menus/UICareerMenu.h"
#include "Scripts/UI/Menus/UIFinancesMenu.h"
#include "Scripts/UI/Menus/UIFitnessFatigueMenu.h"
#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UIUpcomingEventsMenu.h"
#include "engine/UI/RectTransform.h"
#include "ui/RaceSetupFixture.h"

namespace {

using Engine::DateTime;
using Ref = Kelm::KredoTransactionReference;

// The tests compare these with the colours of the pages through EXPECT_EQ, so a page that shifts a
// shade slightly fails here even if it looks the same on screen.
const Engine::Color White{1, 1, 1, 1};
const Engine::Color Red{1, 0, 0, 1};
const Engine::Color Green{0, 1, 0, 1};
const Engine::Color Grey{0.5f, 0.5f, 0.5f, 1};

// --- Rules of the pages, without a screen -----------------------------------------------

TEST(UpcomingEvents, RelativeDatesAroundMidnightAndMonthEnds) {
    // The current time is passed in beside the start, so the wording is tested at fixed moments
    // instead of against the machine's clock.
    struct Case {
        DateTime now, start;
        const char* text;
    };
    // The wording follows elapsed time, cut down to whole units, and not the dates on the
    // calendar. From 28 February 2028 at 23:00 to 1 March at 22:59 is one minute short of two
    // days, so it reads "In 1 day". Months begin at 30 days: 31 January to 1 March 2027 is 29
    // days, 2 March makes it 30 and "In 1 month", and 45 days is still one month.
    const Case cases[] = {
        {DateTime(2026, 12, 31, 23, 50, 0), DateTime(2027, 1, 1, 0, 10, 0), "In 20 minutes"},
        {DateTime(2026, 12, 31, 23, 30, 0), DateTime(2027, 1, 1, 10, 0, 0), "In 10 hours"},
        {DateTime(2027, 1, 1, 0, 20, 0), DateTime(2026, 12, 31, 23, 50, 0), "30 minutes ago"},
        {DateTime(2026, 11, 30, 0, 0, 0), DateTime(2026, 12, 1, 0, 0, 0), "In 1 day"},
        {DateTime(2028, 2, 28, 23, 0, 0), DateTime(2028, 3, 1, 22, 59, 0), "In 1 day"},
        {DateTime(2028, 2, 28, 23, 0, 0), DateTime(2028, 3, 1, 23, 0, 0), "In 2 days"},
        {DateTime(2027, 1, 31, 12, 0, 0), DateTime(2027, 3, 1, 12, 0, 0), "In 29 days"},
        {DateTime(2027, 1, 31, 12, 0, 0), DateTime(2027, 3, 2, 12, 0, 0), "In 1 month"},
        {DateTime(2026, 12, 26, 10, 0, 0), DateTime(2027, 2, 9, 10, 0, 0), "In 1 month"},
        {DateTime(2026, 12, 26, 10, 0, 0), DateTime(2026, 12, 29, 10, 0, 0), "In 3 days"},
    };
    // Just the date is filled in, so the wording must not depend on a race's map, name or
    // entrants.
    for (const Case& c : cases) {
        Kelm::Race entry;
        entry.date = c.start;
        EXPECT_EQ(UIUpcomingEventsMenu::RelativeDate(entry, c.now), c.text)
            << c.now.ToIsoString() << " -> " << c.start.ToIsoString();
    }
}

// The two limits treat their edge differently. The warning starts below -25,000, so -25,000 itself
// gives none and -25,001 does, while bankruptcy includes -100,000. A bankrupt balance still counts
// as due for a warning, so a caller that has to tell the two apart must test for bankruptcy as
// well.
TEST(BankruptcyRules, WarningDissolutionAndGaugeByBalance) {
    struct Case {
        int kredos;
        bool warning, bankrupt;
        float fill;
    };
    // The gauge is the debt divided by 100,000, held between 0 and 1: -75,000 gives 0.75, a
    // positive balance gives 0 and -150,000 stays at 1. INT_MIN is included because its negation
    // does not fit in an int, so the sign has to be turned after widening or in floating point.
    const Case cases[] = {
        {10000, false, false, 0.0f},     {0, false, false, 0.0f},     {-25000, false, false, 0.25f},
        {-25001, true, false, 0.25001f}, {-50000, true, false, 0.5f}, {-75000, true, false, 0.75f},
        {-99999, true, false, 0.99999f}, {-100000, true, true, 1.0f}, {-150000, true, true, 1.0f},
        {INT_MIN, true, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kredos);
        EXPECT_EQ(UIBankruptcyMenu::WarningDue(c.kredos), c.warning);
        EXPECT_EQ(UIBankruptcyMenu::Bankrupt(c.kredos), c.bankrupt);
        EXPECT_FLOAT_EQ(UIBankruptcyMenu::GaugeFill(c.kredos), c.fill);
    }
}

// WindowSums gets the start of the window as its second argument and counts bookings from that
// moment on. Spending comes back as a positive figure and net as income minus spend.
TEST(FinanceReport, WindowsEndNowAndLeaveTheStartUpCapitalOut) {
    const double now = 1'800'000'000;
    // Ages are given in seconds before the fixed moment, which keeps the entries tied to the
    // window constants they are meant to straddle.
    const auto at = [&](int amount, double age, Ref reference) {
        Kelm::KredoTransaction t;
        t.amount = amount;
        t.timestamp = now - age;
        t.reference = reference;
        return t;
    };
    // One entry is exactly a week old and one a second older, which pins the edge: the 9,000 prize
    // belongs to the week and the 700 wage does not. The start-up capital and the 4,000 salary
    // share an age, so where the salary is counted and the capital is not, the reference made the
    // difference and not the date.
    const std::vector<Kelm::KredoTransaction> booked = {
        at(100000, 2'000'000, Ref::StartUp),
        at(-4000, 2'000'000, Ref::RiderSalary),
        at(9000, UIFinancesMenu::WeeklyWindow, Ref::PrizeMoney),
        at(-700, UIFinancesMenu::WeeklyWindow + 1, Ref::StaffSalary),
        at(500, 0, Ref::Sponsor),
        at(-12000, 0, Ref::Equipment),
    };
    struct Case {
        double window;
        int income, spend, net;
    };
    // Weekly income is 9,000 + 500 = 9,500 against 12,000 for equipment, so net is -2,500. The
    // longer windows add 700 and 4,000 to the spending, giving 16,700 and a net of -7,200. Had the
    // start-up capital counted, their income would be 109,500.
    const Case cases[] = {
        {UIFinancesMenu::WeeklyWindow, 9500, 12000, -2500},
        {UIFinancesMenu::MonthlyWindow, 9500, 16700, -7200},
        {UIFinancesMenu::AnnualWindow, 9500, 16700, -7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // The cutoff is the same subtraction that dated the week-old prize, so the two doubles are
        // equal and the edge case does not hang on rounding.
        const UIFinancesMenu::Sums sums = UIFinancesMenu::WindowSums(booked, now - c.window);
        EXPECT_EQ(sums.income, c.income);
        EXPECT_EQ(sums.spend, c.spend);
        EXPECT_EQ(sums.net, c.net);
    }
    // A team without bookings must report zeros and not fail on the empty list.
    const UIFinancesMenu::Sums none = UIFinancesMenu::WindowSums({}, now - 604800);
    EXPECT_EQ(none.income, 0);
    EXPECT_EQ(none.spend, 0);
    EXPECT_EQ(none.net, 0);
}

// Changes are fractions, so 0.035 reads "+3.5%". The fatigue flag swaps the colours, because a
// drop in fatigue is good news and a drop in fitness is bad.
TEST(FitnessReport, ChangesReadWithTheirSignAndColour) {
    struct Case {
        float change;
        bool fatigue;
        const char* text;
        Engine::Color color;
    };
    // A change of 0.0004 is 0.04%, which rounds to "+0.0%" and is grey despite being positive, so
    // the colour agrees with the printed text. Zero carries a plus sign too.
    const Case cases[] = {
        {0.0004f, false, "+0.0%", Grey}, {0.002f, false, "+0.2%", Green},
        {-0.02f, false, "-2.0%", Red},   {-0.02f, true, "-2.0%", Green},
        {0.035f, true, "+3.5%", Red},    {0.0f, true, "+0.0%", Grey},
    };
    // The texts serve as trace labels, but "-2.0%" and "+0.0%" occur twice, so a failure on those
    // has to be told apart by the expected colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UIFitnessFatigueMenu::DeltaText(c.change), c.text);
        EXPECT_EQ(UIFitnessFatigueMenu::DeltaColor(c.change, c.fatigue), c.color);
    }
    EXPECT_EQ(UIFitnessFatigueMenu::PercentText(0.612f), "61.2%");
}

// A pool is rounded to the nearest ten with halves going up: 12,345 becomes 12,350 and 12,344
// becomes 12,340. The unit is passed in, so the same text serves money and points.
TEST(ChallengePage, PoolsRoundToTensAndObjectivesTakeALineEach) {
    EXPECT_EQ(UICareerMenu::PoolText(12345, "\u20ac"), "12,350 \u20ac");
    EXPECT_EQ(UICareerMenu::PoolText(12344, "\u20ac"), "12,340 \u20ac");
    EXPECT_EQ(UICareerMenu::PoolText(0, "PTS"), "0 PTS");
    Kelm::Career::Challenge challenge;
    for (double place : {1.0, 0.0, 10.0})
        challenge.objectives.push_back({Kelm::Career::Objective::Position, place});
    // The place picks the sentence: 1 is a win, 0 accepts any finish and other places read as that
    // rank or better. Each line ends in a newline, the last one included, so a comparison must
    // keep the trailing break.
    EXPECT_EQ(UICareerMenu::ObjectivesText(challenge),
              "\u2022 Win the race\n\u2022 Finish in any position\n"
              "\u2022 Finish race in 10th or better\n");
}

// --- The pages in the booted game --------------------------------------------------------

// The race set-up fixture's career ("Kestrel Racing", three riders, two computer teams of four)
// in the first challenge of a one-season career whose challenge is raced on RidersParadise.
class CareerPagesTest : public RaceSetupFixture {
protected:
    // The base set-up must run first, since the season and the career team are put into or fetched
    // from the store it prepares.
    void SetUp() override {
        RaceSetupFixture::SetUp();
        season = std::make_shared<Kelm::Career::Season>();
        season->Number = 1;
        Kelm::Career::Challenge opening;
        opening.name = "Opening Sprint";
        opening.description = "Show the bunch who you are.";
        opening.map = "RidersParadise";
        opening.route = "RidersParadise-Short";
        // Two teams of three make the six rivals the challenge page shows. The squad size here
        // decides that number, although the fixture's computer teams have four riders.
        opening.teams = 2;
        opening.squadSize = 3;
        opening.objectives = {{Kelm::Career::Objective::Position, 0.0},
                              {Kelm::Career::Objective::Position, 10.0}};
        // The list copies the challenge twice, so the second can be renamed without touching the
        // first. The season is then set on the copies inside the list, because those are what the
        // pages read.
        season->challenges = {opening, opening};
        season->challenges[1].name = "Second Step";
        for (auto& challenge : season->challenges)
            challenge.SetSeason(season);
        store->careerSeasons = {season};
        // Holding the pointer keeps the team object alive for the test even after the store has
        // dropped it.
        careerTeam = store->teams.Get("career");
    }
    // Reports the primary menu. A page laid over it, such as the fitness report or the bankruptcy
    // warning, leaves this name unchanged and has to be checked with IsMenuShowing.
    std::string Menu() const { return start->GetCurrentPrimaryMenu(); }
    // Presses a button of the layout and lets the screens change.
    void Press(const std::string& path) {
        // A failed ASSERT returns from this helper and not from the test, so the test carries on
        // and its next check of the menu is what stops it or shows the knock-on failure.
        ASSERT_TRUE(harness.Click(path)) << path;
        Frames();
    }
    // Goes through the main dashboard's button instead of showing the campaign page directly, so
    // that route is tested as well. Most tests below start from here.
    void OpenCampaignDashboard() {
        start->ShowMenuImmediate("Dashboard");
        Frames();
        Press("UIStart/Dashboard/Panel/ButtonCampaign");
        ASSERT_EQ(Menu(), "DashboardCampaign");
    }

    std::shared_ptr<Kelm::Career::Season> season;
    std::shared_ptr<Kelm::Team> careerTeam;
};

// One career is walked through in order: start a challenge, try without riders, run past the last
// challenge, then enter the next season. Later steps rely on the state left by earlier ones, so
// they cannot be reordered freely.
TEST_F(CareerPagesTest, TheChallengePageShowsTheChallengeAndStartsItsRace) {
    OpenCampaignDashboard();
    Press("UIStart/DashboardCampaign/Panel/PanelLeft/Career/Box/LaunchButton");
    ASSERT_EQ(Menu(), "Career");
    const std::string page = "UIStart/Career/Panel/";
    EXPECT_EQ(harness.TextOf(page + "Season"), "Season 1");
    EXPECT_EQ(harness.TextOf(page + "Label"), "0% Complete");
    EXPECT_EQ(harness.TextOf(page + "LeftBox/Name"), "Opening Sprint");
    harness.AdvanceSeconds(2.5f);  // the description types itself out
    EXPECT_EQ(harness.TextOf(page + "LeftBox/Description"), "Show the bunch who you are.");
    EXPECT_EQ(harness.TextOf(page + "RightBox/Objectives"),
              "\u2022 Finish in any position\n\u2022 Finish race in 10th or better\n");
    // Two computer teams of three riders each were entered as rivals.
    EXPECT_EQ(harness.TextOf(page + "LeftBox/Rivals/Label"), "2 Teams\n6 Riders");
    // These three checks look for the separator and the units alone, so changes to the map's
    // length or the size of the reward do not break them.
    EXPECT_NE(harness.TextOf(page + "RightBox/Race").find(", "), std::string::npos);
    EXPECT_NE(harness.TextOf(page + "RightBox/Distance").find(" km"), std::string::npos);
    EXPECT_NE(harness.TextOf(page + "LeftBox/Reward/Label").find(" \u20ac"), std::string::npos);

    // Its race opens on the set-up screen's entrants, with the race entry over it.
    Press(page + "ButtonStart");
    EXPECT_EQ(Menu(), "Racing");
    // The test stops here if no race was made, as the lines below read through the pointer.
    ASSERT_NE(racing->race, nullptr);
    EXPECT_EQ(racing->race->name, "Opening Sprint");
    EXPECT_NE(racing->race->Challenge, nullptr);
    EXPECT_TRUE(start->IsMenuShowing("EnterRace"));

    // Without riders the page asks to sign some, and says yes leads to the team editor.
    start->ShowMenuImmediate("Career");
    Frames();
    for (const auto& rider : career)
        rider->ResetTeam();
    Press(page + "ButtonStart");
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmText(), UICareerMenu::NoRidersQuestion);
    // The question lies over the challenge page, which must stay the primary menu until it is
    // answered.
    EXPECT_EQ(Menu(), "Career");
    Press("GameUI/Confirm/Panel/Yes");
    EXPECT_EQ(Menu(), "Team");

    // Past the season's last challenge there is nothing to show.
    store->myPlayerData->campaign.currentChallenge = 2;
    // The season has two challenges at indexes 0 and 1, so an index of 2 is one past the end. The
    // page must notice that and fall back to the campaign dashboard instead of reading the list.
    store->myPlayerData->campaign.seasonComplete = true;
    start->ShowMenuImmediate("Career");
    Frames();
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(NoticeText(), UICareerMenu::NotFoundNotice);
    EXPECT_EQ(Menu(), "DashboardCampaign");
    // The notice is closed first so that it does not lie over the dashboard button pressed below.
    CloseDialogs();

    // The career box starts the next season and opens its first challenge.
    auto next = std::make_shared<Kelm::Career::Season>();
    next->Number = 2;
    // The copied challenge still comes from the first season, so it is renamed and given its new
    // season before use. The first season keeps its own version.
    next->challenges = {season->challenges[0]};
    next->challenges[0].name = "Third Step";
    next->challenges[0].SetSeason(next);
    store->careerSeasons.push_back(next);
    start->ShowMenuImmediate("DashboardCampaign");
    Frames();
    Press("UIStart/DashboardCampaign/Panel/PanelLeft/Career/NextSeasonBox/Button");
    ASSERT_EQ(Menu(), "Career");
    // The campaign counts seasons from 0 while the page prints the season's own number, so index 1
    // goes with "Season 2".
    EXPECT_EQ(store->myPlayerData->campaign.currentSeason, 1);
    EXPECT_EQ(harness.TextOf(page + "Season"), "Season 2");
    // The new season has a single challenge, so this name can appear only if the challenge index
    // went back from 2 to 0.
    EXPECT_EQ(harness.TextOf(page + "LeftBox/Name"), "Third Step");
}

TEST_F(CareerPagesTest, UpcomingEventsListTheNextTenAndOpenTheCalendarOnTheirDay) {
    // The moment is read once and shared by the races and the expectations, so they cannot drift
    // apart while the test runs.
    const DateTime now = DateTime::Now();
    // The race is stored under the same text as its id and name, which lets the checks below
    // identify an entry by its name.
    const auto addRace = [&](const std::string& id, const DateTime& when) {
        auto race = std::make_shared<Kelm::Race>(id, *store->maps.Get("RidersParadise"));
        race->id = id;
        race->name = id;
        race->created = true;
        race->date = when;
        store->races.Set(id, race);
    };
    // Races left by the fixture would appear in the list, so they go before the empty state is
    // checked.
    store->races.Clear();
    OpenCampaignDashboard();
    const std::string panel = "UIStart/DashboardCampaign/UpcomingEvents/";
    EXPECT_TRUE(harness.IsShown(panel + "NoEvents"));
    EXPECT_TRUE(harness.Find(panel + "Events/Content").transform.Children().empty());

    addRace("Started Long Ago", now - Engine::TimeSpan::FromMinutes(61));
    addRace("Just Started", now - Engine::TimeSpan::FromMinutes(59));
    // The days are added from 12 down to 1, so the list comes out right only if it is sorted by
    // date. The extra minute covers the time the test itself takes: without it, a race three days
    // ahead would soon be a little less than that and read "In 2 days".
    for (int day = 12; day >= 1; --day)
        addRace("Day " + std::to_string(day),
                now + Engine::TimeSpan::FromDays(day) + Engine::TimeSpan::FromMinutes(1));
    const std::vector<std::shared_ptr<Kelm::Race>> entries =
        UIUpcomingEventsMenu::UpcomingEntries(now);
    // A race that started 59 minutes ago is kept and one from 61 minutes ago is dropped. The one
    // kept takes the first of ten places, leaving nine for the days ahead, so Day 10 to Day 12
    // fall off the end.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front()->name, "Just Started");
    EXPECT_EQ(entries.back()->name, "Day 9");

    start->ShowMenuImmediate("DashboardCampaign");
    Frames();
    EXPECT_FALSE(harness.IsShown(panel + "NoEvents"));
    const std::vector<Engine::Transform*> rows =
        harness.Find(panel + "Events/Content").transform.Children();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(CellText(*rows[0], "Name"), "Just Started");
    EXPECT_EQ(CellText(*rows[0], "Date"), "59 minutes ago");
    // Row 0 is the race already started, so row 3 is the third day.
    EXPECT_EQ(CellText(*rows[3], "Date"), "In 3 days");

    // The rows share one name and this path reaches the first of them, which is why the calendar
    // is expected on the day of "Just Started".
    ASSERT_TRUE(harness.Click(panel + "Events/Content/Row"));
    Frames();
    EXPECT_EQ(Menu(), "Calendar");
    EXPECT_EQ(harness.Get<UICalendar>("UIStart/Calendar").date,
              now - Engine::TimeSpan::FromMinutes(59));
}

TEST_F(CareerPagesTest, TheFinanceReportSumsItsWindowsAndTheAdvisorLeadsToTheSponsors) {
    // Started up, paid a salary nine days ago and won a prize today; no spending left to book.
    for (auto& rider : career)
        rider->ResetTeam();
    // Bookings are dated by the clock the finance page uses, so their ages fall into its windows
    // as intended.
    const double now = UIFinancesMenu::TransactionClockNow();
    // This appends to the list of transactions and leaves the team's balance as it was, so the
    // report is tested on the bookings and not on the kredos.
    const auto book = [&](int amount, double age, Ref reference) {
        Kelm::KredoTransaction t;
        t.amount = amount;
        t.timestamp = now - age;
        t.reference = reference;
        careerTeam->transactions.push_back(t);
    };
    // The capital is 20 days old and so inside the monthly window, where it would show as income
    // if it were not left out.
    book(100000, 20 * 86400.0, Ref::StartUp);
    book(-3000, 9 * 86400.0, Ref::RiderSalary);
    book(2500, 60.0, Ref::PrizeMoney);

    OpenCampaignDashboard();
    Press("UIStart/DashboardCampaign/Panel/RightPanels/TeamSummary/ButtonMyTeam");
    ASSERT_EQ(Menu(), "MyTeam");
    Press("UIStart/MyTeam/Panel/TabButtons/Tab_Finances");
    const std::string tabs = "UIStart/MyTeam/Panel/Tabs/Finances/Tabs/";
    ASSERT_TRUE(harness.IsShown(tabs + "Report"));
    struct Row {
        const char* section;
        const char* income;
        const char* spend;
        const char* net;
        Engine::Color netColor;
    };
    // The salary is nine days old, so the week has the 2,500 prize alone, and the month and year
    // have 2,500 - 3,000 = -500. A loss is red and a gain stays white here.
    const Row rows[] = {{"Weekly", "2,500", "0", "2,500", White},
                        {"Monthly", "2,500", "3,000", "-500", Red},
                        {"Annually", "2,500", "3,000", "-500", Red}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.section);
        const std::string base = tabs + "Report/" + r.section + "/";
        EXPECT_EQ(harness.TextOf(base + "IncomeBox/Kredos"), r.income);
        EXPECT_EQ(harness.TextOf(base + "SpendBox/Kredos"), r.spend);
        EXPECT_EQ(harness.TextOf(base + "NetBox/Kredos"), r.net);
        EXPECT_EQ(harness.Get<Engine::Text>(base + "NetBox/Kredos").color, r.netColor);
    }
    // A team with no riders, staff or sponsors spends nothing: every annual figure is a
    // plain 0 but the prize money, and the profit is that prize.
    for (const char* name : UIFinancesMenu::AnnualNames) {
        const std::string figure = harness.TextOf(tabs + "Annuals/" + name + "/Kredos");
        // The names are C strings, so they are turned into std::string to compare their text and
        // not their addresses.
        const std::string expected = std::string(name) == "PrizeMoney" ||
                                             std::string(name) == "TotalIncome" ||
                                             std::string(name) == "TotalProfit"
                                         ? "2,500"
                                         : "0";
        EXPECT_EQ(figure, expected) << name;
    }
    EXPECT_EQ(harness.TextOf(tabs + "Annuals/TotalProfit/Label"), "Net profit:");
    // The yearly profit turns green for a gain, unlike the net figures of the report, which stay
    // white for the same 2,500.
    EXPECT_EQ(harness.Get<Engine::Text>(tabs + "Annuals/TotalProfit/Kredos").color, Green);

    // The statement behind the figures.
    Press(tabs + "Report/ButtonRecord");
    EXPECT_EQ(Menu(), "Record");

    // The advisor, as the dashboard raises it, leads to the finances and then the sponsors.
    start->ShowMenuImmediate("DashboardCampaign");
    Frames();
    // The advisor opens over the dashboard, and its button must both close it and change the page
    // beneath.
    start->ShowMenu("FinancialAdvisor");
    Frames();
    Press("UIStart/FinancialAdvisor/Panel/ButtonFindSponsor");
    EXPECT_EQ(Menu(), "MyTeam");
    EXPECT_FALSE(start->IsMenuShowing("FinancialAdvisor"));
    EXPECT_EQ(harness.Get<GameUI>("UIStart/MyTeam/Panel/Tabs").GetCurrentPrimaryMenu(), "Finances");
    // The finances tab is there at once, but the step to the sponsors follows after a delay, so
    // time has to pass before it is checked.
    harness.AdvanceSeconds(0.6f);
    Frames();
    // The path prefix ends in a slash for building longer paths. It is cut off here because the
    // object itself is wanted.
    EXPECT_EQ(harness.Get<GameUI>(tabs.substr(0, tabs.size() - 1)).GetCurrentPrimaryMenu(),
              "Sponsors");
    EXPECT_EQ(Menu(), "Sponsors");
}

// The second career rider is left unchanged on purpose, so the report has to skip someone within
// the team as well as the rider of another team.
TEST_F(CareerPagesTest, TheFitnessReportListsTheCareerRidersTheClockChanged) {
    career[0]->stats.fitness = 0.612f;
    career[0]->FitnessDelta = 0.002f;
    career[0]->stats.fatigue = 0.3f;
    career[0]->FatigueDelta = -0.02f;
    career[2]->FitnessDelta = 0.0004f;
    alpine[0]->FitnessDelta = 0.5f;  // another team's rider never appears
    // The change of 0.0004 counts although it prints as "+0.0%", so being listed depends on the
    // stored value and not on the rounded text.
    EXPECT_EQ(UIFitnessFatigueMenu::AffectedRidersCount(), 2);

    OpenCampaignDashboard();
    UIFitnessFatigueMenu* report = UIFitnessFatigueMenu::Instance();
    ASSERT_NE(report, nullptr);
    report->ShowFFMenu();
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("FitnessFatigue"));
    EXPECT_EQ(Menu(), "DashboardCampaign");  // the report lies over the dashboard
    const std::vector<Engine::Transform*> rows =
        harness.Find("UIStart/FitnessFatigue/Panel/Riders/Content").transform.Children();
    // The rows are indexed below, so the test stops if there are fewer than two.
    ASSERT_EQ(rows.size(), 2u);
    // The rows fill the list from its top, one under the other, centred across it.
    const Engine::Rect list =
        Engine::RectTransform::CanvasRectOf(harness.Find("UIStart/FitnessFatigue/Panel/Riders"));
    const Engine::Rect first = Engine::RectTransform::CanvasRectOf(*rows[0]->gameObject);
    const Engine::Rect second = Engine::RectTransform::CanvasRectOf(*rows[1]->gameObject);
    // Canvas y grows upwards: the first row's top meets the list's top, and the second row's top
    // lies below the first row's bottom. A pixel of tolerance absorbs layout rounding.
    EXPECT_NEAR(first.yMax(), list.yMax(), 1.0f);
    EXPECT_LT(second.yMax(), first.yMin());
    EXPECT_NEAR(first.center().x, list.center().x, 1.0f);
    EXPECT_EQ(CellText(*rows[0], "Fitness"), "61.2%");
    EXPECT_EQ(CellText(*rows[0], "Fitness/Delta"), "+0.2%");
    EXPECT_EQ(CellText(*rows[0], "Fatigue/Delta"), "-2.0%");
    EXPECT_EQ(CellText(*rows[1], "Fitness/Delta"), "+0.0%");
    EXPECT_EQ(rows[1]->Find("Fitness/Delta")->gameObject->GetComponent<Engine::Text>()->color,
              Grey);

    ASSERT_TRUE(harness.Click("UIStart/FitnessFatigue/Panel/Riders/Content/Row"));
    Frames();
    EXPECT_EQ(Menu(), "RiderCard");
    // The click reaches the first row, which belongs to the first career rider, and the card must
    // hold that very object.
    EXPECT_EQ(harness.Get<UIRiderCardMenu>("UIStart/RiderCard").rider, career[0]);

    // With nobody changed the report stays shut and keeps no rows.
    for (const auto& rider : career)
        rider->FitnessDelta = rider->FatigueDelta = 0.0f;
    start->ShowMenuImmediate("DashboardCampaign");
    Frames();
    report->ShowFFMenu();
    Frames();
    EXPECT_FALSE(start->IsMenuShowing("FitnessFatigue"));
    // The rows of the earlier showing must be gone too, otherwise the report would hold on to
    // riders who no longer belong in it.
    EXPECT_TRUE(report->riders.empty());
}

// The dissolution is checked twice, first in memory and then after reading everything back from
// disk. That is why the records are saved up front: a stale reference in a file would show up only
// after the load.
TEST_F(CareerPagesTest, ABankruptCareerTeamIsDissolvedAndLeavesNothingThatBreaksALoad) {
    // The team has staff, a sponsorship and a result, and its riders are entered in a race.
    auto coach = std::make_shared<Kelm::Staff>("Ada", "coach", "BE", Kelm::StaffRole::Coach, 5);
    coach->id = "coach";
    coach->teamId = "career";
    coach->created = true;
    store->SaveStaff(coach, true);
    auto sponsor = std::make_shared<Kelm::Sponsor>();
    sponsor->id = "dairy";
    sponsor->name = "Dairy Co";
    sponsor->budget = 50000;
    sponsor->created = true;
    store->sponsors.Set("dairy", sponsor);
    // The deal ties up 20,000 of the sponsor's 50,000, which gives the budget check at the end
    // something to release.
    Kelm::Sponsorship deal("dairy", 20000, Engine::TimeSpan::FromDays(365), false);
    careerTeam->sponsorships.push_back(deal);
    auto race = std::make_shared<Kelm::Race>("Spring Cup", *store->maps.Get("RidersParadise"));
    race->id = "spring";
    race->name = "Spring Cup";
    race->date = DateTime::Now() + Engine::TimeSpan::FromDays(3);
    // One entrant belongs to the team to be dissolved and one does not, so the race shows whether
    // a freed rider keeps his entry.
    race->entrants = {career[0]->id, alpine[0]->id};
    race->manualEntry = true;  // the career clock enters nobody else
    ASSERT_TRUE(store->SaveRace(race, true));
    auto result = store->NewRaceResult();
    result->created = true;
    // The id is copied because the result is looked up by it again after the load.
    const std::string resultId = result->id;
    Kelm::SessionResult row;
    row.riderId = career[0]->id;
    row.teamId = "career";
    // The result carries the team's name as text of its own, so it can still be shown once the
    // team is gone.
    row.teamName = careerTeam->name;
    result->results.push_back(row);
    ASSERT_TRUE(store->SaveRaceResult(result, true));
    for (const auto& rider : career)
        ASSERT_TRUE(store->SaveRider(rider, true));
    ASSERT_TRUE(store->SaveRider(alpine[0], true));
    // This balance is deep enough for the warning but short of bankruptcy, so the career clock
    // does not dissolve the team during the steps before the test wants it to.
    careerTeam->kredos = -75000;
    ASSERT_TRUE(store->SaveTeam(careerTeam, true));
    store->myPlayerData->props["bgfr"] = true;
    ASSERT_TRUE(store->SavePlayerData(true));

    OpenCampaignDashboard();
    // Dissolving another team frees its riders, ends on the teams table and leaves the
    // career as it was.
    UIBankruptedMenu::Instance()->ShowTeam(store->teams.Get("coast"));
    Frames();
    ASSERT_EQ(Menu(), "Bankrupted");
    EXPECT_EQ(harness.TextOf("UIStart/Bankrupted/Panel/TeamName"), "RIP Coast Riders");
    Press("UIStart/Bankrupted/Panel/ButtonGoBankrupt");
    EXPECT_EQ(Menu(), "Teams");
    EXPECT_EQ(store->GetTeam("coast"), nullptr);
    EXPECT_TRUE(coast[0]->teamId.empty());
    // The screen serves any team, so dissolving a rival must leave the campaign's team and the
    // player's props alone. The same prop is expected to vanish once the career team goes.
    EXPECT_EQ(store->myPlayerData->campaign.team(), careerTeam);
    EXPECT_TRUE(store->myPlayerData->props.contains("bgfr"));

    // The warning's gauge is three quarters full, and giving up asks first.
    start->ShowMenuImmediate("DashboardCampaign");
    Frames();
    UIBankruptcyMenu::Instance()->ShowBankruptcyMenu();
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Bankruptcy"));
    EXPECT_EQ(Menu(), "DashboardCampaign");
    EXPECT_EQ(harness.TextOf("UIStart/Bankruptcy/Panel/Slider/Balance"), "-75,000");
    EXPECT_EQ(harness.TextOf("UIStart/Bankruptcy/Panel/Slider/LabelHalf"), "-50,000");
    EXPECT_EQ(harness.TextOf("UIStart/Bankruptcy/Panel/Slider/LabelFull"), "-100,000");
    // The fill is measured against the slider's own width, so the check holds at any layout size:
    // 75,000 of 100,000 is 0.75 of it.
    EXPECT_FLOAT_EQ(harness.Find("UIStart/Bankruptcy/Panel/Slider/Fill")
                        .GetComponent<Engine::RectTransform>()
                        ->Width(),
                    0.75f * harness.Find("UIStart/Bankruptcy/Panel/Slider")
                                .GetComponent<Engine::RectTransform>()
                                ->Width());
    Press("UIStart/Bankruptcy/Panel/ButtonGiveUp");
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmText(), UIBankruptcyMenu::GiveUpQuestion);
    // The question is dismissed without a yes, so the team must survive. The rest of the test
    // still needs it.
    CloseDialogs();
    Press("UIStart/Bankruptcy/Panel/ButtonClose");
    EXPECT_FALSE(start->IsMenuShowing("Bankruptcy"));

    // The career clock, running in the frame loop, finds the balance past the threshold.
    careerTeam->kredos = -150000;
    // The balance is now beyond -100,000, where the clock opens the dissolution screen by itself
    // instead of the warning.
    ASSERT_TRUE(store->SaveTeam(careerTeam, true));
    Kelm::Cron::Instance()->lastRoutine = 0;  // due on the next frame
    Frames();
    ASSERT_EQ(Menu(), "Bankrupted");
    EXPECT_EQ(harness.TextOf("UIStart/Bankrupted/Panel/TeamName"), "RIP Kestrel Racing");
    // Further runs of the clock leave the screen as it is.
    UIBankruptedMenu::Instance()->ShowTeam(careerTeam);
    // Showing the same team again must neither leave the screen nor dissolve anything, because the
    // routine can find the balance unchanged on later runs.
    EXPECT_EQ(Menu(), "Bankrupted");

    Press("UIStart/Bankrupted/Panel/ButtonGoBankrupt");
    EXPECT_EQ(Menu(), "CampaignStart");
    EXPECT_EQ(harness.Get<GameUI>("UIStart/CampaignStart/Panel/Steps").GetCurrentPrimaryMenu(),
              "Step1");
    EXPECT_EQ(store->GetTeam("career"), nullptr);
    // The coach goes with the team, while the riders, the race and the result stay behind.
    EXPECT_EQ(store->staffs.Get("coach"), nullptr);
    EXPECT_EQ(store->myPlayerData->campaign.team(), nullptr);
    EXPECT_FALSE(store->myPlayerData->props.contains("bgfr"));
    // A second tap has nothing left to dissolve.
    UIBankruptedMenu::Instance()->GoBankruptTap();
    // The button can fire again after the team is gone, so the handler must cope with having no
    // team and leave the new campaign's first step in place.
    EXPECT_EQ(Menu(), "CampaignStart");

    // Everything reads back from disk: no team or staff file, free riders, the race and
    // result whole, and the sponsor's budget free again.
    store->LoadAllUserDataFiles();
    EXPECT_EQ(store->GetTeam("career"), nullptr);
    EXPECT_EQ(store->staffs.Get("coach"), nullptr);
    ASSERT_NE(store->myPlayerData, nullptr);
    EXPECT_TRUE(store->myPlayerData->campaign.teamId.empty());
    EXPECT_EQ(store->myPlayerData->campaign.team(), nullptr);
    // The old rider objects supply the ids, and the records read from disk are what is checked.
    // Each must come back without a team and with the free rider role.
    for (const auto& former : career) {
        const auto loaded = store->riders.Get(former->id);
        ASSERT_NE(loaded, nullptr) << former->id;
        EXPECT_TRUE(loaded->teamId.empty());
        EXPECT_EQ(loaded->team(), nullptr);
        EXPECT_EQ(loaded->role, Kelm::TeamRole::FreeRider);
    }
    const auto loadedRace = store->races.Get("spring");
    ASSERT_NE(loadedRace, nullptr);
    // Both entrants are still resolved, so losing the team did not cost the rider his place in the
    // race.
    EXPECT_EQ(loadedRace->Entrants().size(), 2u);
    const auto loadedResult = store->raceResults.Get(resultId);
    ASSERT_NE(loadedResult, nullptr);
    EXPECT_EQ(loadedResult->results.at(0).teamName, "Kestrel Racing");
    // This test put the sponsor into the store without saving it, so it is put back after the
    // load. The whole 50,000 is available because the 20,000 deal went with the team.
    store->sponsors.Set("dairy", sponsor);
    EXPECT_EQ(sponsor->GetBudgetAvailable(), 50000);
    // The career clock runs over the loaded records without finding a team to dissolve.
    Kelm::Cron::Instance()->UpdateRoutine();
    Frames();
    EXPECT_EQ(Menu(), "CampaignStart");
}

}  // namespace

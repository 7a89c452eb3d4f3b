// The career's dashboard with its prompts and beginner goals, and the pages after a career
// race and at the end of a season, in the booted start menu.
#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Progress.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Sponsorship.h"
#include "Scripts/UI/Menus/UICampaignRaceAchievedMenu.h"
#include "Scripts/UI/Menus/UICampaignSeasonCompleteMenu.h"
#include "Scripts/UI/Menus/UIDashboardCampaign.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/World/SessionRacing.h"
#include "engine/Audio/AudioSource.h"
#include "ui/RaceSetupFixture.h"

namespace {

using Progress = Kelm::Career::Progress;

// Tests what a career shows around its races: the dashboard with its prompts and beginner goals,
// the pages after a race, and the season's closing pages. Plain tests first check the counting
// formulas and the reading of stored marks. The fixtures then build two small seasons in the
// store, stop the career clock, and run the real menus frame by frame. FinishRace books points and
// money into the team after taking a snapshot, and the pages count from that snapshot to the live
// team. Marks in the player's data decide what has been paid or presented, so several tests flush
// the store and read the written record back.
TEST(CampaignCounts, CountsTakeTheirTimeAndEndOnTheirValue) {
    // A gain of 150 points counts for 3 s, one point a step, never past the end.
    EXPECT_DOUBLE_EQ(UICampaignRaceAchievedMenu::PointsCountSeconds(100, 250), 3.0);
    // 150 points in 3 s is 50 a second, and the first step shows at once: 101 at 0 s, and 100 + 50
    // + 1 = 151 after 1 s.
    EXPECT_EQ(UICampaignRaceAchievedMenu::PointsShownAt(100, 250, 0.0), 101);
    EXPECT_EQ(UICampaignRaceAchievedMenu::PointsShownAt(100, 250, 1.0), 151);
    EXPECT_EQ(UICampaignRaceAchievedMenu::PointsShownAt(100, 250, 9.0), 250);
    // With a start above the end there is nothing to count up, so the end value shows straight
    // away.
    EXPECT_EQ(UICampaignRaceAchievedMenu::PointsShownAt(300, 250, 0.0), 250);
    struct Prize {
        int prize;
        double seconds;
    };
    // 500 taking 3 s and 1000 taking 6 s fit six milliseconds per kredo. The 250000 case shows
    // that 6 s is also the limit.
    for (const Prize& c : {Prize{500, 3.0}, Prize{1000, 6.0}, Prize{250000, 6.0}, Prize{0, 0.0}})
        EXPECT_DOUBLE_EQ(UICampaignRaceAchievedMenu::PrizeCountSeconds(c.prize), c.seconds)
            << c.prize;
    // A loss gives no time to count, so the balance has no animation to wait for.
    EXPECT_LE(UICampaignRaceAchievedMenu::PrizeCountSeconds(-300), 0.0);
    // Halves round to even; no duration shows the end at once.
    EXPECT_EQ(UICampaignRaceAchievedMenu::BalanceShownAt(0, 5, 1.0, 2.0), 2);
    // Half of 7 is 3.5 and goes up to 4, while half of 5 above is 2.5 and goes down to 2. Rounding
    // halves up would give 3 there.
    EXPECT_EQ(UICampaignRaceAchievedMenu::BalanceShownAt(0, 7, 1.0, 2.0), 4);
    EXPECT_EQ(UICampaignRaceAchievedMenu::BalanceShownAt(10, 3, 0.0, 0.0), 3);
    EXPECT_EQ(UICampaignSeasonCompleteMenu::SeasonResultText(0), "Season Result: 0");
    EXPECT_EQ(UICampaignSeasonCompleteMenu::SeasonResultText(3), "Season Result: 3rd");
    EXPECT_EQ(UICampaignSeasonCompleteMenu::DistanceText(1234.4f, 567.0f), "1,234km\n567m");
    // Three goals making 75% means the percentage is taken over four goals.
    EXPECT_EQ(UIDashboardCampaign::GoalsPercentText(3), "75% completed");
}

TEST(CampaignCounts, UnreadableMarksCountAsNotSet) {
    Kelm::PlayerData data;
    EXPECT_EQ(Progress::SeasonMarker(data), 0);
    // Text that is no number reads as 0, the same as a missing mark, so damaged data makes a
    // season look unpresented instead of stopping the career.
    data.Set("scm", std::string("two"));
    EXPECT_EQ(Progress::SeasonMarker(data), 0);
    data.Set("scm", 2);
    EXPECT_EQ(Progress::SeasonMarker(data), 2);
    data.Set("bgfr", false);  // present counts, whatever the value
    EXPECT_TRUE(Progress::IsSet(data, "bgfr"));
    data.Set("bgt10", std::string("maybe"));
    EXPECT_FALSE(Progress::IsSet(data, "bgt10"));
    // Writes to the map directly to leave the key present with a null value. That must count as
    // not set, so presence alone is not enough.
    data.props["bgpo"] = Engine::JsonNode();
    EXPECT_FALSE(Progress::IsSet(data, "bgpo"));
}

// The base for the career tests. It leaves a team without money, two seasons of two challenges,
// and a dashboard that raises nothing by itself, so each test sets just the state it is about.
class CampaignPagesTest : public RaceSetupFixture {
protected:
    void SetUp() override {
        RaceSetupFixture::SetUp();
        // A failed ASSERT in the base set-up returns only from that function. Without this check
        // the lines below would go on with a fixture that is half built.
        if (HasFatalFailure())
            return;
        // The career clock would book salaries and flag fitness while frames run.
        if (Kelm::Cron* clock = Kelm::Cron::Instance())
            runtime.Destroy(*clock);
        // Gives the destroyed clock a frame to go away before its instance is checked.
        Frames(1);
        ASSERT_EQ(Kelm::Cron::Instance(), nullptr);
        team = store->GetTeam("career");
        team->kredos = 0;
        ASSERT_NE(team, nullptr);
        // Two seasons of two challenges; the first finishes in any position.
        for (int s = 0; s < 2; ++s) {
            auto season = std::make_shared<Kelm::Career::Season>();
            season->Number = s + 1;
            for (int c = 0; c < 2; ++c) {
                Kelm::Career::Challenge challenge;
                challenge.name = "Opener " + std::to_string(c);
                challenge.map = "RidersParadise";
                challenge.route = "RidersParadise-Short";
                // A target of 0 stands for any position, so a 10th place later still passes the
                // challenge.
                challenge.objectives = {Kelm::Career::Objective{"Position", 0}};
                season->challenges.push_back(challenge);
            }
            store->careerSeasons.push_back(season);
        }
        // Runs once the challenges are in place and by reference, because push_back stored copies:
        // linking the local challenge, or looping by value, would leave the stored ones without
        // their season.
        for (auto& season : store->careerSeasons)
            for (auto& challenge : season->challenges)
                challenge.SetSeason(season);
        dashboard = start->GetMenu("DashboardCampaign")->GetComponent<UIDashboardCampaign>().Get();
        ASSERT_NE(dashboard, nullptr);
        // Marks the goals panel as already shown, which keeps it from opening over the dashboard
        // in tests about other things. The goals test clears it itself.
        World::Instance()->BeginnerGoalsShown = true;
    }
    Kelm::Campaign& Campaign() { return store->myPlayerData->campaign; }
    // The second frame matters to callers: they read the raised prompts and the panels right after
    // this returns.
    void ShowDashboard() {
        start->ShowMenuImmediate("DashboardCampaign");
        Frames(2);
    }
    // Flushes before reading, so the result is what reached the disk and not what the player holds
    // in memory.
    Engine::JsonNode StoredPlayer() {
        store->FlushDataFiles();
        return WrittenRecord(*store, PlayerId, "player", "USERDATA");
    }
    std::shared_ptr<Kelm::Team> team;
    UIDashboardCampaign* dashboard = nullptr;
};

// Runs one table of career states through the same booted dashboard. Each round sets the whole
// state again, shows the screen, and compares the list of prompts, whose order counts as well as
// its content.
TEST_F(CampaignPagesTest, TheDashboardRaisesItsPromptsInOrderForEachCareerState) {
    struct Case {
        const char* state;
        int kredos, points;
        bool sponsored, tired, seasonComplete, clockFlag;
        const char* scm;  // nullptr: absent
        std::vector<std::string> raised;
    };
    // The debt limit is strict: -25000 raises nothing and -25001 raises the first prompt. The
    // adviser needs either money or season points together with no sponsor, which is why the team
    // in debt with 1000 points still gets it.
    const std::vector<Case> cases = {
        {"a quiet start", 50000, 0, false, false, false, false, nullptr, {}},
        {"exactly a quarter of the threshold", -25000, 0, false, false, false, false, nullptr, {}},
        {"just below it", -25001, 0, false, false, false, false, nullptr, {"Bankruptcy"}},
        {"rich without a sponsor",
         100001,
         0,
         false,
         false,
         false,
         false,
         nullptr,
         {"FinancialAdvisor"}},
        {"rich with a sponsor", 100001, 5000, true, false, false, false, nullptr, {}},
        {"points without a sponsor, in debt",
         -30000,
         1000,
         false,
         false,
         false,
         false,
         nullptr,
         {"Bankruptcy", "FinancialAdvisor"}},
        {"season complete, not presented",
         5000,
         0,
         false,
         false,
         true,
         false,
         nullptr,
         {"CompleteSeason"}},
        {"season complete, presented", 5000, 0, false, false, true, false, "1", {}},
        {"season complete, marker unreadable",
         5000,
         0,
         false,
         false,
         true,
         false,
         "garbage",
         {"CompleteSeason"}},
        {"the clock's flag with tired riders",
         5000,
         0,
         false,
         true,
         false,
         true,
         nullptr,
         {"FitnessFatigue"}},
        {"the clock's flag, nobody changed", 5000, 0, false, false, false, true, nullptr, {}},
        {"everything at once",
         -90000,
         2000,
         false,
         true,
         true,
         true,
         nullptr,
         {"Bankruptcy", "FinancialAdvisor", "CompleteSeason", "FitnessFatigue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The season page opened by an earlier case would stay up and make the check at the end of
        // the loop pass or fail for the wrong reason.
        start->HideMenuImmediate("CompleteSeason");
        team->kredos = c.kredos;
        team->seasonPoints = c.points;
        team->sponsorships.clear();
        if (c.sponsored)
            team->sponsorships.emplace_back();
        career[0]->FitnessDelta = c.tired ? 0.02f : 0.0f;
        alpine[0]->FatigueDelta = 0.1f;  // another team's rider never counts
        Campaign().seasonComplete = c.seasonComplete;
        // Clears the mark left by the case before. It is then stored as text, so the "1" case also
        // shows that a number written as text is read as that number, while "garbage" counts as
        // absent.
        store->myPlayerData->Remove("scm");
        if (c.scm != nullptr)
            store->myPlayerData->Set("scm", std::string(c.scm));
        // The adviser comes once per screen, so its flag is reset for each case; after the loop it
        // is left set on purpose.
        dashboard->shownSponsorAdvisor = false;
        dashboard->ShowFFMenu = c.clockFlag;
        ShowDashboard();
        EXPECT_EQ(dashboard->raisedPrompts, c.raised);
        // Showing the dashboard uses up the clock's flag, even when no rider changed and no prompt
        // came of it.
        EXPECT_FALSE(dashboard->ShowFFMenu);
        // The button follows the riders' own change and not the clock's flag, so it stays hidden
        // in the case where the flag is set and nobody changed.
        EXPECT_EQ(
            harness.IsShown("UIStart/DashboardCampaign/Panel/RightPanels/TeamSummary/ButtonFF"),
            c.tired);
        const bool presented =
            std::find(c.raised.begin(), c.raised.end(), "CompleteSeason") != c.raised.end();
        // The season prompt is a menu of its own, so it is checked on screen as well as in the
        // list.
        EXPECT_EQ(start->IsMenuShowing("CompleteSeason"), presented);
    }
    // The sponsor prompt comes once per life of the screen.
    start->HideMenuImmediate("CompleteSeason");
    Campaign().seasonComplete = false;
    career[0]->FitnessDelta = 0.0f;
    // 200000 kredos without a sponsor would raise the adviser, but the last case already did and
    // its flag was not reset.
    team->kredos = 200000;
    ShowDashboard();
    EXPECT_TRUE(dashboard->raisedPrompts.empty());
    const std::string summary = "UIStart/DashboardCampaign/Panel/RightPanels/";
    EXPECT_EQ(harness.TextOf(summary + "TeamSummary/KredosBox/Kredos"), "200,000");
    EXPECT_FALSE(harness.TextOf(summary + "FinancialSummary/Health").empty());

    // Without a career team only the right panels go.
    Campaign().SetTeam(Kelm::Team());
    Campaign().teamId = "";
    // This debt would raise the bankruptcy prompt if the team were still found, so the empty list
    // below shows that prompts stop along with the panels.
    team->kredos = -90000;
    ShowDashboard();
    EXPECT_FALSE(harness.IsShown("UIStart/DashboardCampaign/Panel/RightPanels"));
    EXPECT_TRUE(dashboard->raisedPrompts.empty());
}

// A reached goal and a paid goal are separate marks, the second carrying an added R. The test
// begins with one goal paid and one reached but unpaid, so exactly one reward is due however often
// the panel plays.
TEST_F(CampaignPagesTest, BeginnerGoalsPayEachRewardOnceWhateverIsTappedOrShownAgain) {
    store->myPlayerData->Set("bgfr", true);
    store->myPlayerData->Set("bgfrR", true);  // paid in an earlier run
    store->myPlayerData->Set("bgt10", true);
    team->kredos = 0;
    World::Instance()->BeginnerGoalsShown = false;
    // A double tap: two showings before the panel has begun.
    ShowDashboard();
    ShowDashboard();
    // Long enough for the panel to open and finish paying before the totals are read.
    harness.AdvanceSeconds(2.5f);
    EXPECT_TRUE(start->IsMenuShowing("BeginnerGoals"));
    EXPECT_EQ(harness.TextOf("UIStart/BeginnerGoals/Panel/Percent"), "50% completed");
    // One reward of 10000. A second payment for the double showing, or one for the goal paid
    // earlier, would make it 20000.
    EXPECT_EQ(team->kredos, 10000);
    EXPECT_EQ(harness.Opacity("UIStart/BeginnerGoals/Panel/Goals/Goal_Top10/Tick"), 1.0f);
    EXPECT_EQ(harness.Opacity("UIStart/BeginnerGoals/Panel/Goals/Goal_Won/Tick"), 0.0f);
    // The mark and the money are both on disk.
    EXPECT_TRUE(StoredPlayer()["props"].contains("bgt10R"));
    EXPECT_EQ(WrittenRecord(*store, PlayerId, "teams", "career").value("kredos", 0), 10000);

    // Shown again in the same run: no panel. Shown again after a race cleared the flag: the
    // panel plays, and pays nothing more.
    ShowDashboard();
    harness.AdvanceSeconds(2.0f);
    // Does what a race does when it reaches a goal, so that the panel may play again; the kredos
    // must not move.
    World::Instance()->BeginnerGoalsShown = false;
    ShowDashboard();
    harness.AdvanceSeconds(2.5f);
    EXPECT_EQ(team->kredos, 10000);
    // All reached and paid: the panel stays away.
    for (const Progress::Goal& goal : Progress::Goals) {
        store->myPlayerData->Set(goal.achievedKey, true);
        store->myPlayerData->Set(goal.rewardKey, true);
    }
    // The panel is still up from the showing before. It has to be closed first, or the check below
    // would see the old one.
    start->HideMenuImmediate("BeginnerGoals");
    World::Instance()->BeginnerGoalsShown = false;
    ShowDashboard();
    harness.AdvanceSeconds(2.0f);
    EXPECT_FALSE(start->IsMenuShowing("BeginnerGoals"));
    EXPECT_EQ(team->kredos, 10000);
}

// Adds a finished race to the career set-up and steps through the pages that present it. Next and
// Prev click the real buttons and let frames run, so the tests see pages turn as a player would.
class RaceAchievedTest : public CampaignPagesTest {
protected:
    // A finished one-day race of 16 finishers with the career team's best in `place`, worth
    // 150 points and 500 kredos to the team.
    void FinishRace(int place, bool challenge = true) {
        // Works in a fixed order: build the race, take the snapshot of the team, fill the results,
        // book the gains, and only then open the menus that compare the two.
        auto race = std::make_shared<Kelm::Race>("Opener 0", *store->maps.Get("RidersParadise"));
        race->type = Kelm::RaceTypes::OneDayRace;
        if (challenge)
            race->Challenge =
                std::make_shared<Kelm::Career::Challenge>(store->careerSeasons[0]->challenges[0]);
        auto session = std::make_shared<Kelm::SessionRacing>(
            store->maps.Get("RidersParadise"), nullptr, Kelm::Discipline::Road,
            std::vector<std::shared_ptr<Kelm::Rider>>{}, 12.0f, Kelm::Weather::Clear, race);
        session->type = Kelm::SessionType::Racing;
        // A clone taken before the gains are booked below. Sharing the live team would move the
        // starting point along with it, and the pages would have nothing to count.
        session->teamStartSnapshot = std::make_shared<Kelm::Team>(team->Clone());
        for (int i = 0; i < 16; ++i) {
            Kelm::SessionResult row;
            // Places count from 1 and rows from 0: place 10 is row 9. A place outside 1 to 16
            // would leave the career team out of the results.
            const bool ours = i + 1 == place;
            row.riderId = ours ? career[0]->id : alpine[i % 4]->id;
            row.teamId = ours ? "career" : "alpine";
            // One second more per row keeps the list in finishing order.
            row.time = 3600.0f + i;
            session->results.push_back(row);
        }
        team->seasonPoints += 150;
        team->kredos += 500;
        World::Instance()->snapshotSession = session;
        // The race result opens first and the pages go on top of it, so it is what remains when
        // the pages close without leading elsewhere.
        start->ShowMenuImmediate("RaceResult");
        start->ShowMenu("CampaignRaceAchieved");
        Frames(2);
        pages = start->GetMenu("CampaignRaceAchieved")
                    ->GetComponent<UICampaignRaceAchievedMenu>()
                    .Get();
        ASSERT_NE(pages, nullptr);
    }
    std::string Text(const std::string& below) const {
        return harness.TextOf("UIStart/CampaignRaceAchieved/Panel/Achievements/" + below);
    }
    void Next() {
        ASSERT_TRUE(harness.Click("UIStart/CampaignRaceAchieved/Panel/ButtonNext"));
        Frames(2);
    }
    void Prev() {
        ASSERT_TRUE(harness.Click("UIStart/CampaignRaceAchieved/Panel/ButtonPrev"));
        Frames(2);
    }
    UICampaignRaceAchievedMenu* pages = nullptr;
};

TEST_F(RaceAchievedTest, APostRaceSequenceCountsJudgesOnceAndLeadsBackToTheCareer) {
    // Set before the race is finished, because the snapshot takes these values: points then count
    // from 100 to 250 and kredos from 1000 to 1500.
    team->seasonPoints = 100;
    team->kredos = 1000;
    FinishRace(10);
    EXPECT_EQ(pages->menus,
              (std::vector<std::string>{"SeasonPoints", "Kredos", "BestResult", "ChallengeFinish"}))
        << "a one-day race has no classifications page";
    EXPECT_EQ(harness.TextOf("UIStart/CampaignRaceAchieved/Panel/Title"), "Kestrel Racing");
    // Still the old total, as the two frames since opening fall within the pause before counting.
    EXPECT_EQ(Text("SeasonPoints/Points"), "100");
    EXPECT_FALSE(harness.IsInteractable("UIStart/CampaignRaceAchieved/Panel/ButtonPrev"));
    // 0.5 s of pause, then 3 s of counting for 150 points.
    harness.AdvanceSeconds(3.3f);
    // 3.3 s is short of the 3.5 s that pause and count need together; the 0.4 s below goes past
    // it.
    EXPECT_FALSE(pages->seasonPointsMenuDone);
    EXPECT_NE(Text("SeasonPoints/Points"), "250");
    harness.AdvanceSeconds(0.4f);
    EXPECT_TRUE(pages->seasonPointsMenuDone);
    EXPECT_EQ(Text("SeasonPoints/Points"), "250");

    // The prize counts for 3 s by the wall clock, at ten frames a second as at the usual rate.
    Next();
    EXPECT_EQ(Text("Kredos/Balance"), "1,000");
    EXPECT_EQ(Text("Kredos/Prize"), "500");
    double waited = 0.0;
    Engine::AudioSource& till = *pages->GetComponent<Engine::AudioSource>();
    bool coinsWhileCounting = false;
    // The limit of 10 s ends the loop if the count never finishes, so that fault shows up as a
    // failed check and not as a hang.
    while (!pages->kredosMenuDone && waited < 10.0) {
        // Steps of a tenth of a second are far longer than usual frames. A count that advanced by
        // frame instead of by time would miss the expected duration.
        runtime.Step(0.1f);
        waited += 0.1;
        // Looks well inside the count, which runs from about 0.5 to 3.5 s, so neither the pause
        // nor the closing sound can disturb the result.
        if (waited > 1.0 && waited < 3.0)
            coinsWhileCounting = coinsWhileCounting ||
                                 (till.IsPlaying() && till.loop && till.clip->name == "CoinLoop");
    }
    // Half a second of pause plus 3 s for 500 kredos; the tolerance allows for two of the long
    // frames.
    EXPECT_NEAR(waited, 3.5, 0.25);
    EXPECT_EQ(Text("Kredos/Balance"), "1,500");
    // The prize runs down to nothing while the balance takes it up.
    EXPECT_EQ(Text("Kredos/Prize"), "0");
    // Coins jingle while the prize counts; the till rings once when it is in.
    EXPECT_TRUE(coinsWhileCounting);
    EXPECT_FALSE(till.IsPlaying());
    EXPECT_EQ(till.lastClip, "Cashier");

    // 10th of 16: the top-ten goal alone, stored at once.
    Next();
    EXPECT_EQ(pages->CurrentPage(), "BestResult");
    EXPECT_EQ(Text("BestResult/NonePodium/Position"), "10th");
    EXPECT_TRUE(
        harness.IsShown("UIStart/CampaignRaceAchieved/Panel/Achievements/BestResult/NonePodium"));
    EXPECT_TRUE(store->myPlayerData->props.contains("bgt10"));
    EXPECT_FALSE(store->myPlayerData->props.contains("bgpo"));
    // A newly reached goal clears the flag the fixture had set, so the dashboard will present the
    // goals panel next time.
    EXPECT_FALSE(World::Instance()->BeginnerGoalsShown);
    EXPECT_TRUE(StoredPlayer()["props"].contains("bgt10"));

    // The verdict advances the career once, however often the page is shown.
    Next();
    EXPECT_EQ(Campaign().currentChallenge, 1);
    EXPECT_TRUE(harness.IsShown(
        "UIStart/CampaignRaceAchieved/Panel/Achievements/ChallengeFinish/Continue"));
    EXPECT_FALSE(
        harness.IsShown("UIStart/CampaignRaceAchieved/Panel/Achievements/ChallengeFinish/Retry"));
    EXPECT_EQ(Text("ChallengeFinish/Title"), "OPENER 0");
    // Leaves the verdict page and enters it again, which must not move the career a second time.
    Prev();
    Next();
    harness.AdvanceSeconds(1.0f);
    EXPECT_TRUE(pages->careerMenuDone);
    EXPECT_EQ(Campaign().currentChallenge, 1);
    EXPECT_EQ(StoredPlayer()["campaign"].value("currentChallenge", -1), 1);
    // A screen that forgot its flags (a start interface loaded anew) shows the verdict again
    // without advancing.
    pages->careerMenuDone = false;
    start->ShowMenu("CampaignRaceAchieved");
    Frames(2);
    // The points and prize pages are still marked as done, so three steps reach the verdict
    // without waiting for the counts.
    Next();
    Next();
    Next();
    ASSERT_EQ(pages->CurrentPage(), "ChallengeFinish");
    // The page's own flag was cleared above, so the career's step is held back by something other
    // than that flag.
    EXPECT_EQ(Campaign().currentChallenge, 1);
    harness.AdvanceSeconds(0.5f);

    // Its button leads back to the career dashboard.
    ASSERT_TRUE(
        harness.Click("UIStart/CampaignRaceAchieved/Panel/Achievements/ChallengeFinish/Continue"));
    Frames();
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "DashboardCampaign");
    EXPECT_FALSE(start->IsMenuShowing("CampaignRaceAchieved"));
}

// Checks the edges of each goal: a win also counts as a podium and a top ten place, 3rd is the
// last place on the podium, and 11th is just outside the ten.
TEST_F(RaceAchievedTest, TheBestPlaceDecidesTheGoalsAndThePodium) {
    struct Case {
        int place;
        std::vector<const char*> goals;
        const char* text;
        bool podium;
    };
    const Case cases[] = {{1, {"bgt10", "bgpo", "bgwr"}, "1st", true},
                          {3, {"bgt10", "bgpo"}, "3rd", true},
                          {11, {}, "11th", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // Marks from the case before would otherwise be found again and hide a goal that was not
        // set.
        for (const char* key : {"bgt10", "bgpo", "bgwr"})
            store->myPlayerData->Remove(key);
        FinishRace(c.place);
        // Skips both counts, so that the next clicks turn the pages at once.
        pages->seasonPointsMenuDone = pages->kredosMenuDone = true;
        Next();
        Next();
        ASSERT_EQ(pages->CurrentPage(), "BestResult");
        EXPECT_EQ(Text(c.podium ? "BestResult/Podium/Position" : "BestResult/NonePodium/Position"),
                  c.text);
        EXPECT_EQ(
            harness.IsShown("UIStart/CampaignRaceAchieved/Panel/Achievements/BestResult/Podium"),
            c.podium);
        for (const char* key : {"bgt10", "bgpo", "bgwr"}) {
            // Compares as strings, because comparing two char pointers would test their addresses
            // and not their text.
            const bool expected = std::find_if(c.goals.begin(), c.goals.end(), [&](const char* g) {
                                      return std::string(g) == key;
                                  }) != c.goals.end();
            EXPECT_EQ(store->myPlayerData->props.contains(key), expected) << key;
        }
        // Closes the pages so that the next race opens them from the beginning.
        start->HideMenuImmediate("CampaignRaceAchieved");
    }
}

TEST_F(CampaignPagesTest, ACompletedSeasonIsPresentedOnceAndItsMarkerStored) {
    Campaign().seasonComplete = true;
    // Each season here has two challenges, indexes 0 and 1, so 2 stands past the last one.
    Campaign().currentChallenge = 2;
    // 45309 s is 12 hours (43200), 35 minutes (2100) and 9 seconds, shown as 12h35'09" below.
    Campaign().seasonTime = 45309.0f;
    team->seasonPoints = 900;
    store->GetTeam("alpine")->seasonPoints = 1200;
    // With 1200, 900 and 300 points the career team comes second, which both the podium and the
    // season result have to show.
    store->GetTeam("coast")->seasonPoints = 300;
    ShowDashboard();
    ASSERT_TRUE(start->IsMenuShowing("CompleteSeason"));
    EXPECT_EQ(harness.TextOf("UIStart/CompleteSeason/Panel/Title"), "Season 1 Completed!");
    const std::string pages = "UIStart/CompleteSeason/Panel/Achievements/";
    harness.AdvanceSeconds(2.5f);
    EXPECT_EQ(harness.TextOf(pages + "Podiums/Team1/Name"), "Alpine Wolves");
    EXPECT_EQ(harness.TextOf(pages + "Podiums/Team2/Points"), "900");
    ASSERT_TRUE(harness.Click("UIStart/CompleteSeason/Panel/ButtonNext"));
    Frames(2);
    EXPECT_EQ(harness.TextOf(pages + "TeamStats/About"), "Season Result: 2nd");
    EXPECT_EQ(harness.TextOf(pages + "TeamStats/Time/Time"), "12h35'09\"");
    // Leaving by another menu stores nothing; the next showing presents it again.
    start->HideMenuImmediate("CompleteSeason");
    // The mark is written when the last page is confirmed, not when the pages open, so a player
    // who leaves early sees them again.
    EXPECT_FALSE(StoredPlayer()["props"].contains("scm"));
    ShowDashboard();
    ASSERT_TRUE(start->IsMenuShowing("CompleteSeason"));
    ASSERT_TRUE(harness.Click("UIStart/CompleteSeason/Panel/ButtonNext"));
    Frames(2);
    ASSERT_TRUE(harness.Click("UIStart/CompleteSeason/Panel/ButtonNext"));
    Frames();
    EXPECT_FALSE(start->IsMenuShowing("CompleteSeason"));
    // The stored value is the number of the season presented, here the first, and not a plain yes.
    // It is what keeps the next showing quiet.
    EXPECT_EQ(StoredPlayer()["props"].value("scm", 0), 1);
    ShowDashboard();
    EXPECT_FALSE(start->IsMenuShowing("CompleteSeason"));
    // The career box offers the next season.
    EXPECT_TRUE(harness.IsShown("UIStart/DashboardCampaign/Panel/PanelLeft/Career/NextSeasonBox"));
}

TEST_F(RaceAchievedTest, ARaceWithoutAChallengeEndsItsPagesOnTheResultAndItsBackOnTheDashboard) {
    FinishRace(2, false);
    pages->seasonPointsMenuDone = pages->kredosMenuDone = true;
    Next();
    Next();
    ASSERT_EQ(pages->CurrentPage(), "BestResult");
    // The verdict page has nothing to judge and passes on; the race result below is left to
    // read.
    Next();
    Frames();
    EXPECT_FALSE(start->IsMenuShowing("CampaignRaceAchieved"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "RaceResult");
    EXPECT_TRUE(start->IsMenuShowing("RaceResult"));
    // With no challenge to judge, the career stays at its first one.
    EXPECT_EQ(Campaign().currentChallenge, 0);
    // Its Back goes to the pages again, alone (pages already presented pass on by themselves),
    // and past them comes the career dashboard.
    // After a race the world opens the result with these pages as the way back.
    UIRaceResultMenu::Instance()->fromMenu = "CampaignRaceAchieved";
    ASSERT_TRUE(harness.Click("UIStart/RaceResult/Panel/ButtonBack"));
    Frames();
    EXPECT_FALSE(start->IsMenuShowing("RaceResult"));
    // The number of pages left to pass may vary, since presented ones move on by themselves. The
    // loop stops when they close, and six rounds is the limit if they never do.
    for (int i = 0; i < 6 && start->IsMenuShowing("CampaignRaceAchieved"); ++i) {
        Next();
        Frames();
    }
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "DashboardCampaign");
}

}  // namespace

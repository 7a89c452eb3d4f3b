// A new player's career from the first login to a career that has moved on: the wizard's
// team, the first challenge ridden through the race set-up screen to the finish, the pages
// after it counting what it earned, and the dashboard showing the next challenge; every
// record read back from the disk.
#include <gtest/gtest.h>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Menus/UIActivityMenu.h"
#include "Scripts/UI/Menus/UICampaignRaceAchievedMenu.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "account/AccountFixture.h"
#include "engine/Services/NumberFormat.h"
#include "engine/Spline/SplineComponent.h"
#include "engine/Spline/SplineFollower.h"
#include "support/WrittenRecords.h"

namespace {

TEST(CareerEndToEnd, ANewCareerRidesItsFirstChallengeAndMovesOn) {
    Device device;
    GameRun run{device};
    ASSERT_TRUE(run.booted);
    run.Register("career@example.org", "secret1");
    run.LogIn("career@example.org", "secret1");
    ASSERT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
    run.CloseNotice();
    Vendor& store = run.Store();
    const int account = store.myPlayerData->id;
    ASSERT_FALSE(store.careerSeasons.empty());

    // The wizard's first step makes and names the team.
    run.Press("UIStart/Dashboard/Panel/ButtonCampaign");
    ASSERT_EQ(run.Menu(), "CampaignStart");
    run.Press("UIStart/CampaignStart/Panel/Steps/Step1/Button");
    run.Type(std::string("UIStart/Team/") + UITeamMenu::NameFieldPath, "Harrier Velo");
    run.Press("UIStart/Team/Panel/ButtonSave");
    const std::shared_ptr<Kelm::Team> team = store.myPlayerData->campaign.team();
    ASSERT_TRUE(team && team->created);
    // Its roster, and one computer team of two to race against: free riders (signing has its
    // own end-to-end test).
    auto rivals = std::make_shared<Kelm::Team>();
    rivals->id = "rivals";
    rivals->name = "Rival Velo";
    rivals->countryCode = "BE";
    rivals->readOnly = true;
    store.teams.Set(rivals->id, rivals);
    std::vector<std::shared_ptr<Kelm::Rider>> roster, rivalRiders;
    for (const auto& [id, rider] : store.riders) {
        if (roster.size() == 2 && rivalRiders.size() == 2)
            break;
        if (!rider->created || !rider->teamId.empty())
            continue;
        const bool ours = roster.size() < 2;
        rider->teamId = ours ? team->id : rivals->id;
        store.SaveRider(rider, true);
        (ours ? roster : rivalRiders).push_back(rider);
    }
    ASSERT_EQ(rivalRiders.size(), 2u);
    store.SaveTeam(rivals, true);
    // The staff, roster and kit steps have their own test; the wizard's last page finishes.
    run.harness->Get<GameUI>("UIStart/CampaignStart/Panel/Steps").ShowMenuImmediate("Step6");
    run.Press("UIStart/CampaignStart/Panel/Steps/Step6/Button");
    ASSERT_EQ(run.Menu(), "MyTeam");
    run.Press("UIStart/MyTeam/Panel/ButtonBack");
    ASSERT_EQ(run.Menu(), "DashboardCampaign");
    Kelm::Campaign& campaign = store.myPlayerData->campaign;
    Kelm::Career::Challenge* challenge = campaign.CurrentChallenge();
    ASSERT_NE(challenge, nullptr);
    const std::string career = "UIStart/DashboardCampaign/Panel/PanelLeft/Career/";
    EXPECT_EQ(run.harness->TextOf(career + "Box/StepName"), challenge->name);
    EXPECT_EQ(run.harness->TextOf(career + "Box/LaunchButton/Label"), "Begin");

    // One rival team of two keeps the field small.
    challenge->teams = 1;
    challenge->squadSize = 2;
    challenge->entrants.clear();
    challenge->UpdateChallenge();
    auto& racing = run.harness->Get<UIRacingMenu>("UIStart/Racing");
    // The career box opens the challenge's page, whose start button opens its race.
    run.Press(career + "Box/LaunchButton");
    ASSERT_EQ(run.Menu(), "Career");
    run.Press("UIStart/Career/Panel/ButtonStart");
    ASSERT_EQ(run.Menu(), "Racing");
    const std::shared_ptr<Kelm::Race> race = racing.race;
    ASSERT_TRUE(race);
    ASSERT_EQ(race->id, challenge->Race()->id);
    // The entry screen's part: the team's riders join the start list.
    for (const std::shared_ptr<Kelm::Rider>& rider : roster)
        racing.OnToggleEntrant(rider);
    run.StartUI().HideMenuImmediate("EnterRace");
    ASSERT_TRUE(run.harness->Click("UIStart/Racing/Panel/ButtonStart"));
    for (int i = 0; i < 4 && run.Global().IsMenuShowing("Confirm"); ++i) {
        run.Global().ConfirmChoice();
        run.Settle(0.3f);
    }
    World& world = *World::Instance();
    const std::shared_ptr<Kelm::SessionRacing> session = world.racingSession;
    ASSERT_TRUE(session) << run.NoticeText() << " / " << race->Entrants().size();
    ASSERT_TRUE(run.Pump([&] { return session->loaded && !world.SceneLoading; }));
    world.RollOut();
    ASSERT_TRUE(run.Pump([&] { return session->Started(); }));
    // Every rider close to the line, the team's first; then the field finishes.
    for (const Engine::Handle<Player>& player : session->players) {
        Engine::SplineFollower* follower = player->riderController->MouseController();
        ASSERT_NE(follower, nullptr);
        const bool ours = player->rider && player->rider->teamId == team->id;
        follower->SetDistance(follower->spline->GetSpline().Length() - (ours ? 3.0f : 40.0f));
    }
    ASSERT_TRUE(run.Pump([&] { return session->results.size() == session->players.size(); }));
    EXPECT_EQ(session->results.front().teamId, team->id);
    const int pointsBefore = session->teamStartSnapshot->seasonPoints;
    const int kredosBefore = session->teamStartSnapshot->kredos;

    world.QuitToMainMenu();
    run.Global().ConfirmChoice();
    ASSERT_TRUE(run.Pump([&] { return world.PodiumActive || !world.InGame(); }));
    if (world.InGame())
        world.QuitSession();
    ASSERT_TRUE(run.Pump([&] {
        return !world.InGame() && !world.Unloading() && UIStart::Instance() != nullptr &&
               UIStart::Instance()->StartUI() != nullptr;
    }));
    run.Settle();
    // A ride the player rode himself shows its summary first; its button carries on.
    if (session->activity) {
        ASSERT_TRUE(run.StartUI().IsMenuShowing("Activity"));
        EXPECT_EQ(run.harness->TextOf("UIStart/Activity/Panel/Title"), session->FullName());
        run.Press("UIStart/Activity/Panel/ButtonBack");
    }
    run.Settle();
    run.CloseNotice();

    // The pages count what the race booked into the team.
    GameUI& start = run.StartUI();
    ASSERT_TRUE(start.IsMenuShowing("CampaignRaceAchieved"));
    auto& pages = run.harness->Get<UICampaignRaceAchievedMenu>("UIStart/CampaignRaceAchieved");
    const std::string at = "UIStart/CampaignRaceAchieved/Panel/Achievements/";
    ASSERT_TRUE(run.Pump([&] { return pages.seasonPointsMenuDone; }));
    // A field of four earns few points, maybe none; they are what the result rows booked.
    int booked = 0;
    for (const Kelm::SessionResult& row : session->results)
        booked += row.teamId == team->id ? row.seasonPoints : 0;
    EXPECT_EQ(team->seasonPoints, pointsBefore + booked);
    EXPECT_EQ(run.harness->TextOf(at + "SeasonPoints/Points"),
              Engine::NumberFormat::Format(team->seasonPoints, "N0"));
    run.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    ASSERT_TRUE(run.Pump([&] { return pages.kredosMenuDone; }));
    EXPECT_GT(team->kredos, kredosBefore);
    EXPECT_EQ(run.harness->TextOf(at + "Kredos/Balance"),
              Engine::NumberFormat::Format(team->kredos, "N0"));
    while (pages.CurrentPage() != "ChallengeFinish" && start.IsMenuShowing("CampaignRaceAchieved"))
        run.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    ASSERT_EQ(pages.CurrentPage(), "ChallengeFinish");
    EXPECT_EQ(campaign.currentChallenge, 1);
    run.Settle(1.0f);
    run.Press(at + "ChallengeFinish/Continue");
    ASSERT_EQ(run.Menu(), "DashboardCampaign");
    EXPECT_EQ(run.harness->TextOf(career + "Box/LaunchButton/Label"), "Continue");
    EXPECT_EQ(run.harness->TextOf(career + "Box/StepName"), campaign.CurrentChallenge()->name);

    // Everything the run wrote is on disk.
    const Engine::JsonNode player = WrittenRecord(store, account, "player", "USERDATA");
    EXPECT_EQ(player["campaign"].value("currentChallenge", -1), 1);
    EXPECT_EQ(player["campaign"].value("teamId", ""), team->id);
    EXPECT_TRUE(player["props"].contains("bgfr"));
    const Engine::JsonNode teamFile = WrittenRecord(store, account, "teams", team->id);
    EXPECT_EQ(teamFile.value("kredos", 0), team->kredos);
    EXPECT_EQ(teamFile.value("seasonPoints", 0), team->seasonPoints);
    ASSERT_TRUE(session->raceResult);
    EXPECT_FALSE(WrittenRecord(store, account, "raceresults", session->raceResult->id).is_null());
}

}  // namespace

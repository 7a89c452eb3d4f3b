// The dashboard after a real login: every button leads to its screen and back, online play
// without a login server says so, and the career button builds a first team through the new-team
// wizard into the career dashboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/Menus/UIDashboard.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/World/World.h"
#include "account/AccountFixture.h"

namespace {

const std::string Dash = "UIStart/Dashboard/Panel/";
const std::string Steps = "UIStart/CampaignStart/Panel/Steps/";

class DashboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.booted);
        run.Register("way@example.org", "secret1");
        run.LogIn("way@example.org", "secret1");
        ASSERT_EQ(run.Menu(), "Dashboard") << run.NoticeText();
        run.CloseNotice();
    }

    GameUI& StepPages() const {
        return run.harness->Get<GameUI>("UIStart/CampaignStart/Panel/Steps");
    }
    std::string StepShown() const { return StepPages().GetCurrentPrimaryMenu(); }
    UITeamMenu& Editor() const { return run.harness->Get<UITeamMenu>("UIStart/Team"); }
    bool TabUsable(const char* path) const {
        return run.harness->IsInteractable(std::string("UIStart/Team/") + path);
    }
    bool TabVisible(const char* path) const {
        return run.harness->Opacity(std::string("UIStart/Team/") + path) > 0.0f;
    }
    // The team editor's save, as the player presses it.
    void SaveTeam() { run.Press("UIStart/Team/Panel/ButtonSave"); }

    void AddRequiredStaff(const std::shared_ptr<Kelm::Team>& team) {
        for (Kelm::StaffRole role : {Kelm::StaffRole::TeamPrincipal, Kelm::StaffRole::Soigneur,
                                     Kelm::StaffRole::Coach, Kelm::StaffRole::SportsDirector}) {
            const std::string id = "wizard-staff-" + std::to_string(static_cast<int>(role));
            auto member = std::make_shared<Kelm::Staff>("Ada", id, "BE", role, 5);
            member->id = id;
            member->teamId = team->id;
            member->created = true;
            run.Store().SaveStaff(member, true);
        }
    }

    Device device;
    GameRun run{device};
};

TEST_F(DashboardTest, EveryButtonLeadsToItsScreenOrSaysItIsNotThereYet) {
    EXPECT_FALSE(run.harness->IsShown(Dash + "OfflineLabel"));
    struct Case {
        const char* button;
        const char* menu;
        const char* back;  // the screen's own way back to the dashboard
    };
    const Case cases[] = {
        {"ButtonQuickRace", "Racing", "UIStart/Racing/Panel/ButtonBack"},
        {"ButtonRaces", "Races", "UIStart/Races/Panel/ButtonBack"},
        {"ButtonTeams", "Teams", "UIStart/Teams/Back"},
        {"ButtonRiders", "Riders", "UIStart/Riders/Back"},
        {"ButtonProfile", "Profile", "UIStart/Profile/Panel/ButtonBack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        run.Press(Dash + c.button);
        EXPECT_EQ(run.Menu(), c.menu);
        EXPECT_FALSE(run.NoticeShown()) << run.NoticeText();
        run.Press(c.back);
        EXPECT_EQ(run.Menu(), "Dashboard");
    }
    // A quick race from the dashboard is an unsaved race on the set-up screen.
    run.Press(Dash + "ButtonQuickRace");
    const UIRacingMenu& racing = run.harness->Get<UIRacingMenu>("UIStart/Racing");
    ASSERT_NE(racing.race, nullptr);
    EXPECT_EQ(racing.race->name, "Quick Race");
    run.Press("UIStart/Racing/Panel/ButtonBack");

    run.Press(Dash + "ButtonSettings");
    EXPECT_TRUE(run.Global().IsMenuShowing("Settings"));
    run.Global().HideMenuImmediate("Settings");

    // Online play: "Connecting" for two seconds; with no login server set here, the notice
    // says the login server does not answer and the dashboard stays.
    ASSERT_TRUE(run.harness->Click(Dash + "ButtonMultiplayer"));
    run.Settle(1.5f);
    EXPECT_TRUE(run.Global().IsMenuShowing("LoadingMini"));
    EXPECT_FALSE(run.NoticeShown());
    run.Settle(1.0f);
    EXPECT_FALSE(run.Global().IsMenuShowing("LoadingMini"));
    EXPECT_EQ(run.NoticeText(),
              "Oops! The login server is not responding. Please try again later.");
    EXPECT_EQ(run.Menu(), "Dashboard");
}

TEST_F(DashboardTest, TheWizardBuildsTheFirstTeamAndTheCareerDashboardShowsIt) {
    ASSERT_EQ(run.Store().myPlayerData->campaign.team(), nullptr);
    run.Press(Dash + "ButtonCampaign");
    ASSERT_EQ(run.Menu(), "CampaignStart");
    EXPECT_EQ(StepShown(), "Step1");

    // Step 1: a new team with its start-up money, named in the identity tab alone.
    run.Press(Steps + "Step1/Button");
    ASSERT_EQ(run.Menu(), "Team");
    const std::shared_ptr<Kelm::Team> team = run.Store().myPlayerData->campaign.team();
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(Editor().team, team);
    EXPECT_TRUE(Editor().IsTutorial());
    EXPECT_FALSE(team->created);
    EXPECT_EQ(team->kredos, 100000);
    ASSERT_EQ(team->transactions.size(), 1u);
    EXPECT_EQ(team->transactions[0].reference, Kelm::KredoTransactionReference::StartUp);
    for (const char* tab :
         {UITeamMenu::TabKitPath, UITeamMenu::TabStaffPath, UITeamMenu::TabRosterPath})
        EXPECT_FALSE(TabVisible(tab)) << tab;
    EXPECT_TRUE(run.harness->IsShown(std::string("UIStart/Team/") + UITeamMenu::NameTipPath));
    run.harness->Get<Engine::InputField>(std::string("UIStart/Team/") + UITeamMenu::NameFieldPath)
        .SetText("Harrier Velo");
    SaveTeam();
    EXPECT_TRUE(team->created);
    EXPECT_EQ(run.Menu(), "CampaignStart");
    EXPECT_EQ(StepShown(), "Step2");

    // Steps 2 to 5: each opens one tab, the others locked, and its save leads to the next page.
    struct Step {
        const char* page;
        const char* open;  // the only tab button left usable
        const char* next;
    };
    const Step steps[] = {
        {"Step2", UITeamMenu::TabStaffPath, "Step3"},
        {"Step3", UITeamMenu::TabRosterPath, "Step4"},
        {"Step4", UITeamMenu::TabKitPath, "Step5"},
        {"Step5", UITeamMenu::TabKitPath, "Step6"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        run.Press(Steps + s.page + "/Button");
        ASSERT_EQ(run.Menu(), "Team");
        for (const char* tab : {UITeamMenu::TabIdentityPath, UITeamMenu::TabKitPath,
                                UITeamMenu::TabStaffPath, UITeamMenu::TabRosterPath}) {
            EXPECT_TRUE(TabVisible(tab)) << tab;
            EXPECT_EQ(TabUsable(tab), std::string(tab) == s.open) << tab;
        }
        if (std::string(s.page) == "Step2") {
            // The staff tab is on show, so the save asks for the four roles first.
            SaveTeam();
            EXPECT_TRUE(run.NoticeShown());
            EXPECT_EQ(run.Menu(), "Team");
            run.CloseNotice();
            AddRequiredStaff(team);
        }
        SaveTeam();
        EXPECT_FALSE(run.NoticeShown()) << run.NoticeText();
        EXPECT_EQ(run.Menu(), "CampaignStart");
        EXPECT_EQ(StepShown(), s.next);
    }
    EXPECT_TRUE(Editor().AllowAllTailorKitTypesOverride);

    run.Press(Steps + "Step6/Button");
    EXPECT_EQ(run.Menu(), "MyTeam");
    // The player data names the team, on disk as well as in memory.
    const int id = run.Store().myPlayerData->id;
    run.Store().LoadSavedPlayer(id);
    ASSERT_NE(run.Store().savedPlayers.at(id), nullptr);
    EXPECT_EQ(run.Store().savedPlayers.at(id)->campaign.teamId, team->id);

    // The my-team page leads to the statement and back, and on to the career dashboard.
    run.Press("UIStart/MyTeam/Panel/ButtonRecord");
    EXPECT_EQ(run.Menu(), "Record");
    run.Press("UIStart/Record/Back");
    EXPECT_EQ(run.Menu(), "MyTeam");
    run.Press("UIStart/MyTeam/Panel/ButtonBack");
    ASSERT_EQ(run.Menu(), "DashboardCampaign");
    const std::string summary = "UIStart/DashboardCampaign/Panel/RightPanels/TeamSummary/";
    EXPECT_TRUE(run.harness->IsShown("UIStart/DashboardCampaign/Panel/RightPanels"));
    EXPECT_EQ(run.harness->TextOf(summary + "TeamName"), "Harrier Velo");
    EXPECT_EQ(run.harness->TextOf(summary + "RankingBox/RankingNo"), "#-");
    EXPECT_EQ(run.harness->TextOf(summary + "KredosBox/Kredos"), "100,000");
    run.Press("UIStart/DashboardCampaign/Panel/PanelLeft/ButtonCalendar");
    EXPECT_EQ(run.Menu(), "Calendar");
    run.Press("UIStart/Calendar/Panel/ButtonBack");
    ASSERT_EQ(run.Menu(), "DashboardCampaign");
    run.Press(summary + "ButtonMyTeam");
    EXPECT_EQ(run.Menu(), "MyTeam");
    run.Press("UIStart/MyTeam/Panel/ButtonEdit");
    EXPECT_EQ(run.Menu(), "Team");

    // Back on the login dashboard, the career button now goes to the career dashboard.
    run.StartUI().ShowMenuImmediate("Dashboard");
    run.Settle();
    run.Press(Dash + "ButtonCampaign");
    EXPECT_EQ(run.Menu(), "DashboardCampaign");
    EXPECT_EQ(World::Instance()->gameMode, GameMode::Campaign);
}

}  // namespace

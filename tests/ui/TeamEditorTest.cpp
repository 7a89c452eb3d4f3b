/*
 * Follows the team editor from the typed name to the stored file: which saves are refused and with
 * which notice, where the player lands after a save or a deletion, and how tabs, tips, labels and
 * the kit switch follow the team. The TeamEditor fixture opens a team with Open, changes it
 * through the screen's fields, saves with the button and compares the live record with the file.
 * The two can differ: typing changes the live team at once, while the file takes only a name that
 * passes the length rules. Those rules are also tested alone, without a screen.
 */
#include <gtest/gtest.h>

#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "ui/TeamScreensFixture.h"

using Kelm::StaffRole;

namespace {

constexpr const char* Screen = "UIStart/Team/";

class TeamEditor : public TeamScreens {
protected:
    void SetUp() override {
        TeamScreens::SetUp();
        if (HasFatalFailure())
            return;
        // The editor starts without a team, so each test decides which one is opened and in which
        // mode.
        teamMenu->team.reset();
        // The career clock would pay salaries and add riders while frames run.
        if (Kelm::Cron* clock = Kelm::Cron::Instance())
            runtime.Destroy(*clock);
        store->myPlayerData->campaign.SetTeam(*team);
        team->lastSalaryRoutine = Engine::DateTime::Now();
        // The teams table and the new-career wizard are screens of their own; the editor
        // only needs their menus to go back to.
        for (const char* menu : {"Teams", "CampaignStart"}) {
            auto made = runtime.CreateObject(menu, start->transform);
            made->AddComponent<Engine::CanvasGroup>();
        }
    }

    // Saves the member at once, so it counts for the staff rule and also has a file, which the
    // deletion test needs. The id doubles as the last name.
    std::shared_ptr<Kelm::Staff> AddStaff(const std::string& id, StaffRole role,
                                          const std::shared_ptr<Kelm::Team>& of) {
        auto member = std::make_shared<Kelm::Staff>("Ada", id, "BE", role, 5);
        member->id = id;
        member->teamId = of->id;
        member->created = true;
        store->SaveStaff(member, true);
        return member;
    }
    // Covers the four roles a save asks for. The ids begin with the team's id, so two teams can be
    // staffed without one overwriting the other's members.
    void AddRequiredStaff(const std::shared_ptr<Kelm::Team>& of) {
        for (StaffRole role : {StaffRole::TeamPrincipal, StaffRole::Soigneur, StaffRole::Coach,
                               StaffRole::SportsDirector})
            AddStaff(of->id + std::to_string(static_cast<int>(role)), role, of);
    }
    // The second argument names the menu a successful save returns to. The false keeps the editor
    // out of the wizard mode, which tests enter by calling ShowTeam themselves.
    void Open(const std::shared_ptr<Kelm::Team>& edited, const std::string& from = "Riders") {
        teamMenu->ShowTeam(edited, from, false);
        Seconds(0.5f);
    }
    // Goes through the input field instead of the record, so the editor's own change handling
    // runs.
    void Type(const std::string& name) {
        harness.Get<Engine::InputField>(std::string(Screen) + UITeamMenu::NameFieldPath)
            .SetText(name);
    }
    void Save() {
        ASSERT_TRUE(harness.Click(std::string(Screen) + "Panel/ButtonSave"));
        Seconds(0.5f);
    }
    std::string Shown(const char* path) const { return harness.TextOf(Screen + std::string(path)); }
    Engine::CanvasGroup& Group(const char* path) const {
        return harness.Get<Engine::CanvasGroup>(Screen + std::string(path));
    }
    // Stores the team as it stands and returns what its file holds.
    Engine::JsonNode Stored() {
        store->SaveTeam(team, true);
        return WrittenRecord("teams", team->id);
    }
    // Flushes first, so that a write or a deletion still waiting in the store has reached the disk
    // before the look.
    bool FileExists(const std::string& dataset, const std::string& id) {
        store->FlushDataFiles();
        return Engine::FileSystem::Exists(Kelm::DataManagement::GetUserDataPath(PlayerId) /
                                          dataset / id);
    }
    // The sponsor is placed in the store before the team signs it. From then on a save insists
    // that the team name contains the sponsor's name.
    void TitleSponsor(const std::string& sponsorName) {
        auto sponsor = std::make_shared<Kelm::Sponsor>();
        sponsor->id = "sp-" + sponsorName;
        sponsor->name = sponsorName;
        store->sponsors.Set(sponsor->id, sponsor);
        team->AddSponsorship(*sponsor, 1000, 1, true);
    }
};

}  // namespace

TEST(TeamNameRules, LengthIsCountedInUtf16Units) {
    // The limit is 64 units, so this base leaves room for exactly one more, and each case shows
    // what its last character costs.
    const std::string sixtyThree(63, 'a');
    struct Case {
        const char* what;
        std::string name;
        std::optional<std::string> refusal;
    };
    const std::string tooLong = "Team name is too long. Shorten it by ";
    // Bytes would give other answers: the two-byte letter makes 65 bytes but 64 units and passes,
    // while the four-byte emoji is two units, making 65, one too many. 70 letters are 6 over.
    const Case cases[] = {
        {"empty", "", "Please enter a team name"},
        {"64 letters", sixtyThree + "a", std::nullopt},
        {"65 letters", sixtyThree + "aa", tooLong + "1 character(s)."},
        {"70 letters", sixtyThree + "aaaaaaa", tooLong + "6 character(s)."},
        {"two-byte letter is one unit", sixtyThree + "\xC3\xA9", std::nullopt},
        {"three-byte letter is one unit", sixtyThree + "\xE2\x82\xAC", std::nullopt},
        {"a cyclist emoji takes a surrogate pair", sixtyThree + "\xF0\x9F\x9A\xB4",
         tooLong + "1 character(s)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kelm::Team::NameLengthRefusal(c.name), c.refusal) << c.what;
}

TEST_F(TeamEditor, SavingChecksNameStaffAndSponsorInOrderAndARefusalStoresNothing) {
    // All required roles are filled, so the refusals below can come only from the name and the
    // sponsor.
    AddRequiredStaff(team);
    TitleSponsor("Velox");
    team->name = "Velox Kestrel";
    // Kept as the reference: after each refusal the file must still equal this whole record, not
    // just its name.
    const Engine::JsonNode before = Stored();
    ASSERT_EQ(before["name"], "Velox Kestrel");
    Open(team);

    struct Case {
        std::string typed;
        std::string notice;
    };
    // The empty name also lacks the sponsor, yet the name notice is the one shown, so that check
    // comes first. The second name does contain the sponsor and fails by length alone: 60 + 5 =
    // 65.
    const Case cases[] = {
        {"", "Please enter a team name"},
        {std::string(60, 'v') + "Velox", "Team name is too long. Shorten it by 1 character(s)."},
        {"Kestrel", "You must include the title sponsor 'Velox' in the team name"},
    };
    for (const Case& c : cases) {
        Type(c.typed);
        // The team in memory takes even a name that will be refused; the file is what the rules
        // guard.
        EXPECT_EQ(team->name, c.typed) << "the live record follows the field";
        Save();
        EXPECT_EQ(NoticeText(), c.notice);
        CloseNotice();
        EXPECT_EQ(WrittenRecord("teams", team->id), before) << c.typed;
        EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Team");
    }
    // Another screen storing the team meanwhile (a booking) keeps the stored name.
    team->TransactKredos(-250, Kelm::KredoTransactionReference::TerminationFee);
    // The live name is still the refused "Kestrel" at this point. The file keeps the last accepted
    // name but takes the new balance.
    const Engine::JsonNode booked = Stored();
    EXPECT_EQ(booked["name"], "Velox Kestrel");
    EXPECT_EQ(booked["kredos"], team->kredos);

    Type("Velox Kestrel Pro");
    Save();
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(WrittenRecord("teams", team->id)["name"], "Velox Kestrel Pro");
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Riders") << "a team saved before goes back";
}

TEST_F(TeamEditor, StaffIsRequiredRoleByRoleOnlyWhileTheStaffTabIsShown) {
    // The team starts without staff, so the first save has all four roles missing.
    Open(team);
    // The first missing role in order is named, whatever else is missing.
    const std::pair<StaffRole, const char*> roles[] = {
        {StaffRole::TeamPrincipal, "The team needs a principal. Add one via the Staff tab."},
        {StaffRole::Soigneur, "The team needs a soigneur. Add one via the Staff tab."},
        {StaffRole::Coach, "The team needs a coach. Add one via the Staff tab."},
        {StaffRole::SportsDirector, "The team needs a sports director. Add one via the Staff tab."},
    };
    // Each pass saves, reads the notice for the next missing role and then fills it, so the roles
    // are asked for in exactly this order.
    for (const auto& [role, notice] : roles) {
        Save();
        EXPECT_EQ(NoticeText(), notice);
        CloseNotice();
        AddStaff("s" + std::to_string(static_cast<int>(role)), role, team);
    }
    Save();
    EXPECT_FALSE(NoticeShown());

    // The wizard's first step hides the staff tab: a team without staff saves.
    auto fresh = store->NewTeam();
    // The last argument opens the editor in wizard mode; the empty menu name leaves the way back
    // unset.
    teamMenu->ShowTeam(fresh, "", true);
    Seconds(0.5f);
    // Whether the staff tab is visible decides if the staff rule applies, so hiding it stands for
    // the wizard's first step.
    GameUI::HideCanvasGroup(Group(UITeamMenu::TabStaffPath), true, 0.0f);
    Type("Harrier");
    Save();
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(fresh->created);
    EXPECT_EQ(WrittenRecord("teams", fresh->id)["name"], "Harrier");
    // Saved for the first time, the editor stays on it with every tab and normal mode.
    EXPECT_EQ(teamMenu->team, fresh);
    EXPECT_EQ(teamMenu->returnMenu, "");
    EXPECT_FALSE(teamMenu->IsTutorial());
    EXPECT_GT(Group(UITeamMenu::TabStaffPath).alpha, 0.0f);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Team");
    // Now the staff rule holds again, and once met the save goes back to the teams table.
    Save();
    EXPECT_EQ(NoticeText(), "The team needs a principal. Add one via the Staff tab.");
    CloseNotice();
    AddRequiredStaff(fresh);
    Save();
    // No return menu was given, so the editor falls back to the teams table.
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Teams");
}

TEST_F(TeamEditor, ANewTeamInTheWizardShowsItsStateAndCanNotEditItsRosterYet) {
    auto fresh = store->NewTeam();
    teamMenu->ShowTeam(fresh, "", true);
    Seconds(0.5f);
    EXPECT_EQ(Shown(UITeamMenu::TitlePath), "New team");
    EXPECT_EQ(Shown(UITeamMenu::KredosPath), "100,000");
    // A team that has not been created yet has nothing to delete, so the button is off.
    EXPECT_FALSE(
        harness.Get<Engine::Button>(std::string(Screen) + UITeamMenu::DeletePath).interactable);
    EXPECT_EQ(Group(UITeamMenu::NameTipPath).alpha, 0.0f) << "the wizard shows its own tips";
    Type("Harrier");
    EXPECT_EQ(Shown(UITeamMenu::TitlePath), "Harrier");
    EXPECT_GT(Group(UITeamMenu::CountryTipPath).alpha, 0.0f);
    EXPECT_GT(Group(UITeamMenu::SaveTipPath).alpha, 0.0f);
    // Putting the country tip away brings up the save tip on the identity tab, so the two follow
    // each other.
    teamMenu->HideCountryTip();
    EXPECT_EQ(Group(UITeamMenu::CountryTipPath).alpha, 0.0f);
    EXPECT_GT(Group(UITeamMenu::IdentitySaveTipPath).alpha, 0.0f);

    // Roster editing needs a created team, so the request ends in a notice, and it must not store
    // the draft along the way.
    teamMenu->EditTeamRoster();
    EXPECT_EQ(NoticeText(), "Please create the team first before editing the roster");
    EXPECT_FALSE(start->IsMenuShowing("Roster"));
    EXPECT_FALSE(FileExists("teams", fresh->id)) << "a draft is never written";
    CloseNotice();

    // The wizard takes over what follows a save, once.
    int backs = 0;
    // The override replaces the usual step after a save. It is cleared once it has run, so the
    // second save below leaves the count at 1.
    teamMenu->onBackButtonPressedOverride = [&backs] { ++backs; };
    // The draft has no staff; with the tab hidden the save is not stopped by the staff rule.
    GameUI::HideCanvasGroup(Group(UITeamMenu::TabStaffPath), true, 0.0f);
    Save();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(teamMenu->onBackButtonPressedOverride);
    EXPECT_TRUE(fresh->created);
    // Had the editor reopened as it does without an override, wizard mode would be off by now.
    EXPECT_TRUE(teamMenu->IsTutorial()) << "the editor did not reopen itself";
    Save();
    EXPECT_EQ(backs, 1);
}

TEST_F(TeamEditor, TheBalanceIsRedWhenNegativeAndTheCountryFollowsTheDropdown) {
    team->kredos = -1234567;
    team->seasonPoints = 4321;
    Open(team);
    EXPECT_EQ(Shown(UITeamMenu::KredosPath), "-1,234,567");
    EXPECT_EQ(harness.Get<Engine::Text>(std::string(Screen) + UITeamMenu::KredosPath).color,
              Engine::Color(1, 0, 0, 1));
    EXPECT_EQ(Shown(UITeamMenu::SeasonPointsPath), "4,321");
    // Zero is the boundary: red is for balances below it, so the label must turn back to white.
    team->kredos = 0;
    teamMenu->UpdateKredosLabel();
    EXPECT_EQ(harness.Get<Engine::Text>(std::string(Screen) + UITeamMenu::KredosPath).color,
              Engine::Color::white);

    auto& dropdown = harness.Get<Engine::Dropdown>(std::string(Screen) + UITeamMenu::CountryPath);
    // At least two countries are needed, or there would be no other one to switch to.
    ASSERT_GT(dropdown.options.size(), 1u);
    EXPECT_EQ(dropdown.options.at(dropdown.Value()).text, team->country().name);
    const int other = dropdown.Value() == 0 ? 1 : 0;
    dropdown.SetValue(other);
    // The dropdown knows names and the team stores a code, so the store translates the one into
    // the other for the comparison.
    const auto chosen = store->GetCountryByName(dropdown.options.at(other).text);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(team->countryCode, chosen->code) << "the live record follows the dropdown";
}

TEST_F(TeamEditor, AReadOnlyTeamOpensOnlyWhenItIsTheCareerTeamOrEverythingIsEditable) {
    auto computer = AddTeam("computer", "Alder Racing", 1000);
    computer->readOnly = true;
    // Opened first so that the refusal has something to leave in place: the editor must stay on
    // this team.
    Open(team);
    teamMenu->ShowTeam(computer, "", false);
    EXPECT_EQ(NoticeText(), "You can not edit this team");
    CloseNotice();
    EXPECT_EQ(teamMenu->team, team);

    World::Instance()->TEST_EDIT_ALL = true;
    teamMenu->ShowTeam(computer, "", false);
    EXPECT_EQ(teamMenu->team, computer);
    // Put back before the last check, so that the read-only career team opens by right of being
    // the career team and not through this switch.
    World::Instance()->TEST_EDIT_ALL = false;

    team->readOnly = true;
    teamMenu->ShowTeam(team, "", false);
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(teamMenu->team, team);
}

TEST_F(TeamEditor, TheTabsAndTheKitSwitchFollowTheChoice) {
    Open(team);
    const std::string tabs = std::string(Screen) + UITeamMenu::TabsPath;
    EXPECT_EQ(harness.Get<GameUI>(tabs).GetCurrentPrimaryMenu(), "Identity");
    teamMenu->ShowTabMenu("Kit");
    Seconds(0.5f);
    EXPECT_EQ(harness.Get<GameUI>(tabs).GetCurrentPrimaryMenu(), "Kit");

    const auto& road =
        harness.Get<Engine::Button>(std::string(Screen) + UITeamMenu::RoadSwitchPath);
    const auto& tt = harness.Get<Engine::Button>(std::string(Screen) + UITeamMenu::TTSwitchPath);
    const auto& categories =
        harness.Get<GameUI>(std::string(Screen) + UITeamMenu::KitCategoriesPath);
    const Engine::Color grey{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* category;
        Kelm::Kit* kit;
        Kelm::Discipline discipline;
        bool roadSelected;
    };
    // The editor opens on the road kit, so starting with TT makes both clicks a real change.
    const Case cases[] = {
        {"TT", &team->ttKit, Kelm::Discipline::TimeTrial, false},
        {"road", &team->kit, Kelm::Discipline::Road, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            harness.Click(std::string(Screen) + (c.roadSelected ? UITeamMenu::RoadSwitchPath
                                                                : UITeamMenu::TTSwitchPath)));
        EXPECT_EQ(teamMenu->currentCategory, c.category);
        // Compares addresses: the editor hands out the team's own kit, so changes to it land in
        // the live record.
        EXPECT_EQ(teamMenu->kit(), c.kit);
        EXPECT_EQ(teamMenu->Discipline(), c.discipline);
        EXPECT_EQ(categories.GetCurrentPrimaryMenu(), c.category);
        // The selected switch is the grey one and the other is white, and the two swap with each
        // click.
        EXPECT_EQ(road.colors.normalColor, c.roadSelected ? grey : Engine::Color::white);
        EXPECT_EQ(tt.colors.normalColor, c.roadSelected ? Engine::Color::white : grey);
        ASSERT_NE(teamMenu->GetStudioPlayer(), nullptr);
        EXPECT_EQ(teamMenu->GetStudioPlayer()->CurrentDiscipline(), c.discipline);
        EXPECT_EQ(teamMenu->GetStudioPlayer()->rider->TeamName(), team->name);
    }
    // Opening the editor again starts on the road kit and the first tab.
    teamMenu->SelectCatTab("TT");
    // The time-trial kit was selected just before, so the road kit shown now comes from opening
    // the editor again.
    Open(team);
    EXPECT_EQ(teamMenu->currentCategory, "road");
    EXPECT_EQ(harness.Get<GameUI>(tabs).GetCurrentPrimaryMenu(), "Identity");
    // The roster tab lists the team's riders; a row opens the rider's card.
    auto rider = AddRider("member", "Jan", "Vos", team, 1, 1000);
    // Opened again so that the table is built with the rider who has just joined.
    Open(team);
    teamMenu->ShowTabMenu("Roster");
    Seconds(0.5f);
    const std::string roster = std::string(Screen) + UITeamMenu::RosterTablePath;
    EXPECT_EQ(harness.Get<UIRidersMenu>(roster).teamFilter, team->id);
    ASSERT_TRUE(harness.Tap(roster + "/Panel/Riders/Content/Row"));
    Seconds(0.5f);
    EXPECT_TRUE(start->IsMenuShowing("RiderCard"));
    // The card must show the same rider object the team holds, not another record that merely
    // looks alike.
    EXPECT_EQ(harness.Get<UIRiderCardMenu>("UIStart/RiderCard").rider, rider);
}

TEST_F(TeamEditor, DeletingATeamFreesItsRidersAndRemovesItsStaffOnTheFiles) {
    struct Case {
        bool career;
        const char* question;
        const char* menuAfter;
    };
    const Case cases[] = {
        {false, "Are you sure you want to delete Alder Racing?", "Teams"},
        {true,
         "Are you sure you want to delete Kestrel Racing? Your campaign will completely "
         "reset.",
         "CampaignStart"},
    };
    auto computer = AddTeam("computer", "Alder Racing", 1000);
    // The career team goes second, because deleting it resets the campaign. By then the computer
    // team has been deleted in the first pass, and saving it below writes its file again so that
    // it can be the one that is kept.
    for (const Case& c : cases) {
        const auto& deleted = c.career ? team : computer;
        const auto& kept = c.career ? computer : team;
        store->SaveTeam(deleted, true);
        store->SaveTeam(kept, true);
        auto rider = AddRider(deleted->id + "-rider", "Jan", "Vos", deleted, 1, 1000);
        // The rider needs a file beforehand, since the test looks there for the cleared team.
        store->SaveRider(rider, true);
        auto member = AddStaff(deleted->id + "-coach", StaffRole::Coach, deleted);
        auto keptMember = AddStaff(kept->id + "-coach", StaffRole::Coach, kept);
        // Confirms that the file exists, so that its absence later really means it was deleted.
        ASSERT_TRUE(FileExists("staff", member->id));

        Open(deleted);
        ASSERT_TRUE(harness.Click(std::string(Screen) + UITeamMenu::DeletePath));
        EXPECT_EQ(harness.TextOf("GameUI/Confirm/Panel/Message"), c.question);
        ui->ConfirmChoice();
        Seconds(0.5f);

        EXPECT_EQ(start->GetCurrentPrimaryMenu(), c.menuAfter);
        // The test's own pointer keeps the record alive, so its id can still be read after the
        // store has dropped the team.
        EXPECT_FALSE(store->teams.Contains(deleted->id));
        EXPECT_FALSE(FileExists("teams", deleted->id));
        EXPECT_FALSE(store->staffs.Contains(member->id));
        EXPECT_FALSE(FileExists("staff", member->id));
        // Riders outlive their team: the record stays and loses its team id, while the staff
        // members are removed altogether.
        EXPECT_EQ(WrittenRecord("riders", rider->id)["teamId"], "");
        EXPECT_EQ(rider->team(), nullptr);
        EXPECT_TRUE(FileExists("teams", kept->id));
        EXPECT_TRUE(FileExists("staff", keptMember->id));
        EXPECT_EQ(teamMenu->team, nullptr);
        const bool careerLeft = store->myPlayerData->campaign.team() != nullptr;
        // The campaign loses its team only in the pass that deletes the career team.
        EXPECT_EQ(careerLeft, !c.career);
    }
}

TEST_F(TeamEditor, TheStoreNeverWritesARefusedNameAndKeepsTheRestOfTheRecord) {
    // A team read from its file: a later save under a refused name keeps the file's name.
    Kelm::Team onFile = *team;
    onFile.name = "Harrier";
    // Feeds the record in as text under its own key, the way a stored team arrives, so the store
    // learns "Harrier" as the name on file.
    store->HandleTeamsJson("loaded", Engine::Json::ToText(onFile));
    auto loaded = store->teams.Get("loaded");
    ASSERT_TRUE(loaded);
    struct Case {
        const char* what;
        std::string name;
    };
    const Case refused[] = {{"empty", ""}, {"too long", std::string(65, 'h')}};
    for (const Case& c : refused) {
        loaded->name = c.name;
        // The balance changes along with the refused name, which shows that the save is carried
        // out and only the name is held back.
        loaded->kredos += 10;
        store->SaveTeam(loaded, true);
        const Engine::JsonNode written = WrittenRecord("teams", "loaded");
        EXPECT_EQ(written["name"], "Harrier") << c.what;
        EXPECT_EQ(written["kredos"], loaded->kredos) << c.what;
    }
    // After two refusals a valid name must still go through and replace the one on file.
    loaded->name = "Harrier Pro";
    store->SaveTeam(loaded, true);
    EXPECT_EQ(WrittenRecord("teams", "loaded")["name"], "Harrier Pro");

    // A team never stored has no name to fall back on: nothing is written.
    auto unnamed = AddTeam("unnamed", "", 1000);
    store->SaveTeam(unnamed, true);
    EXPECT_FALSE(FileExists("teams", "unnamed"));
    // Skipping the write does not drop the team: it stays in the store and can be saved once it
    // has a name.
    EXPECT_TRUE(store->teams.Contains("unnamed"));
}

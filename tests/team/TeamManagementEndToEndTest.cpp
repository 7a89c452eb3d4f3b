#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/UI/Menus/UIMyTeamMenu.h"
#include "Scripts/UI/Menus/UISponsorsMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "TeamScreensFixture.h"
#include "support/WrittenRecords.h"

using namespace Engine;
using Kelm::StaffRole;

namespace {

constexpr const char* MyTeam = "UIStart/MyTeam/Panel/";
constexpr const char* Editor = "UIStart/Team/Panel/";
constexpr const char* StaffTab = "UIStart/Team/Panel/Tabs/Staff/";
constexpr const char* StaffEditor = "UIStart/Staff/Panel/";
constexpr const char* SponsorsList = "UIStart/Sponsors/Panel/SponsorsList";
constexpr const char* RecordList = "UIStart/Record/RecordList";
constexpr const char* NoticeMessage = "GameUI/Notice/Panel/Message";
constexpr const char* ConfirmMessage = "GameUI/Confirm/Panel/Message";
constexpr std::uint64_t Seed = 2207;
constexpr int Opening = 10000;

std::string At(const char* screen, const std::string& path) {
    return screen + path;
}

}  // namespace

// The career team "Team Kestrel" (Belgian, 1,000 season points, a balance of 10,000 and no
// bookings) with the four staff roles a save requires and a mechanic, all written to its
// files; the sponsors "Acme" and "Brio". With the sponsor curve flat at 1 the team is worth
// 176,000, so Acme's budget of 352,000 gives a chance of exactly 0.5.
class TeamManagementEndToEnd : public TeamScreens {
protected:
    void SetUp() override {
        TeamScreens::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(Kelm::Curves::Instance(), nullptr);
        Kelm::Curves::Instance()->sponsorCurve = AnimationCurve::Constant(0, 10, 1);
        ui = GameUI::Instance();
        career->created = true;
        career->countryCode = "BE";
        career->seasonPoints = 1000;
        career->kredos = Opening;
        career->transactions.clear();
        career->sponsorships.clear();
        career->lastSalaryRoutine = DateTime::Now();
        store->sponsors.Clear();
        AddSponsor("acme", "Acme", 352000);
        AddSponsor("brio", "Brio", 90000);
        for (auto [id, role] : {std::pair{"principal", StaffRole::TeamPrincipal},
                                {"soigneur", StaffRole::Soigneur},
                                {"coach", StaffRole::Coach},
                                {"director", StaffRole::SportsDirector}})
            AddStaff(id, "Ada", id, role);
        AddStaff("mechanic", "Max", "Rad", StaffRole::Mechanic);
        store->SaveTeam(career, true);
        sponsors = &harness.Get<UISponsorsMenu>("UIStart/Sponsors");
        sponsors->random = std::make_shared<RandomSource>(Seed);
    }

    void AddStaff(const std::string& id, const std::string& first, const std::string& last,
                  StaffRole role) {
        auto member = std::make_shared<Kelm::Staff>(first, last, "BE", role, 0);
        member->id = id;
        member->teamId = career->id;
        member->created = true;
        store->SaveStaff(member, true);
    }

    JsonNode Written(const std::string& dataset, const std::string& id) {
        return WrittenRecord(*store, store->myPlayerData->id, dataset, id);
    }
    void Seconds(float seconds) { harness.AdvanceSeconds(seconds); }
    void TapAndWait(const std::string& path) {
        ASSERT_TRUE(harness.Tap(path)) << path;
        Seconds(1.0f);
    }
    void Yes() { TapAndWait("GameUI/Confirm/Panel/Yes"); }
    void CloseNotice() {
        ASSERT_TRUE(ui->IsMenuShowing("Notice"));
        TapAndWait("GameUI/Notice/Panel/OK");
        EXPECT_FALSE(ui->IsMenuShowing("Notice"));
    }
    // Empties the field with the backspace key, then types the text as the player would. No
    // Return: in the editor's form that would save, and the tests tap Save themselves.
    void Retype(const std::string& path, const std::string& text) {
        harness.Type(path, "", false);
        auto& field = harness.Get<InputField>(path);
        for (int i = 0; i < 200 && !field.text.empty(); ++i)
            harness.Events().KeyDown(UIKey::Backspace);
        ASSERT_TRUE(field.text.empty()) << path;
        harness.Type(path, text, false);
    }
    // Taps the row of the list whose `element` reads `text`.
    void TapRow(const std::string& list, const std::string& element, const std::string& text) {
        for (GameObject* row : RowsUnder(list)) {
            if (TextIn(*row, element) == text) {
                ASSERT_TRUE(row->GetComponent<Button>()->Press()) << text;
                Seconds(1.0f);
                return;
            }
        }
        FAIL() << "no row " << text << " in " << list;
    }

    GameUI* ui = nullptr;
    UISponsorsMenu* sponsors = nullptr;
};

// From the my-team page: rename the team under the name rules and move it to another
// country, sign a sponsor's offer, recruit a doctor and fire the mechanic, then read the
// statement: each booking once and the balance they add up to.
TEST_F(TeamManagementEndToEnd, RenameSignASponsorHireAndFireThenReadTheStatement) {
    start->ShowMenu("MyTeam");
    Seconds(1.0f);
    ASSERT_TRUE(start->IsMenuShowing("MyTeam"));
    EXPECT_EQ(harness.TextOf(At(MyTeam, "KredosBox/Kredos")), "10,000");
    TapAndWait(At(MyTeam, "ButtonEdit"));
    ASSERT_TRUE(start->IsMenuShowing("Team"));
    ASSERT_EQ(UITeamMenu::Instance()->team, career);

    // A refused name shows why and leaves the stored team as it was.
    const JsonNode stored = Written("teams", career->id);
    ASSERT_EQ(stored.value("name", ""), "Team Kestrel");
    const std::string field = At(Editor, "Tabs/Identity/InputFieldTeam");
    struct Refusal {
        std::string typed;
        const char* notice;
    };
    const Refusal refusals[] = {
        {"", "Please enter a team name"},
        {std::string(65, 'h'), "Team name is too long. Shorten it by 1 character(s)."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.notice);
        Retype(field, r.typed);
        TapAndWait(At(Editor, "ButtonSave"));
        EXPECT_EQ(harness.TextOf(NoticeMessage), r.notice);
        CloseNotice();
        EXPECT_EQ(Written("teams", career->id), stored);
        EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Team");
    }

    // An accepted name and a new country are saved, and the page shows them.
    Retype(field, "Harrier Cycling");
    const std::string netherlands = store->GetCountry("NL").name;
    harness.PickDropdown(At(Editor, "Tabs/Identity/Dropdown"), netherlands);
    EXPECT_EQ(harness.TextOf(At(Editor, "Title")), "Harrier Cycling");
    TapAndWait(At(Editor, "ButtonSave"));
    EXPECT_FALSE(ui->IsMenuShowing("Notice"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "MyTeam");
    EXPECT_EQ(harness.TextOf(At(MyTeam, "Title")), "Harrier Cycling");
    JsonNode written = Written("teams", career->id);
    EXPECT_EQ(written.value("name", ""), "Harrier Cycling");
    EXPECT_EQ(written.value("countryCode", ""), "NL");
    EXPECT_EQ(written.value("kredos", 0), Opening);

    // The finances tab's find-a-sponsor path opens the sponsors; Acme is asked for a deal.
    TapAndWait(At(MyTeam, "TabButtons/Tab_Finances"));
    UIMyTeamMenu::Instance()->ShowFinancesTab(true);
    Seconds(1.0f);
    ASSERT_TRUE(start->IsMenuShowing("Sponsors"));
    TapRow(SponsorsList, "Name", "Acme");
    EXPECT_EQ(harness.TextOf(ConfirmMessage), "Request a sponsorship deal from Acme?");
    ASSERT_TRUE(harness.Tap("GameUI/Confirm/Panel/Yes"));
    ASSERT_TRUE(sponsors->IsRequestPending());
    EXPECT_TRUE(ui->IsMenuShowing("LoadingMini"));
    RandomSource mirror(Seed);
    Seconds(mirror.Range(2.5f, 8.5f) + 0.5f);
    ASSERT_FALSE(sponsors->IsRequestPending());
    // Chance 0.5: 2 years (2.5 goes to the even 2) of half the budget, as title sponsor.
    ASSERT_TRUE(ui->IsMenuShowing("Confirm"));
    EXPECT_EQ(harness.TextOf(ConfirmMessage),
              "Acme has offered \u20AC352,000 to sponsor your team as a title sponsor for 2 "
              "year(s). Accept?");
    Yes();
    ASSERT_EQ(career->sponsorships.size(), 1u);
    const std::string until = career->sponsorships[0].expires.ToString("d");
    EXPECT_EQ(harness.TextOf(NoticeMessage), "Acme is now sponsoring this team until " + until +
                                                 ". \u20AC352,000 has been received.");
    CloseNotice();
    EXPECT_FALSE(start->IsMenuShowing("Sponsors"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "MyTeam");
    EXPECT_EQ(Column("UIStart/MyTeam/Panel/Tabs/Finances/Tabs/Sponsors/SponsorsList", "Name"),
              (Names{"Acme"}));
    EXPECT_EQ(harness.TextOf(At(MyTeam, "KredosBox/Kredos")), "362,000");
    EXPECT_EQ(harness.TextOf(At(MyTeam, "Title")), "Acme Harrier Cycling");

    // The staff tab recruits a doctor of three years against a week's pay.
    TapAndWait(At(MyTeam, "ButtonEdit"));
    TapAndWait(At(Editor, "TabButtons/Tab_Staff"));
    // A tap, not a direct click: the add button must not lie under the team's delete button.
    TapAndWait(At(StaffTab, "ButtonAdd"));
    ASSERT_TRUE(start->IsMenuShowing("Staff"));
    EXPECT_EQ(harness.TextOf(At(StaffEditor, "Title")), "New Staff Member");
    harness.PickDropdown(At(StaffEditor, "RoleBox/DropdownRole"), "Doctor");
    harness.SetSlider(At(StaffEditor, "SalaryBox/Experience"), 3);
    Retype(At(StaffEditor, "IdentityBox/FirstNameInput"), "Ida");
    Retype(At(StaffEditor, "IdentityBox/LastNameInput"), "Holm");
    EXPECT_EQ(harness.TextOf(At(StaffEditor, "SalaryBox/Salary")), "31,200");
    TapAndWait(At(StaffEditor, "ButtonSave"));
    // int(31200 / 12 / 4.34524) = 598.
    EXPECT_EQ(harness.Get<Text>(ConfirmMessage).DisplayString(),
              "Recruit Ida Holm? Amount due (1 week pay): \u20AC598.");
    Yes();
    EXPECT_FALSE(start->IsMenuShowing("Staff"));
    const std::string staffList = At(StaffTab, "StaffList");
    Names first = Column(staffList, "First");
    EXPECT_NE(std::find(first.begin(), first.end(), "Ida"), first.end());
    EXPECT_EQ(harness.TextOf(At(Editor, "KredosBox/Kredos")), "361,402");

    // Firing the mechanic costs three months of his 24,000.
    TapRow(staffList, "First", "Max");
    EXPECT_EQ(harness.TextOf(At(StaffEditor, "Title")), "Edit Staff Member");
    TapAndWait(At(StaffEditor, "ButtonDelete"));
    EXPECT_EQ(harness.Get<Text>(ConfirmMessage).DisplayString(),
              "Are you sure you want to fire Max Rad?\nTermination fee (3 months salary): "
              "\u20AC6,000");
    Yes();
    EXPECT_FALSE(ui->IsMenuShowing("Loading"));
    EXPECT_FALSE(store->staffs.Contains("mechanic"));
    first = Column(staffList, "First");
    EXPECT_EQ(std::find(first.begin(), first.end(), "Max"), first.end());
    TapAndWait(At(Editor, "ButtonClose"));
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "MyTeam");

    // The statement: each booking once, adding up to the balance shown and stored.
    const int balance = Opening + 352000 - 598 - 6000;
    start->ShowMenu("Record");
    Seconds(1.0f);
    ASSERT_TRUE(start->IsMenuShowing("Record"));
    std::vector<std::pair<std::string, std::string>> rows;
    for (GameObject* row : RowsUnder(RecordList))
        rows.emplace_back(TextIn(*row, "Reference"), TextIn(*row, "Amount"));
    std::sort(rows.begin(), rows.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"SPONSOR", "+ 352,000"},
        {"STAFFSALARY", "- 598"},
        {"TERMINATIONFEE", "- 6,000"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(career->kredos, balance);
    start->ShowMenu("MyTeam");
    Seconds(1.0f);
    EXPECT_EQ(harness.TextOf(At(MyTeam, "KredosBox/Kredos")), "355,402");

    written = Written("teams", career->id);
    EXPECT_EQ(written.value("name", ""), "Acme Harrier Cycling");
    EXPECT_EQ(written.value("countryCode", ""), "NL");
    EXPECT_EQ(written.value("kredos", 0), balance);
    ASSERT_EQ(written["sponsorships"].size(), 1u);
    EXPECT_EQ(written["sponsorships"][0].value("amount", 0), 352000);
    ASSERT_EQ(written["transactions"].size(), 3u);
    int sum = 0;
    for (const JsonNode& booking : written["transactions"])
        sum += booking.value("amount", 0);
    EXPECT_EQ(Opening + sum, balance);
    EXPECT_TRUE(Written("staff", "mechanic").is_null()) << "the fired member's file is gone";
    const std::string hired = [&] {
        for (const auto& member : career->Staff())
            if (member->firstName == "Ida")
                return member->id;
        return std::string();
    }();
    ASSERT_FALSE(hired.empty());
    const JsonNode hire = Written("staff", hired);
    EXPECT_EQ(hire.value("lastName", ""), "Holm");
    EXPECT_EQ(hire.value("yearsOfExperience", 0), 3);
}

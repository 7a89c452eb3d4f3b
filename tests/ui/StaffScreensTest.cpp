/*
 * Plays the staff tab and the staff editor as a player would, with taps, typed text and answers to
 * confirmations, then checks the table, the team's balance, the store and the written files. The
 * StaffScreens fixture opens the tab on a team with three recruited members, and its helpers act,
 * let frames run and read labels back. The path under test leads from a row or the add button to
 * the editor's own copy, through a confirmation where money is due, and back to the store and the
 * rebuilt table. The cost sums are also checked alone, without screens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIStaffEditMenu.h"
#include "Scripts/UI/Menus/UIStaffMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/UIList.h"
#include "engine/UI/RichText.h"
#include "ui/TeamScreensFixture.h"

using Kelm::KredoTransactionReference;
using Kelm::Staff;
using Kelm::StaffRole;
using Names = std::vector<std::string>;

namespace {

constexpr const char* Tab = "UIStart/Team/Panel/Tabs/Staff";
constexpr const char* Editor = "UIStart/Staff/";
constexpr const char* ConfirmMessage = "GameUI/Confirm/Panel/Message";

// Takes paths relative to the editor screen, so they start at "Panel/".
std::string At(const char* path) {
    return std::string(Editor) + path;
}

// The career team "Kestrel Racing" open in the team editor with three recruited members whose
// every sortable value differs, stored in this order:
//
//   first  last   role            years  salary
//   Zoe    adams  Coach           0      16,000
//   anna   Brown  Team Principal  0      36,000
//   Bert   cole   Soigneur        5      13,600
//
// and two members the table must leave out: a draft of the team and a member of another team.
class StaffScreens : public TeamScreens {
protected:
    void SetUp() override {
        TeamScreens::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the
        // lines below would go on with pointers that may never have been filled in.
        if (HasFatalFailure())
            return;
        // The career clock would book salaries while frames run.
        if (Kelm::Cron* clock = Kelm::Cron::Instance())
            runtime.Destroy(*clock);
        // Recruiting and firing book their money on the career team, so the edited team is made
        // that team; one test resets the campaign to see what happens without it.
        store->myPlayerData->campaign.SetTeam(*team);
        zoe = AddStaff("s1", "Zoe", "adams", StaffRole::Coach, 0);
        anna = AddStaff("s2", "anna", "Brown", StaffRole::TeamPrincipal, 0);
        bert = AddStaff("s3", "Bert", "cole", StaffRole::Soigneur, 5);
        AddStaff("s4", "Drafty", "Draft", StaffRole::Chef, 0)->created = false;
        AddTeam("other", "Other Racing", 0);
        AddStaff("s5", "Otto", "Other", StaffRole::Chef, 0, "other");
        editor = runtime.FindObjectOfType<UIStaffEditMenu>().Get();
        table = runtime.FindObjectOfType<UIStaffMenu>().Get();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(UITeamMenu::Instance(), nullptr);
        // The team is opened before its Staff tab is chosen, and each step gets a second of frames
        // so that the menus have settled before a test taps anything.
        UITeamMenu::Instance()->ShowTeam(team, "", false);
        Seconds(1.0f);
        UITeamMenu::Instance()->ShowTabMenu("Staff");
        Seconds(1.0f);
        // Starts the tests with an empty ledger, so that Bookings counts nothing but what the test
        // itself causes.
        team->transactions.clear();
    }

    // Puts a recruited member straight into the store, without going through the editor or any
    // payment. The returned pointer lets a test change the member afterwards, as SetUp does to
    // turn one into a draft. A test that needs the member's file saves it first.
    std::shared_ptr<Staff> AddStaff(const std::string& id, const std::string& first,
                                    const std::string& last, StaffRole role, int years,
                                    const std::string& teamId = "myteam") {
        auto member = std::make_shared<Staff>(first, last, "BE", role, years);
        member->id = id;
        member->teamId = teamId;
        member->created = true;
        store->staffs.Set(id, member);
        return member;
    }

    // Returns the rows in the order of the container's children, which is the order the table
    // shows. The pointers are good only until the table is rebuilt, so they are fetched anew for
    // each check.
    std::vector<Engine::GameObject*> Rows() const {
        std::vector<Engine::GameObject*> rows;
        const UIList& list = harness.Get<UIList>(std::string(Tab) + "/StaffList");
        for (Engine::Transform* child : list.container->transform->Children())
            rows.push_back(child->gameObject);
        return rows;
    }
    Names Column(const std::string& element) const {
        Names texts;
        for (Engine::GameObject* row : Rows()) {
            Engine::Transform* found = row->transform.Find(element);
            texts.push_back(found != nullptr ? found->gameObject->GetComponent<Engine::Text>()->text
                                             : "<none>");
        }
        return texts;
    }
    // Finds the row by the first name exactly as shown, case included, and takes the first match.
    // A failed ASSERT or FAIL ends only this helper; the calling test carries on and is marked as
    // failed.
    void TapRow(const std::string& firstName) {
        for (Engine::GameObject* row : Rows()) {
            if (row->transform.Find("First")->gameObject->GetComponent<Engine::Text>()->text ==
                firstName) {
                ASSERT_TRUE(row->GetComponent<Engine::Button>()->Press());
                Seconds(1.0f);
                return;
            }
        }
        FAIL() << "no row for " << firstName;
    }
    // Changes the two input fields and nothing else; until Save is called the stored member keeps
    // its old name.
    void Fill(const std::string& first, const std::string& last) {
        harness.Get<Engine::InputField>(At("Panel/IdentityBox/FirstNameInput")).SetText(first);
        harness.Get<Engine::InputField>(At("Panel/IdentityBox/LastNameInput")).SetText(last);
    }
    void Save() {
        ASSERT_TRUE(harness.Click(At("Panel/ButtonSave")));
        Seconds(1.0f);
    }
    void Fire() {
        ASSERT_TRUE(harness.Click(At("Panel/ButtonDelete")));
        Seconds(1.0f);
    }
    // Calls the confirm action directly instead of clicking a button, which is what lets a second
    // answer be sent after the dialog has closed.
    void Yes() {
        ui->ConfirmChoice();
        Seconds(1.0f);
    }
    // A second answer to the same question must do nothing more.
    void AnswerYesTwice() {
        Yes();
        Yes();
    }
    // Checks the balance, the number of bookings and the sign together: a cost of 690 must lower
    // the balance by 690 and be booked as -690. The ASSERT comes before back() because an empty
    // list has no last entry.
    void ExpectBookedOnce(KredoTransactionReference reference, int amount, int balanceBefore) {
        EXPECT_EQ(team->kredos, balanceBefore - amount);
        ASSERT_EQ(Bookings(reference), 1u);
        EXPECT_EQ(team->transactions.back().amount, -amount);
    }
    bool ConfirmShown() const { return ui->IsMenuShowing("Confirm"); }
    // DisplayString gives the characters the player sees, without the style markup that the
    // label's raw text may carry.
    std::string ConfirmText() const {
        return harness.Get<Engine::Text>(ConfirmMessage).DisplayString();
    }
    std::size_t Bookings(KredoTransactionReference reference) const {
        std::size_t count = 0;
        for (const auto& booking : team->transactions)
            count += booking.reference == reference ? 1 : 0;
        return count;
    }

    UIStaffEditMenu* editor = nullptr;
    UIStaffMenu* table = nullptr;
    std::shared_ptr<Staff> zoe, anna, bert;
};

}  // namespace

// The draft and the other team's member are missing from all four columns, and the order is by
// rising salary before any header has been tapped. Last names are shown in capitals although they
// are stored as typed.
TEST_F(StaffScreens, TheTableListsTheTeamsRecruitedStaffBySalaryWithTheirRows) {
    EXPECT_EQ(Column("First"), (Names{"Bert", "Zoe", "anna"}));
    EXPECT_EQ(Column("Last"), (Names{"COLE", "ADAMS", "BROWN"}));
    EXPECT_EQ(Column("Role"), (Names{"Soigneur", "Coach", "Team Principal"}));
    EXPECT_EQ(Column("Salary"), (Names{"\u20AC13,600", "\u20AC16,000", "\u20AC36,000"}));
    const std::vector<Engine::GameObject*> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Neighbouring rows have different background shades, so the first two are enough to see the
    // alternation.
    EXPECT_FLOAT_EQ(rows[0]->GetComponent<Engine::Image>()->color.r, 35.0f / 255.0f);
    EXPECT_FLOAT_EQ(rows[1]->GetComponent<Engine::Image>()->color.r, 55.0f / 255.0f);
}

TEST_F(StaffScreens, EachColumnSortsBothWays) {
    struct Case {
        const char* column;
        Names ascending;
    };
    const std::vector<Case> cases = {
        // Names compare without regard to case.
        {"firstName", {"anna", "Bert", "Zoe"}},
        {"lastName", {"Zoe", "anna", "Bert"}},
        // By the role's name, not its place in the role table.
        {"role", {"Zoe", "Bert", "anna"}},
        {"salary", {"Bert", "Zoe", "anna"}},
    };
    // A tap on a header may give either direction, since a column that is already sorted is
    // reversed. The salary column is in that state when the tab opens, so its first tap shows the
    // highest pay first and a second one is needed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const std::string header = std::string(Tab) + "/Table/" + c.column;
        ASSERT_TRUE(harness.Click(header));
        Names shown = Column("First");
        if (shown != c.ascending) {  // the column was already sorted: the tap turned it
            ASSERT_TRUE(harness.Click(header));
            shown = Column("First");
        }
        EXPECT_EQ(shown, c.ascending);
        // One more tap on the same header must give the exact reverse. No two members share a
        // value in a sorted column, so no ties can blur the order.
        ASSERT_TRUE(harness.Click(header));
        EXPECT_EQ(Column("First"), Names(c.ascending.rbegin(), c.ascending.rend()));
    }
    // A key the table does not know keeps the store's order.
    const auto kept = UIStaffMenu::Sorted({zoe, anna, bert}, TableBuildInfo("colour", false));
    // Comparing the pointers shows that the very same members come back, in the order they were
    // passed in.
    EXPECT_EQ(kept, (std::vector<std::shared_ptr<Staff>>{zoe, anna, bert}));
}

TEST_F(StaffScreens, TheRoleListIsTheRoleTableInOrderAndDrivesTheSalary) {
    // The new-team guide points at the add button; recruiting puts the tip away.
    const std::string tip = std::string(Tab) + "/ButtonAdd/Tip";
    GameUI::ShowCanvasGroup(harness.Get<Engine::CanvasGroup>(tip), true);
    ASSERT_TRUE(harness.Click(std::string(Tab) + "/ButtonAdd"));
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(harness.Opacity(tip), 0.0f);
    // The reference is kept so that the options and the selected index are read from the same
    // dropdown.
    const auto& roles = harness.Get<Engine::Dropdown>(At("Panel/RoleBox/DropdownRole"));
    Names offered;
    for (const auto& option : roles.options)
        offered.push_back(option.text);
    EXPECT_EQ(offered,
              (Names{"- Select a Role -", "Team Principal", "Deputy Principal", "Sports Director",
                     "Coach", "Data Scientist", "Doctor", "Physiotherapist", "Psychiatrist",
                     "Nutritionist", "Chef", "Mechanic", "Soigneur"}));
    EXPECT_EQ(harness.TextOf(At("Panel/Title")), "New Staff Member");
    // Index 0 is the placeholder, so a new member starts without a role, and the dropdown is still
    // open to change.
    EXPECT_EQ(roles.Value(), 0);
    EXPECT_TRUE(harness.IsInteractable(At("Panel/RoleBox/DropdownRole")));

    harness.PickDropdown(At("Panel/RoleBox/DropdownRole"), "Doctor");
    harness.SetSlider(At("Panel/SalaryBox/Experience"), 3);
    // The working copy follows the controls at once, without a save; the salary and the role text
    // are then derived from the chosen role and years.
    EXPECT_EQ(editor->staff->role, StaffRole::Doctor);
    EXPECT_EQ(editor->staff->yearsOfExperience, 3);
    EXPECT_EQ(harness.TextOf(At("Panel/SalaryBox/YearsCaption")), "Years of experience: 3");
    EXPECT_EQ(harness.TextOf(At("Panel/SalaryBox/Salary")), "31,200");
    EXPECT_EQ(harness.TextOf(At("Panel/RoleBox/RoleInfo")),
              Staff::StaffInfo().at(StaffRole::Doctor).roleDescription);
}

TEST_F(StaffScreens, RecruitingBooksOneWeeksPayOnceAndStoresTheMember) {
    // Read before anything is tapped, so that the final comparison covers the whole recruitment.
    const int balance = team->kredos;
    ASSERT_TRUE(harness.Click(std::string(Tab) + "/ButtonAdd"));
    Seconds(1.0f);
    // The new member belongs to the team but stays a draft the table does not show.
    const std::shared_ptr<Staff> draft = store->staffs.Get(editor->staff->id);
    ASSERT_NE(draft, nullptr);
    EXPECT_NE(draft, editor->staff) << "the editor works on a copy";
    EXPECT_EQ(draft->teamId, "myteam");
    EXPECT_FALSE(draft->created);

    // The principal's limit of 1 is reached; a second principal is refused.
    harness.PickDropdown(At("Panel/RoleBox/DropdownRole"), "Team Principal");
    // A name is needed here as well, because a missing one would be refused before the role limit
    // is looked at.
    Fill("Ida", "Holm");
    Save();
    EXPECT_EQ(NoticeText(), "There can only be a maximum of 1 Team Principal(s)");
    EXPECT_FALSE(ConfirmShown());
    CloseNotice();

    // 36,000 a year: one week is int(36000 / 12 / 4.34524) = 690.
    store->DeleteStaff(anna);
    // With anna gone the principal's place is free. The editor stayed open after the refusal with
    // its fields intact, so the same save now reaches the confirmation.
    Save();
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmText(), "Recruit Ida Holm? Amount due (1 week pay): \u20AC690.");
    EXPECT_EQ(team->kredos, balance) << "nothing is paid before the answer";
    AnswerYesTwice();
    ExpectBookedOnce(KredoTransactionReference::StaffSalary, 690, balance);

    // Fetched from the store again by id, because the draft pointer read earlier need not be the
    // record that the save stored.
    const std::shared_ptr<Staff> stored = store->staffs.Get(draft->id);
    ASSERT_NE(stored, nullptr);
    // The store must not share the editor's object, or later typing would change a recruited
    // member without a save.
    EXPECT_NE(stored, editor->staff);
    EXPECT_TRUE(stored->created);
    EXPECT_EQ(stored->FullName(), "Ida Holm");
    EXPECT_EQ(stored->role, StaffRole::TeamPrincipal);
    EXPECT_FALSE(start->IsMenuShowing("Staff"));
    EXPECT_EQ(WrittenRecord("staff", draft->id).value("lastName", ""), "Holm");
    EXPECT_EQ(WrittenRecord("teams", "myteam").value("kredos", 0), balance - 690);
    // Ida costs 36,000 as a principal without experience, so she takes the last place in the
    // salary order, where anna stood.
    EXPECT_EQ(Column("First"), (Names{"Bert", "Zoe", "Ida"}));
}

TEST_F(StaffScreens, TheEditorChangesACopyUntilSavedAndSavingCostsNothing) {
    TapRow("anna");
    EXPECT_EQ(harness.TextOf(At("Panel/Title")), "Edit Staff Member");
    EXPECT_EQ(harness.Get<Engine::InputField>(At("Panel/IdentityBox/FirstNameInput")).text, "anna");
    // Role and experience are fixed once recruited.
    EXPECT_FALSE(harness.IsInteractable(At("Panel/RoleBox/DropdownRole")));
    EXPECT_FALSE(harness.IsInteractable(At("Panel/SalaryBox/Experience")));
    Fill("Anne", "Berg");
    // The list is picked by the country's name, while the member keeps the two-letter code.
    harness.PickDropdown(At("Panel/IdentityBox/DropdownCountry"), store->GetCountry("NL").name);
    EXPECT_EQ(editor->staff->countryCode, "NL");
    // Closing the editor without a save must drop the typed name and the chosen country; the
    // stored member is still as SetUp made it.
    start->HideMenu("Staff");
    Seconds(1.0f);
    EXPECT_EQ(anna->FullName(), "anna Brown");
    EXPECT_EQ(anna->countryCode, "BE");

    // Saved at the role's limit: the limit only holds for new members.
    const int balance = team->kredos;
    const std::size_t booked = team->transactions.size();
    // The row is still found under the old name, because the first edit was thrown away.
    TapRow("anna");
    Fill("Anne", "Berg");
    Save();
    // A member who is already recruited is saved without a question, since no pay is due.
    EXPECT_FALSE(ConfirmShown());
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(team->kredos, balance);
    EXPECT_EQ(team->transactions.size(), booked);
    EXPECT_EQ(store->staffs.Get("s2")->FullName(), "Anne Berg");
    EXPECT_EQ(store->staffs.Get("s2")->role, StaffRole::TeamPrincipal);
    EXPECT_EQ(WrittenRecord("staff", "s2").value("firstName", ""), "Anne");
    // The table heard of the save.
    EXPECT_EQ(Column("First"), (Names{"Bert", "Zoe", "Anne"}));
    // The rebuild after a save scrolls to the member tapped, once.
    TapRow("Zoe");
    // The table remembers the full name as stored, not the capitals it shows, and forgets it once
    // the rebuild has scrolled.
    EXPECT_EQ(table->autoScrollToStaff, "Zoe adams");
    Save();
    EXPECT_TRUE(table->autoScrollToStaff.empty());
}

TEST_F(StaffScreens, SavingIsRefusedInOrderWithTheTypedTextKept) {
    struct Case {
        const char* first;
        const char* last;
        StaffRole role;
        const char* notice;
    };
    const std::vector<Case> cases = {
        // The name comes first, even without a role.
        {"Ola", "", StaffRole::None, "Please enter a first and last name for the staff member"},
        {"", "Lind", StaffRole::Chef, "Please enter a first and last name for the staff member"},
        {"Ola", "Lind", StaffRole::None, "Please give the staff member a role"},
        {"Ola", "Lind", StaffRole::Coach, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice != nullptr ? c.notice : "saved");
        // Built anew on each pass and never put into the store, so it goes through the rules for
        // new members. Its years are set, which shows that experience plays no part in the
        // refusals.
        Staff fresh("x", "y", "BE", StaffRole::None, 2);
        fresh.id = "fresh";
        fresh.teamId = "myteam";
        fresh.created = false;
        editor->ShowEditStaff(fresh, nullptr);
        Seconds(1.0f);
        // The case with no role also works here, because the role table has an entry for None
        // whose name can be picked in the list.
        harness.PickDropdown(At("Panel/RoleBox/DropdownRole"),
                             Staff::StaffInfo().at(c.role).roleName);
        Fill(c.first, c.last);
        Save();
        // A null notice marks the case that passes. It is a coach although Zoe already is one, so
        // the limit for that role is higher than one.
        if (c.notice == nullptr) {
            EXPECT_TRUE(ConfirmShown());
            ui->DenyChoice();
            Seconds(1.0f);
            EXPECT_FALSE(store->staffs.Contains("fresh")) << "no answer, nothing stored";
            continue;
        }
        EXPECT_EQ(NoticeText(), c.notice);
        // A refused save leaves the typed names in the working copy, so the player can correct
        // them without starting again.
        EXPECT_EQ(editor->staff->firstName, c.first);
        EXPECT_EQ(editor->staff->lastName, c.last);
        CloseNotice();
    }
}

TEST_F(StaffScreens, FiringBooksThreeMonthsOnceAndRemovesTheMember) {
    const int balance = team->kredos;
    // SetUp only placed anna in the store. Saving her first gives the deletion a file to remove,
    // and the ASSERT makes sure that it was there.
    store->SaveStaff(anna, true);
    ASSERT_TRUE(WrittenRecord("staff", "s2").is_object());
    TapRow("anna");
    Fire();
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmText(),
              "Are you sure you want to fire anna Brown?\nTermination fee (3 months salary): "
              "\u20AC9,000");
    AnswerYesTwice();
    // The fee is three months of 36,000 a year: 36,000 / 12 = 3,000, times 3 is 9,000.
    ExpectBookedOnce(KredoTransactionReference::TerminationFee, 9000, balance);
    EXPECT_FALSE(store->staffs.Contains("s2"));
    EXPECT_TRUE(WrittenRecord("staff", "s2").is_null()) << "the file is deleted";
    EXPECT_FALSE(start->IsMenuShowing("Staff"));
    // Neither the editor nor the loading screen may stay open once the answer has been handled.
    EXPECT_FALSE(ui->IsMenuShowing("Loading"));
    EXPECT_EQ(Column("First"), (Names{"Bert", "Zoe"}));
}

TEST_F(StaffScreens, FiringAMemberNeverRecruitedOnlyClosesTheEditor) {
    const int balance = team->kredos;
    ASSERT_TRUE(harness.Click(std::string(Tab) + "/ButtonAdd"));
    Seconds(1.0f);
    const std::string id = editor->staff->id;
    // The draft from the add button was never paid for, so there is no fee and nothing to ask. The
    // editor just closes and the balance is untouched.
    Fire();
    EXPECT_FALSE(ConfirmShown());
    EXPECT_FALSE(start->IsMenuShowing("Staff"));
    EXPECT_EQ(team->kredos, balance);
    EXPECT_TRUE(store->staffs.Contains(id)) << "the draft stays registered, uncreated";
    EXPECT_FALSE(store->staffs.Get(id)->created);
}

TEST_F(StaffScreens, ANameWithMarkupShowsAsPlainTextInTheFireConfirmation) {
    const std::string first = "<color=#00FF00>Eve</color>";
    // The last name contains a closing noparse tag of its own and an italic tag after it, so
    // merely wrapping the name in noparse would let the rest through as style.
    const std::string last = "<b>Noir</noparse><i>";
    auto member = AddStaff("s9", first, last, StaffRole::Coach, 0);
    editor->ShowEditStaff(*member, nullptr);
    Seconds(1.0f);
    Fire();
    const auto& label = harness.Get<Engine::Text>(ConfirmMessage);
    // The name must appear character for character, tags included. A coach without experience
    // earns 16,000, so three months come to 4,000.
    EXPECT_EQ(label.DisplayString(), "Are you sure you want to fire " + first + " " + last +
                                         "?\nTermination fee (3 months salary): \u20AC4,000");
    // Only the amount is coloured, red; the name keeps no style of its own.
    for (const Engine::RichTextRun& run : Engine::RichText::Parse(label.text)) {
        SCOPED_TRACE(run.text);
        EXPECT_FALSE(run.bold || run.italic);
        // A run has a colour exactly when it is the amount, which also fails if the amount is
        // merged with the text around it.
        EXPECT_EQ(run.color.has_value(), run.text == "\u20AC4,000");
        if (run.color)
            EXPECT_EQ(*run.color, Engine::Color(1, 0, 0, 1));
    }
    ui->DenyChoice();
    // A plain confirmation after it still shows its markup as characters.
    ui->Confirm("<b>plain</b>", [] {});
    EXPECT_EQ(label.DisplayString(), "<b>plain</b>");
}

TEST_F(StaffScreens, FiringWithoutACareerTeamPaysNothingAndKeepsTheMember) {
    // Without a career team there is no balance to take the fee from. The question is still asked;
    // the refusal comes after the answer, before anything is booked or deleted.
    store->myPlayerData->campaign.Reset();
    TapRow("Zoe");
    Fire();
    Yes();
    EXPECT_EQ(NoticeText(), StartScreenLinks::NoCareerTeamNotice);
    EXPECT_TRUE(store->staffs.Contains("s1"));
    EXPECT_EQ(Bookings(KredoTransactionReference::TerminationFee), 0u);
}

TEST_F(StaffScreens, WithoutATeamInTheEditorTheTableIsEmptyAndAddsNobody) {
    teamMenu->team = nullptr;
    table->OnShowMenuTeam();
    EXPECT_TRUE(Rows().empty());
    // Counts the whole store, drafts and other teams included, so a draft created by mistake would
    // show even though the table hides it.
    const std::size_t members = store->staffs.Size();
    table->CreateNewStaffTap();
    Seconds(1.0f);
    EXPECT_EQ(store->staffs.Size(), members);
    EXPECT_FALSE(start->IsMenuShowing("Staff"));
}

// Both amounts are cut down to whole kredos. For the soigneur, 13,600 / 12 / 4.34524 is about
// 260.8 and gives 260, while three months are 13,600 / 4 = 3,400. Someone without a role costs
// nothing.
TEST(StaffCosts, RecruitAndTerminationAmountsAreWholeKredos) {
    struct Case {
        StaffRole role;
        int years;
        int week, fee;
    };
    const std::vector<Case> cases = {
        {StaffRole::TeamPrincipal, 0, 690, 9000},  // 36000 / 12 / 4.34524 = 690.4
        {StaffRole::Soigneur, 5, 260, 3400},       // 13600
        {StaffRole::None, 0, 0, 0},
        // A corrupt record's experience overflows the salary: held, not wrapped.
        {StaffRole::Coach, 100000, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.years);
        const Staff member("A", "B", "BE", c.role, c.years);
        EXPECT_EQ(UIStaffEditMenu::RecruitCost(member), c.week);
        EXPECT_EQ(UIStaffEditMenu::TerminationFee(member), c.fee);
    }
}

/*
 * Releases riders through the contract-termination screen and checks the amounts shown, the team's
 * balance, the booked transaction and the records the store writes. Tests put a rider under
 * contract with the fixture's team and open the screen from the team menu, which works out the
 * cost. Three of them then call Release, which presses the button and confirms; the last stops at
 * the open confirmation to read its text. The screen has to be opened for the rider before
 * Release, because the cost and the button belong to it.
 */
#include <gtest/gtest.h>

#include "Scripts/UI/Menus/UITerminateContractMenu.h"
#include "ui/TeamScreensFixture.h"

namespace {

constexpr const char* Screen = "UIStart/TerminateContract/Panel/";

class TerminateContract : public TeamScreens {
protected:
    void SetUp() override {
        TeamScreens::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lookup below would run on a game that is not fully set up.
        if (HasFatalFailure())
            return;
        screen = runtime.FindObjectOfType<UITerminateContractMenu>().Get();
        ASSERT_NE(screen, nullptr);
    }
    std::string Shown(const char* path) const { return harness.TextOf(std::string(Screen) + path); }
    // The button sits on the UIStart screen, but the question is answered through GameUI, which
    // holds the Confirm dialog. A failed click ends only this helper; the calling test goes on.
    void Release() {
        ASSERT_TRUE(harness.Click(std::string(Screen) + "ButtonTerminate"));
        ui->ConfirmChoice();
    }

    UITerminateContractMenu* screen = nullptr;
};

}  // namespace

// With salary 50000 and equipment 3001, a month is 4166 in whole kredos and three make 12498.
// Adding the 2000 fee and taking off 1501, half of 3001 rounded up, leaves 12997.
TEST_F(TerminateContract, TheCostIsTheFeeAndThreeMonthsLessHalfTheEquipmentRoundedUp) {
    struct Case {
        int salary, equipment;
        // Positive when the team pays, so the sign is the reverse of the one on the screen: 12997
        // appears as "-12,997" and -15000 as "15,000".
        double totalDue;
        const char* upfront;
        const char* equipmentShown;
        const char* totalShown;
        bool charged;  // red when the team pays, green when it is credited
    };
    const Case cases[] = {
        {50000, 3001, 12997, "-12,498", "+1,501", "-12,997", true},
        {12000, 40000, -15000, "-3,000", "+20,000", "15,000", false},
        {0, 4000, 0, "-0", "+2,000", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.salary);
        SetEquipmentTotal(*team, c.equipment);
        // The id is the same in each round, so the new rider takes the place of the one released
        // before.
        auto rider = AddRider("leaving", "Kai", "Lund", team, 0.35, c.salary);
        teamMenu->ShowTerminateRiderFromRoster(rider);
        EXPECT_EQ(screen->totalDue, c.totalDue);
        EXPECT_EQ(Shown("FullName"), rider->FullNameNaturalCapped());
        EXPECT_EQ(Shown("TeamName"), "Kestrel Racing");
        EXPECT_EQ(Shown("Length"), "5 month(s)");  // 4.2 months left
        EXPECT_EQ(Shown("DueBox/Termination"), "-2,000");
        EXPECT_EQ(Shown("DueBox/Upfront"), c.upfront);
        EXPECT_EQ(Shown("DueBox/Equipment"), c.equipmentShown);
        EXPECT_EQ(Shown("DueBox/Total"), c.totalShown);
        EXPECT_EQ(harness.Get<Engine::Text>(std::string(Screen) + "DueBox/Total").color,
                  c.charged ? Engine::Color(1, 0, 0, 1) : Engine::Color(0, 1, 0, 1));

        // Read anew each round because the team is shared: 500000 falls to 487003, then the credit
        // lifts it to 502003.
        const int balance = team->kredos;
        const std::size_t booked = team->transactions.size();
        Release();
        EXPECT_EQ(team->kredos, balance - static_cast<int>(c.totalDue));
        if (c.totalDue == 0) {
            EXPECT_EQ(team->transactions.size(), booked) << "nothing to book";
        } else {
            ASSERT_EQ(team->transactions.size(), booked + 1);
            EXPECT_EQ(team->transactions.back().reference, Kelm::KredoTransactionReference::Other);
        }
        EXPECT_EQ(rider->teamId, "");
        EXPECT_EQ(rider->salary, c.salary) << "salary and dates stay";
        EXPECT_FALSE(start->IsMenuShowing("TerminateContract"));
        // The "?" default tells a missing teamId from one written as empty.
        EXPECT_EQ(WrittenRecord("riders", "leaving").value("teamId", "?"), "");
        EXPECT_EQ(WrittenRecord("teams", "myteam").value("kredos", 0), team->kredos);

        // A second confirmation that reaches the screen finds the rider teamless.
        screen->TerminateRiderTap();
        ui->ConfirmChoice();
        EXPECT_EQ(team->kredos, balance - static_cast<int>(c.totalDue));
        CloseNotice();
    }
}

TEST_F(TerminateContract, ARiderStaysEnteredInHisRaces) {
    auto rider = AddRider("leaving", "Kai", "Lund", team, 1, 24000);
    auto race = AddFutureRace("tour", rider);
    teamMenu->ShowTerminateRiderFromRoster(rider);
    Release();
    EXPECT_EQ(rider->teamId, "");
    EXPECT_EQ(race->entrants, std::vector<std::string>{"leaving"});
}

// The fee and three months of a 24000 salary come to 8000 before any equipment credit, so an
// unchanged balance shows that no payment was kept when the save was refused.
TEST_F(TerminateContract, AReleaseThatCouldNotBeSavedChangesNothing) {
    auto rider = AddRider("leaving", "Kai", "Lund", team, 1, 24000);
    team->created = false;  // a team the store would not write
    teamMenu->ShowTerminateRiderFromRoster(rider);
    const int balance = team->kredos;
    Release();
    EXPECT_EQ(team->kredos, balance);
    EXPECT_EQ(rider->teamId, "myteam");
    EXPECT_EQ(NoticeText(),
              "The release could not be saved. Kai Lund stays with Kestrel Racing "
              "and nothing was paid.");
}

TEST_F(TerminateContract, ARidersNameInTheConfirmationIsPlainText) {
    auto rider = AddRider("leaving", "<b>Kai</b>", "<color=red>Lund", team, 1, 24000);
    teamMenu->ShowTerminateRiderFromRoster(rider);
    // Even a dialog text that reads markup shows the name as typed.
    harness.Get<Engine::Text>("GameUI/Confirm/Panel/Message").richText = true;
    // Only the click, not Release, so that the dialog is still open with its message when the text
    // is read.
    ASSERT_TRUE(harness.Click(std::string(Screen) + "ButtonTerminate"));
    EXPECT_EQ(harness.Get<Engine::Text>("GameUI/Confirm/Panel/Message").DisplayString(),
              "Are you sure you want to terminate <b>Kai</b> <color=red>Lund's contract and "
              "remove them from the roster?");
    EXPECT_EQ(Shown("FullName"), rider->FullNameNaturalCapped());
}

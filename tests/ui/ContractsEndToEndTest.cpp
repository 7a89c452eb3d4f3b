/*
 * Drives the contract screens through the UI harness and checks the outcome in three places: the
 * text on screen, the live team and rider objects, and the records written to storage. The steps
 * share one runtime and one team, so their order matters: the balance and transactions left by the
 * signing are the starting point for the release. Buttons are clicked by object path, and
 * simulated time is moved on by hand where the flow has to wait.
 */
#include <gtest/gtest.h>

#include "Scripts/Core/GameRandom.h"
#include "Scripts/UI/Menus/UISignRiderMenu.h"
#include "Scripts/UI/UIService.h"
#include "ui/TeamScreensFixture.h"

namespace {

class ContractsEndToEnd : public TeamScreens {};

}  // namespace

// From a teamless rider's card to his signing, then another rider's release.
TEST_F(ContractsEndToEnd, SignATeamlessRiderFromHisCardThenReleaseAnother) {
    // A fixed seed makes the game's random draws the same on each run.
    runtime.Random().Seed(77);
    SetEquipmentTotal(*team, 3001);
    auto free = AddRider("freerider", "Jan", "Vos");
    auto leaving = AddRider("leaving", "Kai", "Lund", team, 1, 50000);
    auto spring = AddFutureRace("spring", free);
    AddFutureRace("summer", free);

    Kelm::UIService::ShowRiderCard(free);
    harness.Advance();
    ASSERT_TRUE(start->IsMenuShowing("RiderCard"));
    // The card puts the surname first in capitals, while the notice after the signing writes the
    // same rider as Jan Vos.
    EXPECT_EQ(harness.TextOf("UIStart/RiderCard/Panel/FullName"), "VOS Jan");
    EXPECT_EQ(harness.TextOf("UIStart/RiderCard/Panel/TeamName"), "-");

    // The team editor's roster hands the rider to the signing screen.
    teamMenu->ShowSignRiderFromRoster(free);
    harness.Advance();
    ASSERT_TRUE(start->IsMenuShowing("SignRider"));
    const std::string panel = "UIStart/SignRider/Panel/";
    harness.Get<Engine::InputField>(panel + "TransferBox/Offer").SetText("0");
    harness.Get<Engine::InputField>(panel + "SalaryBox/Offer").SetText("90000");
    harness.Get<Engine::InputField>(panel + "SalaryBox/Years").SetText("2");
    ASSERT_TRUE(harness.Click(panel + "ButtonOffer"));
    ASSERT_TRUE(ui->IsMenuShowing("Confirm"));
    ASSERT_TRUE(harness.Click("GameUI/Confirm/Panel/Yes"));
    EXPECT_TRUE(ui->IsMenuShowing("LoadingMini"));
    // The small loading panel is up as soon as the offer is confirmed; 8.6 simulated seconds take
    // the flow past it to the summary.
    Seconds(8.6f);
    EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
    ASSERT_TRUE(start->IsMenuShowing("CompleteContract"));
    const std::string summary = "UIStart/CompleteContract/Panel/";
    EXPECT_EQ(harness.TextOf(summary + "TeamName"), "Kestrel Racing");
    EXPECT_EQ(harness.TextOf(summary + "Length"), "2 year(s)");
    EXPECT_EQ(harness.TextOf(summary + "Salary"), "90,000");
    EXPECT_EQ(harness.TextOf(summary + "DueBox/Transfer"), "0");
    // A twelfth of the salary is due at once: 90,000 / 12 = 7,500. Equipment is twice the 3001 set
    // above, 6,002, and with no transfer fee the total is 7,500 + 6,002 = 13,502.
    EXPECT_EQ(harness.TextOf(summary + "DueBox/Upfront"), "7,500");
    EXPECT_EQ(harness.TextOf(summary + "DueBox/Equipment"), "6,002");
    EXPECT_EQ(harness.TextOf(summary + "DueBox/Total"), "13,502");

    // Taken before paying, so the checks below measure the change and don't depend on how many
    // transactions the team began with.
    const int before = team->kredos;
    const std::size_t booked = team->transactions.size();
    ASSERT_TRUE(harness.Click(summary + "ButtonPay"));
    // A second tap that reaches the screen before it closes pays nothing more.
    runtime.FindObjectOfType<UISignRiderMenu>()->SignAndPay();
    EXPECT_EQ(team->kredos, before - 13502) << "paid once";
    // The transfer of 0 books no row, so salary comes first and equipment second. The size is
    // asserted because the next lines index both rows.
    ASSERT_EQ(team->transactions.size(), booked + 2) << "no transfer for a teamless rider";
    EXPECT_EQ(team->transactions[booked].reference, Kelm::KredoTransactionReference::RiderSalary);
    EXPECT_EQ(team->transactions[booked + 1].reference, Kelm::KredoTransactionReference::Equipment);
    EXPECT_EQ(free->teamId, "myteam");
    EXPECT_EQ(free->salary, 90000);
    EXPECT_EQ(free->contractEnds.Year(), free->contractStart.Year() + 2);
    const auto roster = team->Riders();
    EXPECT_NE(std::find(roster.begin(), roster.end(), free), roster.end());
    EXPECT_EQ(NoticeText(), "Jan Vos has now joined Kestrel Racing\n2 future race(s) pulled from");
    const auto entered = [](const std::vector<std::string>& entrants) {
        return std::find(entrants.begin(), entrants.end(), "freerider") != entrants.end();
    };
    EXPECT_FALSE(entered(spring->entrants));
    EXPECT_FALSE(start->IsMenuShowing("SignRider"));

    const Engine::JsonNode riderFile = WrittenRecord("riders", "freerider");
    EXPECT_EQ(riderFile.value("teamId", ""), "myteam");
    EXPECT_EQ(riderFile.value("salary", 0), 90000);
    EXPECT_EQ(WrittenRecord("teams", "myteam").value("kredos", 0), team->kredos);
    EXPECT_FALSE(
        entered(WrittenRecord("races", "spring")["entrants"].get<std::vector<std::string>>()));
    CloseNotice();

    // Releasing the other rider books the termination fee on the team.
    teamMenu->ShowTerminateRiderFromRoster(leaving);
    harness.Advance();
    ASSERT_TRUE(start->IsMenuShowing("TerminateContract"));
    EXPECT_EQ(harness.TextOf("UIStart/TerminateContract/Panel/DueBox/Total"), "-12,997");
    const int beforeRelease = team->kredos;
    ASSERT_TRUE(harness.Click("UIStart/TerminateContract/Panel/ButtonTerminate"));
    ASSERT_TRUE(harness.Click("GameUI/Confirm/Panel/Yes"));
    EXPECT_EQ(team->kredos, beforeRelease - 12997);
    EXPECT_EQ(team->transactions.back().amount, -12997);
    EXPECT_EQ(team->transactions.back().reference, Kelm::KredoTransactionReference::Other);
    EXPECT_EQ(leaving->teamId, "");
    // The fallback differs from the expected empty string, so a record without a teamId key fails
    // here instead of passing as released.
    EXPECT_EQ(WrittenRecord("riders", "leaving").value("teamId", "?"), "");
    const Engine::JsonNode teamFile = WrittenRecord("teams", "myteam");
    EXPECT_EQ(teamFile.value("kredos", 0), beforeRelease - 12997);
    ASSERT_FALSE(teamFile["transactions"].empty());
    EXPECT_EQ(teamFile["transactions"].back().value("amount", 0), -12997);
}

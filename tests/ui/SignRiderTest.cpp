/*
 * Plays contract talks on the rider-signing screen, from the opening offer through the typed
 * values and the timed wait to the answer or the payment. The screen draws its random factors from
 * a source the fixture seeds, and Factors repeats those draws, so expected amounts are computed
 * rather than written down. A negotiation goes Open, Offer, SendAndWait; the outcome is then read
 * from the notice or from riderContract. Tests that open the screen repeatedly and depend on the
 * draws must hide it and reseed between rounds, because openings and answers use the draws up.
 */
#include <gtest/gtest.h>

#include "Scripts/Content/RaceResult.h"
#include "Scripts/Core/Math.h"
#include "Scripts/UI/Menus/UISignRiderMenu.h"
#include "engine/Services/NumberFormat.h"
#include "ui/TeamScreensFixture.h"

using Engine::NumberFormat;

namespace {

constexpr const char* Screen = "UIStart/SignRider/Panel/";
constexpr std::uint64_t Seed = 2024;

class SignRider : public TeamScreens {
protected:
    void SetUp() override {
        TeamScreens::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function, so this one has to
        // stop by itself before it touches a runtime that may be half set up.
        if (HasFatalFailure())
            return;
        screen = runtime.FindObjectOfType<UISignRiderMenu>().Get();
        ASSERT_NE(screen, nullptr);
        // Replaces the screen's own source before the first opening, so that the opening takes the
        // first draw of the seed.
        screen->random = std::make_shared<Engine::RandomSource>(Seed);
        other = AddTeam("other", "Alder Pro", 0);
    }

    // The two factors the screen draws from the same seed: the opening offer's, then the
    // answer's.
    struct Draws {
        float r, q;
    };
    // Works on a source of its own, so it can be called at any point without moving the screen's
    // sequence on. The order and the ranges must equal the screen's: r is the first draw and q the
    // second, and one more draw in the screen between them would shift q and break the expected
    // answers.
    static Draws Factors() {
        Engine::RandomSource mirror(Seed);
        const float r = mirror.Range(0.9f, 1.1f);
        const float q = mirror.Range(0.98f, 1.02f);
        return {r, q};
    }

    // The team menu's object goes in as the listener, and one frame passes so that the fields are
    // filled before a test reads them.
    void Open(const std::shared_ptr<Kelm::Rider>& rider) {
        screen->ShowSignRiderMenu(rider, teamMenu->gameObject);
        harness.Advance();
    }
    std::string Field(const std::string& path) const {
        return harness.Get<Engine::InputField>(Screen + path).text;
    }
    // Takes text rather than numbers, so tests can also enter values that do not parse, such as a
    // lone minus or an empty field.
    void Offer(const std::string& transfer, const std::string& salary, const std::string& years) {
        harness.Get<Engine::InputField>(std::string(Screen) + "TransferBox/Offer")
            .SetText(transfer);
        harness.Get<Engine::InputField>(std::string(Screen) + "SalaryBox/Offer").SetText(salary);
        harness.Get<Engine::InputField>(std::string(Screen) + "SalaryBox/Years").SetText(years);
    }
    // Sends the offer and waits for the answer, on a fast clock.
    void SendAndWait() {
        ASSERT_TRUE(harness.Click(std::string(Screen) + "ButtonOffer"));
        // The click raises a confirmation first; the negotiation starts once that is accepted.
        ui->ConfirmChoice();
        ASSERT_TRUE(screen->IsNegotiating());
        Engine::Time::SetTimeScale(20);
        // The frame limit turns an answer that never comes into a failure instead of an endless
        // loop.
        for (int frame = 0; frame < 1000 && screen->IsNegotiating(); ++frame)
            harness.Advance();
        // The time scale is shared state, so it is put back before the last check can return
        // early; otherwise a failure would leave later tests on the fast clock.
        Engine::Time::SetTimeScale(1);
        ASSERT_FALSE(screen->IsNegotiating());
    }

    // Not owned: the component belongs to the runtime's object.
    UISignRiderMenu* screen = nullptr;
    std::shared_ptr<Kelm::Team> other;
};

}  // namespace

TEST_F(SignRider, ATeamlessRidersOpeningOfferHasNoTransferAndOneYear) {
    auto rider = AddRider("free", "Jan", "Vos");
    Open(rider);
    const Draws draws = Factors();
    EXPECT_EQ(Field("TransferBox/Offer"), "0");
    // The product is cut to a whole number first and rounded to hundreds afterwards, so the
    // expected value has to follow the same order.
    EXPECT_EQ(Field("SalaryBox/Offer"),
              std::to_string(Kelm::Math::RoundToNearest(
                  static_cast<int>(draws.r * rider->SalaryValue()), 100)));
    EXPECT_EQ(Field("SalaryBox/Years"), "1");
    EXPECT_EQ(harness.TextOf(std::string(Screen) + "TransferBox/Team Name"), "No team");
    EXPECT_EQ(harness.TextOf(std::string(Screen) + "TransferBox/YearsLeft"), "-");
    // The surname comes first and in capitals, unlike the natural order used in the notices.
    EXPECT_EQ(harness.TextOf(std::string(Screen) + "IdentityBox/FullName"), "VOS Jan");
    EXPECT_EQ(harness.TextOf(std::string(Screen) + "IdentityBox/Weight"), "70.0kg");
    EXPECT_EQ(harness.TextOf(std::string(Screen) + "IdentityBox/Height"), "1.85m");
}

TEST_F(SignRider, ATeamRidersOpeningOfferAddsTheGetOutClauseAndRoundsTheYearsLeft) {
    struct Case {
        double yearsLeft;
        const char* shownLeft;
        const char* offeredYears;
    };
    // Both values sit just beside a rounding edge. 0.4999 is shown as 0 years, yet the offer still
    // starts at 1, the shortest contract; 1.5001 rounds to 2 for both.
    for (const Case& c : {Case{0.4999, "0 year(s)", "1"}, Case{1.5001, "2 year(s)", "2"}}) {
        SCOPED_TRACE(c.yearsLeft);
        auto rider = AddRider("teamed", "Piet", "Maes", other, c.yearsLeft, 40000);
        Open(rider);
        const Draws draws = Factors();
        // The trade value alone is rounded to hundreds. The clause fee is scaled by the same draw,
        // cut to a whole number and added afterwards, so the sum need not be a multiple of 100.
        const int expected =
            Kelm::Math::RoundToNearest(static_cast<int>(draws.r * rider->TradeValue()), 100) +
            static_cast<int>(draws.r * Kelm::Finances::GetRiderGetOutClauseFee(*rider));
        EXPECT_EQ(Field("TransferBox/Offer"), std::to_string(expected));
        EXPECT_EQ(harness.TextOf(std::string(Screen) + "TransferBox/Team Name"), "Alder Pro");
        EXPECT_EQ(harness.TextOf(std::string(Screen) + "TransferBox/YearsLeft"), c.shownLeft);
        EXPECT_EQ(Field("SalaryBox/Years"), c.offeredYears);
        start->HideMenuImmediate("SignRider");
        // The next opening must start from the first draw again, since Factors does.
        screen->random->Seed(Seed);
    }
}

TEST_F(SignRider, TheRiderAnswersOnTheSeededDrawsAfterTheLoadingNotice) {
    enum class Answer { TeamRejects, RiderRejects, Finances, Accepted };
    // A row gives its offer as a distance from what the answer expects, so zero deltas mean an
    // offer exactly on the limit, which has to be accepted.
    struct Case {
        const char* name;
        bool teamed;
        int currentSalary;  // above the market value it is what a team rider expects
        float transferDelta, salaryDelta;
        int kredosDelta;  // from the balance the team must show
        Answer answer;
    };
    const Case cases[] = {
        {"offers exactly as expected", true, 0, 0, 0, 0, Answer::Accepted},
        {"transfer short", true, 0, -100, 0, 0, Answer::TeamRejects},
        {"salary short", true, 0, 0, -100, 0, Answer::RiderRejects},
        {"balance one kredo short", true, 0, 0, 0, -1, Answer::Finances},
        {"teamless rider, no transfer", false, 0, 0, 0, 0, Answer::Accepted},
        {"teamless rider, salary short", false, 0, 0, -100, 0, Answer::RiderRejects},
        {"team rider keeps his higher salary", true, 9000000, 0, 0, 0, Answer::Accepted},
        {"team rider below his current salary", true, 9000000, 0, -100, 0, Answer::RiderRejects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's salary is added to a base of 30000, so the rows with 9000000 give a rider on
        // 9030000, while the others stay at 30000.
        auto rider = c.teamed ? AddRider("r", "Piet", "Maes", other, 2, c.currentSalary + 30000)
                              : AddRider("r", "Jan", "Vos");
        Open(rider);
        const Draws draws = Factors();
        // The answer uses the second draw, and applies it to the trade value but not to the clause
        // fee; the opening offer scales both. A teamless rider has nobody to pay, so nothing is
        // expected.
        float expectedTransfer =
            c.teamed ? draws.q * static_cast<float>(rider->TradeValue()) +
                           static_cast<float>(Kelm::Finances::GetRiderGetOutClauseFee(*rider))
                     : 0.0f;
        float expectedSalary = draws.q * static_cast<float>(rider->SalaryValue());
        // A team rider expects at least his present salary. At 9030000 that replaces the value
        // drawn from the market, and an offer of 9029900 is refused.
        if (c.teamed && expectedSalary < static_cast<float>(rider->salary))
            expectedSalary = static_cast<float>(rider->salary);
        // Keeps the offer that is 100 short well above zero, so it is turned down as too low and
        // not as an invalid entry.
        ASSERT_GT(expectedSalary, 1000);
        const float transfer = std::max(0.0f, expectedTransfer + c.transferDelta);
        const float salary = expectedSalary + c.salaryDelta;
        // The money the team must cover: twice the equipment total, the transfer, and one month of
        // the yearly salary.
        const float due =
            2.0f * static_cast<float>(Kelm::Finances::GetEquipmentSingularTotal(*team)) + transfer +
            salary / 12.0f;
        // The balance has to reach one and a half times that sum. If 100000 is due, 150000 passes
        // and 149999 brings the refusal over finances, which is the row with a delta of -1.
        team->kredos = static_cast<int>(due * 1.5f) + c.kredosDelta;
        const int balance = team->kredos;
        // The text must parse back to the very same float. A digit lost here could put an offer
        // meant to be exact just below the limit and turn an acceptance into a rejection.
        Offer(NumberFormat::RoundTrip(transfer), NumberFormat::RoundTrip(salary), "3");

        SendAndWait();
        EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
        EXPECT_EQ(team->kredos, balance) << "no answer pays anything";
        switch (c.answer) {
            // Accepting opens the next screen and keeps the terms in riderContract, with the
            // amounts cut to whole numbers; money moves when that screen's pay button is used.
            case Answer::Accepted:
                ASSERT_TRUE(screen->riderContract.has_value());
                EXPECT_TRUE(start->IsMenuShowing("CompleteContract"));
                EXPECT_EQ(screen->riderContract->length, 3);
                EXPECT_EQ(screen->riderContract->salary, static_cast<int>(salary));
                EXPECT_EQ(screen->riderContract->transfer, static_cast<int>(transfer));
                break;
            // The notice names whoever refused: the team when the transfer is short, the rider for
            // the salary or the finances.
            case Answer::TeamRejects:
                EXPECT_EQ(NoticeText(), "Alder Pro has rejected your offer. Please revise it.");
                break;
            case Answer::RiderRejects:
                EXPECT_EQ(NoticeText(),
                          rider->FullNameNatural() + " has rejected your offer. Please revise it.");
                break;
            case Answer::Finances:
                EXPECT_EQ(NoticeText(), rider->FullNameNatural() +
                                            " has rejected your offer because they are not "
                                            "confident in the team's financial position.");
                break;
        }
        // A refusal must leave no contract behind for a later payment to pick up, and the rider
        // stays where he was.
        if (c.answer != Answer::Accepted) {
            EXPECT_TRUE(NoticeShown());
            EXPECT_FALSE(screen->riderContract.has_value());
            EXPECT_EQ(rider->teamId, c.teamed ? "other" : "");
        }
        // Closes whatever this row opened and rewinds the draws, so that the next row meets the
        // same r and q. Hiding CompleteContract is needed after the accepted rows.
        CloseNotice();
        start->HideMenuImmediate("CompleteContract");
        start->HideMenuImmediate("SignRider");
        screen->random->Seed(Seed);
    }
}

// Does not use SendAndWait, because the checks fall inside the wait and need the normal clock. The
// first look comes at 2.4 s, just before the earliest answer, and the second at 2.4 + 6.2 = 8.6 s,
// just after the latest.
TEST_F(SignRider, TheAnswerComesBetweenTwoAndAHalfAndEightAndAHalfSeconds) {
    auto rider = AddRider("free", "Jan", "Vos");
    Open(rider);
    ASSERT_TRUE(harness.Click(std::string(Screen) + "ButtonOffer"));
    ui->ConfirmChoice();
    EXPECT_TRUE(ui->IsMenuShowing("LoadingMini"));
    EXPECT_TRUE(screen->IsNegotiating());
    // A second offer while the first waits is ignored.
    ASSERT_TRUE(harness.Click(std::string(Screen) + "ButtonOffer"));
    // No new confirmation appears, so the second click is dropped before the player is asked
    // anything.
    EXPECT_FALSE(ui->IsMenuShowing("Confirm"));
    Seconds(2.4f);
    EXPECT_TRUE(screen->IsNegotiating());
    Seconds(6.2f);
    EXPECT_FALSE(screen->IsNegotiating());
    EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
}

TEST_F(SignRider, BadTypedValuesAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* transfer;
        const char* salary;
        const char* years;
        const char* notice;
    };
    // A row has one bad value among otherwise good ones, so the notice tells which check caught
    // it. Negative amounts share the message for amounts that are too high, and 0.9 years is
    // refused like 0.
    const Case cases[] = {
        // The fields take digits, one point and a leading minus; what is left must be a number.
        {"", "20000", "2", "Enter a valid transfer offer"},
        {"-", "20000", "2", "Enter a valid transfer offer"},
        {"0", ".", "2", "Enter a valid salary"},
        {"0", "-.", "2", "Enter a valid salary"},
        {"0", "20000", "", "Enter a valid contract length"},
        {"0", "20000", "-", "Enter a valid contract length"},
        {"0", "100000000", "2", "Salary too high"},
        {"0", "99999999", "2", "Salary too high"},  // 1e8 in single precision
        {"0", "-1", "2", "Salary too high"},
        {"-1", "20000", "2", "Transfer offer too high"},
        {"100000000", "20000", "2", "Transfer offer too high"},
        {"0", "20000", "0", "A contract lasts 1 to 20 years"},
        {"0", "20000", "0.9", "A contract lasts 1 to 20 years"},
        {"0", "20000", "21", "A contract lasts 1 to 20 years"},
        {"0", "20000", "-3", "A contract lasts 1 to 20 years"},
    };
    auto rider = AddRider("free", "Jan", "Vos");
    Open(rider);
    const int balance = team->kredos;
    // The screen stays open from row to row, so this also shows that a refused entry leaves it
    // ready for another offer.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.transfer) + " / " + c.salary + " / " + c.years);
        Offer(c.transfer, c.salary, c.years);
        ASSERT_TRUE(harness.Click(std::string(Screen) + "ButtonOffer"));
        ui->ConfirmChoice();
        EXPECT_EQ(NoticeText(), c.notice);
        EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
        EXPECT_FALSE(screen->IsNegotiating());
        CloseNotice();
    }
    EXPECT_EQ(team->kredos, balance);
    EXPECT_EQ(rider->teamId, "");
}

TEST_F(SignRider, AHeldStepButtonStepsOnceThenRepeatsAfterASecondAndNeverGoesBelowZero) {
    auto rider = AddRider("free", "Jan", "Vos");
    Open(rider);
    Offer("0", "20000", "1");
    auto& plus = harness.Get<Engine::Button>(std::string(Screen) + "SalaryBox/Plus");
    // Press and release are invoked separately, since a click would do both and could not hold the
    // button down.
    plus.onPress.Invoke();
    harness.Advance();
    EXPECT_EQ(Field("SalaryBox/Offer"), "21000");
    Seconds(0.9f);
    EXPECT_EQ(Field("SalaryBox/Offer"), "21000");
    // Now 1.5 s into the hold, about half a second of repeats has passed. At 0.12 s each that is
    // some four steps of 1000, from 21000 to about 25000; the limits below allow two to five, as
    // the exact count depends on the frames.
    Seconds(0.6f);  // past the second: a step about every 0.12 s
    float held = 0;
    ASSERT_TRUE(NumberFormat::TryParseFloat(Field("SalaryBox/Offer"), held));
    EXPECT_GE(held, 23000);
    EXPECT_LE(held, 26000);
    plus.onRelease.Invoke();
    // Read right after the release, so a repeat that kept running would show up within the next
    // second.
    const std::string released = Field("SalaryBox/Offer");
    Seconds(1);
    EXPECT_EQ(Field("SalaryBox/Offer"), released);

    // The hold starts at 500 and lasts long enough to repeat, so the steps would pass zero if
    // nothing stopped them.
    Offer("500", "0", "1");
    auto& minus = harness.Get<Engine::Button>(std::string(Screen) + "TransferBox/Minus");
    minus.onPress.Invoke();
    Seconds(2);
    minus.onRelease.Invoke();
    EXPECT_EQ(Field("TransferBox/Offer"), "0");
}

TEST_F(SignRider, TheRaceHistoryShowsTrophiesForThePodiumNewestFirst) {
    auto rider = AddRider("free", "Jan", "Vos");
    // Later dates go with worse places: the win is on 1 April and the fourth place on 4 April.
    // Newest first therefore means fourth place first and the win last.
    for (int place = 1; place <= 4; ++place) {
        auto result = std::make_shared<Kelm::RaceResult>();
        result->id = "res" + std::to_string(place);
        result->name = "Classic " + std::to_string(place);
        result->date = Engine::DateTime(2025, 4, place, 12, 0, 0, Engine::DateTimeKind::Utc);
        // A finishing place is the position in the result list, so place 3 needs two other riders
        // in front.
        for (int ahead = 1; ahead < place; ++ahead) {
            Kelm::SessionResult row;
            row.riderId = "someone" + std::to_string(ahead);
            result->results.push_back(row);
        }
        Kelm::SessionResult mine;
        mine.riderId = rider->id;
        result->results.push_back(mine);
        // The rider holds just the id, so the result itself must be in the store for the history
        // to find it.
        store->raceResults.Set(result->id, result);
        rider->results.push_back(result->id);
    }
    Open(rider);
    const auto rows = harness.Children(std::string(Screen) + "ResultsBox/Results/Content");
    ASSERT_EQ(rows.size(), 4u);
    Engine::Transform& content =
        harness.Find(std::string(Screen) + "ResultsBox/Results/Content").transform;
    const auto row = [&](int i) {
        return content.Children().at(static_cast<std::size_t>(i))->gameObject;
    };
    EXPECT_EQ(row(0)->transform.Find("Event Name")->gameObject->GetComponent<Engine::Text>()->text,
              "Classic 4");
    EXPECT_TRUE(row(0)->ActiveInHierarchy());
    EXPECT_TRUE(row(0)->transform.Find("Position")->gameObject->ActiveSelf());
    EXPECT_FALSE(row(0)->transform.Find("Trophy")->gameObject->ActiveSelf());
    EXPECT_EQ(row(0)->transform.Find("Position")->gameObject->GetComponent<Engine::Text>()->text,
              Vendor::AddOrdinal(4));
    // Bronze, silver, gold, in the order the rows show them: row 1 is third place and row 3 the
    // win, hence podium[i - 1].
    const Engine::Color podium[] = {Engine::Color(175 / 255.0f, 100 / 255.0f, 0, 1),
                                    Engine::Color(230 / 255.0f, 230 / 255.0f, 230 / 255.0f, 1),
                                    Engine::Color(1, 215 / 255.0f, 0, 1)};
    for (int i = 1; i <= 3; ++i) {
        Engine::GameObject* trophy = row(i)->transform.Find("Trophy")->gameObject;
        EXPECT_TRUE(trophy->ActiveSelf());
        EXPECT_FALSE(row(i)->transform.Find("Position")->gameObject->ActiveSelf());
        EXPECT_EQ(trophy->GetComponent<Engine::Image>()->color, podium[i - 1]);
    }
}

TEST_F(SignRider, TheRosterOpensTheScreenOnlyWithRoomAndForARiderNotRacing) {
    auto rider = AddRider("free", "Jan", "Vos");
    auto race = AddFutureRace("now", rider);
    // Moving the start one hour back turns the future race into one that is under way.
    race->date = Engine::DateTime::Now().AddHours(-1);
    teamMenu->ShowSignRiderFromRoster(rider);
    EXPECT_EQ(NoticeText(),
              "Jan Vos is currently at 1 race(s). Please wait to sign them until "
              "they are not participating in any races.");
    EXPECT_FALSE(start->IsMenuShowing("SignRider"));
    CloseNotice();
    // Takes the rider out of the race, so the next refusal can come from the roster size alone.
    race->entrants.clear();

    // Fills the team exactly to the limit; a full roster already refuses, since signing would add
    // one more.
    for (int i = 0; i < Vendor::MaxTeamRoster; ++i)
        AddRider("member" + std::to_string(i), "Rider", std::to_string(i), team, 1, 20000);
    teamMenu->ShowSignRiderFromRoster(rider);
    EXPECT_EQ(NoticeText(), "Teams can only have up to 20 riders on their roster");
    EXPECT_FALSE(start->IsMenuShowing("SignRider"));
    CloseNotice();

    // Removing one rider from the store is enough to make room, with no change to the team object.
    store->riders.Remove("member0");
    teamMenu->ShowSignRiderFromRoster(rider);
    EXPECT_TRUE(start->IsMenuShowing("SignRider"));
    EXPECT_EQ(screen->rider, rider);
    // The menu that opened the screen is also the one registered to hear from it.
    EXPECT_EQ(screen->listenerGob.Get(), teamMenu->gameObject);
}

TEST_F(SignRider, ASigningThatCouldNotBeSavedLeavesTeamAndRiderAsTheyWere) {
    auto rider = AddRider("free", "Jan", "Vos");
    rider->created = false;  // a rider the store would not write
    Open(rider);
    Offer("0", "90000", "2");
    SendAndWait();
    ASSERT_TRUE(start->IsMenuShowing("CompleteContract"));
    // Taken after the talks and just before paying, so the comparison covers the payment step
    // alone.
    const int balance = team->kredos;
    const std::size_t booked = team->transactions.size();
    ASSERT_TRUE(harness.Click("UIStart/CompleteContract/Panel/ButtonPay"));
    EXPECT_EQ(NoticeText(),
              "The contract could not be saved. Jan Vos has not joined Kestrel "
              "Racing and nothing was paid.");
    // The failed save must undo or hold back both sides: balance and bookings of the team, and
    // team and salary of the rider, who was free and unpaid before.
    EXPECT_EQ(team->kredos, balance);
    EXPECT_EQ(team->transactions.size(), booked);
    EXPECT_EQ(rider->teamId, "");
    EXPECT_EQ(rider->salary, 0);
}

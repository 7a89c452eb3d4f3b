/*
 * Takes a rider from a suggested offer through negotiation to a paid contract. ShowSignRiderMenu
 * stores the rider, OnShowMenuSignRider fills the screen and proposes amounts, and AttemptSign
 * reads the fields after a confirmation and starts the Attempt routine. If team, rider and budget
 * all agree, Attempt leaves a contract in riderContract, which ShowCompleteContract displays and
 * SignAndPay uses up. The negotiating flag keeps a second offer from starting meanwhile. The plus
 * and minus buttons only record a direction, which Update turns into steps while they are held.
 */
#include "Scripts/UI/Menus/UISignRiderMenu.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Finances.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/RecordSaving.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

namespace {

constexpr const char* TransferOfferPath = "Panel/TransferBox/Offer";
constexpr const char* SalaryOfferPath = "Panel/SalaryBox/Offer";
constexpr const char* YearsPath = "Panel/SalaryBox/Years";
constexpr const char* ResultsPath = "Panel/ResultsBox/Results";
// Applied after sorting by date, so a long career loses its oldest results.
constexpr int MaxResultsShown = 100;

float Now() {
    return static_cast<float>(Engine::Time::TimeSinceStart());
}

std::string Whole(double value) {
    return NumberFormat::Format(value, "N0");
}

bool HasTeam(const Kelm::Rider& rider) {
    return rider.team() != nullptr;
}

}  // namespace

void UISignRiderMenu::Reflect(Engine::TypeBuilder<UISignRiderMenu>& t) {
    t.Message("OnShowMenuSignRider", &UISignRiderMenu::OnShowMenuSignRider)
        .Message("ShowRiderCardTap", &UISignRiderMenu::ShowRiderCardTap)
        .Message("AttemptSign", &UISignRiderMenu::AttemptSign)
        .Message("SignAndPay", &UISignRiderMenu::SignAndPay);
}

// Covers two screens: this one, and the contract summary that ShowCompleteContract fills. The
// summary lies beside this screen under the same parent, so its texts are sought from there with
// the screen name in front.
std::vector<ScreenPath> UISignRiderMenu::RequiredPaths(const UISignRiderMenu& screen) {
    std::vector<ScreenPath> paths;
    for (const char* text :
         {"FullName", "Nationality", "Birthdate", "Weight", "Height", "RiderType"})
        paths.push_back(Requires<Engine::Text>(std::string("Panel/IdentityBox/") + text));
    paths.push_back(Requires<Engine::Image>("Panel/IdentityBox/Flag"));
    paths.push_back(Requires<UIList>(ResultsPath));
    paths.push_back(Requires<Engine::Text>("Panel/TransferBox/Team Name"));
    paths.push_back(Requires<Engine::Text>("Panel/TransferBox/YearsLeft"));
    for (const char* field : {TransferOfferPath, SalaryOfferPath, YearsPath})
        paths.push_back(Requires<Engine::InputField>(field));
    for (const char* button : {"Panel/TransferBox/Plus", "Panel/TransferBox/Minus",
                               "Panel/SalaryBox/Plus", "Panel/SalaryBox/Minus"})
        paths.push_back(Requires<Engine::Button>(button));
    const Engine::GameObject* start =
        screen.transform->Parent() != nullptr ? screen.transform->Parent()->gameObject : nullptr;
    for (const char* text : {"FullName", "TeamName", "Length", "Salary", "DueBox/Transfer",
                             "DueBox/Upfront", "DueBox/Equipment", "DueBox/Total"})
        paths.push_back(
            Requires<Engine::Text>(std::string("CompleteContract/Panel/") + text, start));
    return paths;
}

// Called again by the main entry points, so they don't depend on Start having run first.
void UISignRiderMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
}

void UISignRiderMenu::Start() {
    LookUp();
    const Engine::Handle<UISignRiderMenu> self = SelfAs<UISignRiderMenu>();
    // One pair of methods serves both buttons of a field: plus passes 1, minus passes -1, and
    // letting go of either resets the same state. The listeners copy what they need, since they
    // outlive this function and its captured locals.
    const auto wire = [&](const char* path, void (UISignRiderMenu::*down)(int), int direction,
                          void (UISignRiderMenu::*up)()) {
        auto* button = ScreenChildren::Get<Engine::Button>(Root(), path);
        if (button == nullptr)
            return;
        button->onPress.AddListener([self, down, direction] {
            if (UISignRiderMenu* screen = self.Get())
                (screen->*down)(direction);
        });
        button->onRelease.AddListener([self, up] {
            if (UISignRiderMenu* screen = self.Get())
                (screen->*up)();
        });
    };
    wire("Panel/TransferBox/Plus", &UISignRiderMenu::TransIncreaseDown, 1,
         &UISignRiderMenu::TransIncreaseUp);
    wire("Panel/TransferBox/Minus", &UISignRiderMenu::TransIncreaseDown, -1,
         &UISignRiderMenu::TransIncreaseUp);
    wire("Panel/SalaryBox/Plus", &UISignRiderMenu::SalaryIncreaseDown, 1,
         &UISignRiderMenu::SalaryIncreaseUp);
    wire("Panel/SalaryBox/Minus", &UISignRiderMenu::SalaryIncreaseDown, -1,
         &UISignRiderMenu::SalaryIncreaseUp);
}

// A source set on the screen takes precedence over the game's shared one, for the suggestion and
// the negotiation alike.
Engine::RandomSource& UISignRiderMenu::Random() const {
    return random ? *random : GameRandom::Source();
}

// The rider has to be stored before the menu is shown, because OnShowMenuSignRider fills nothing
// without one.
void UISignRiderMenu::ShowSignRiderMenu(std::shared_ptr<Kelm::Rider> shown,
                                        Engine::GameObject* listener) {
    LookUp();
    rider = std::move(shown);
    listenerGob = listener != nullptr ? listener->Self() : Engine::Handle<Engine::GameObject>();
    if (GameUI* start = startUI.Get())
        start->ShowMenu("SignRider");
}

// Serves both a fresh opening and a refresh. Details and results are redone each time, while the
// offer fields are set only if the menu is not yet showing.
void UISignRiderMenu::OnShowMenuSignRider() {
    LookUp();
    UITeamMenu* teamMenu = nullptr;
    if (GameUI* start = startUI.Get()) {
        if (Engine::GameObject* menu = start->GetMenu("Team"))
            teamMenu = menu->GetComponent<UITeamMenu>().Get();
    }
    // The signing team is whichever one the Team menu holds at this moment. With none, the screen
    // still fills, but ReadOffer refuses the offer.
    team = teamMenu != nullptr ? teamMenu->team : nullptr;
    if (!rider)
        return;
    FillDetails();
    BuildResults();
    // A refresh while the screen is up keeps the offer the player is working on.
    if (startUI && startUI->IsMenuShowing("SignRider"))
        return;
    // An agreed contract that was not paid is dropped here, so SignAndPay cannot act on a rider
    // from an earlier opening.
    riderContract.reset();
    const Kelm::Rider& r = *rider;
    // One factor scales all the suggested amounts. At 1.05, a trade value of 10000 suggests 10500,
    // and a salary value of 20030 gives 21031, rounded to 21000. A rider without a team starts at
    // a transfer of 0.
    const float factor = Random().Range(0.9f, 1.1f);
    const bool teamed = HasTeam(r);
    int transfer =
        teamed ? Kelm::Math::RoundToNearest(static_cast<int>(factor * r.TradeValue()), 100) : 0;
    const int salary = Kelm::Math::RoundToNearest(static_cast<int>(factor * r.SalaryValue()), 100);
    const double yearsLeft = r.ContractYearsLeft();
    // The clause fee is added after the rounding, so the sum need not be a multiple of 100: 10500
    // plus 1.05 times 333, cut to 349, suggests 10849.
    if (yearsLeft > 0)
        transfer += static_cast<int>(factor * Kelm::Finances::GetRiderGetOutClauseFee(r));
    ScreenChildren::SetInputText(Root(), TransferOfferPath, std::to_string(transfer));
    ScreenChildren::SetInputText(Root(), SalaryOfferPath, std::to_string(salary));
    // Suggests one year more than the whole years left: 2.4 years left gives 3, and none left
    // gives 1.
    ScreenChildren::SetInputText(Root(), YearsPath,
                                 std::to_string(static_cast<int>(yearsLeft) + 1));
}

// Needs a rider; the caller has checked for one.
void UISignRiderMenu::FillDetails() {
    const Kelm::Rider& r = *rider;
    const std::string teamName = r.TeamName();
    ScreenChildren::SetText(Root(), "Panel/TransferBox/Team Name",
                            teamName.empty() ? "No team" : teamName);
    // Rounded to whole years, so 2.6 reads "3 year(s)". The age further down is cut instead: 24.9
    // reads 24.
    ScreenChildren::SetText(
        Root(), "Panel/TransferBox/YearsLeft",
        HasTeam(r) ? NumberFormat::Format(std::nearbyint(r.ContractYearsLeft()), "0") + " year(s)"
                   : "-");
    const Kelm::Country country = r.country();
    ScreenChildren::SetText(Root(), "Panel/IdentityBox/FullName", r.FullName());
    ScreenChildren::SetText(Root(), "Panel/IdentityBox/Nationality", country.name);
    if (auto* flag = ScreenChildren::Get<Engine::Image>(Root(), "Panel/IdentityBox/Flag"))
        GameUI::UpdateFlag(*flag, country);
    ScreenChildren::SetText(
        Root(), "Panel/IdentityBox/Birthdate",
        r.dateOfBirth.ToString("D") + " (" + std::to_string(static_cast<int>(r.Age())) + " years)");
    ScreenChildren::SetText(Root(), "Panel/IdentityBox/Weight",
                            NumberFormat::Format(r.weight, "0.0") + "kg");
    ScreenChildren::SetText(Root(), "Panel/IdentityBox/Height",
                            NumberFormat::Format(r.height, "0.00") + "m");
    const std::string type = Vendor::GetRiderDisciplineTypeName(r.DisciplineType());
    ScreenChildren::SetText(Root(), "Panel/IdentityBox/RiderType", type.empty() ? "Unknown" : type);
}

void UISignRiderMenu::BuildResults() {
    auto* list = ScreenChildren::Get<UIList>(Root(), ResultsPath);
    if (list == nullptr || !rider)
        return;
    auto results = rider->RaceResults();
    // Newest first. Equal dates compare false both ways, as std::sort requires, and their order
    // among themselves is left open.
    std::sort(results.begin(), results.end(),
              [](const auto& a, const auto& b) { return b->date < a->date; });
    if (results.size() > MaxResultsShown)
        results.resize(MaxResultsShown);
    // The row callback shares ownership of this rider, so its positions stay right even if the
    // screen is given another rider before a row is filled.
    const std::shared_ptr<Kelm::Rider> shown = rider;
    Engine::Handle<GameUI> clickUI = ui;
    list->Build<std::shared_ptr<Kelm::RaceResult>>(
        results,
        [clickUI](const std::shared_ptr<Kelm::RaceResult>&) {
            if (GameUI* global = clickUI.Get())
                global->Click();
        },
        [shown](const std::shared_ptr<Kelm::RaceResult>& result, Engine::GameObject& row, int) {
            row.SetActive(true);  // the template is kept hidden
            const int p = result->GetRiderPosition(*shown);
            ScreenChildren::SetText(row, "Position", Vendor::AddOrdinal(p));
            ScreenChildren::SetText(row, "Date", result->date.ToString("d"));
            ScreenChildren::SetText(row, "Event Name", result->name);
            // Places 1 to 3 show a trophy in place of the ordinal. The lower bound matters too: a
            // position of 0 would otherwise index before the colour table.
            const bool podium = p >= 1 && p <= 3;
            // Both are set each time, so a reused row does not keep the look of its former result.
            ScreenChildren::SetActive(row, "Trophy", podium);
            ScreenChildren::SetActive(row, "Position", !podium);
            if (auto* trophy = ScreenChildren::Get<Engine::Image>(row, "Trophy");
                trophy && podium) {
                static const Engine::Color colours[] = {
                    Engine::Color(1.0f, 215.0f / 255.0f, 0.0f, 1.0f),
                    Engine::Color(230.0f / 255.0f, 230.0f / 255.0f, 230.0f / 255.0f, 1.0f),
                    Engine::Color(175.0f / 255.0f, 100.0f / 255.0f, 0.0f, 1.0f)};
                // The table runs from first to third place, so place 2 takes colours[1].
                trophy->color = colours[p - 1];
            }
        });
}

// --- Step buttons ---------------------------------------------------------------------

void UISignRiderMenu::SalaryIncreaseDown(int o) {
    if (GameUI* global = ui.Get())
        global->Click();
    // Only the direction is noted; Update takes the first step, since the press time is still 0.
    salaryIncrease = o;
}

void UISignRiderMenu::TransIncreaseDown(int o) {
    if (GameUI* global = ui.Get())
        global->Click();
    transIncrease = o;
}

// Zero in the press time means that no step has been taken for this press. Without the reset, the
// next press would count as a continued hold and miss its immediate step.
void UISignRiderMenu::SalaryIncreaseUp() {
    salaryIncrease = 0;
    lastSalaryPress = 0;
}

void UISignRiderMenu::TransIncreaseUp() {
    transIncrease = 0;
    lastTransPress = 0;
}

// Salary and transfer keep separate state, so both can be stepped in the same frame.
void UISignRiderMenu::Update() {
    if (salaryIncrease != 0)
        StepHeld(salaryIncrease, lastSalaryPress, lastSalaryIncrease, SalaryOfferPath);
    if (transIncrease != 0)
        StepHeld(transIncrease, lastTransPress, lastTransIncrease, TransferOfferPath);
}

// Steps once at the start of a press, then repeats after a second of holding. The times are
// references to the caller's fields and carry the hold from frame to frame. For a press first seen
// at 10.0, the repeats begin after 11.0, with more than increaseRate between them.
void UISignRiderMenu::StepHeld(int direction, float& pressTime, float& lastStep, const char* path) {
    const float now = Now();
    if (pressTime == 0) {
        Step(path, static_cast<float>(direction));
        // A press at the clock's very start must still count as recorded.
        pressTime = std::max(now, 1e-6f);
        lastStep = pressTime;
        return;
    }
    // The last step is set to the current time, so a slow frame yields one step and does not catch
    // up on missed ones.
    if (now - pressTime > 1.0f && now - lastStep > increaseRate) {
        Step(path, static_cast<float>(direction));
        lastStep = now;
    }
}

void UISignRiderMenu::SalaryOffset(float mult) {
    Step(SalaryOfferPath, mult);
}

void UISignRiderMenu::TransferOffset(float mult) {
    Step(TransferOfferPath, mult);
}

// Works on the field's text, so typed amounts and button steps build on each other. Unreadable
// text counts as 0 and the result stops at 0: with a step of 500, going down from 300 gives 0.
// Salary and transfer use the same step size.
void UISignRiderMenu::Step(const char* path, float mult) {
    float value = 0;
    if (!NumberFormat::TryParseFloat(ScreenChildren::InputText(Root(), path), value))
        value = 0;
    value = std::max(0.0f, value + mult * salaryIncreaseStep);
    // Written in a form that parses back to the same number, so repeated steps do not drift
    // through rounding.
    ScreenChildren::SetInputText(Root(), path, NumberFormat::RoundTrip(value));
}

// --- The offer --------------------------------------------------------------------------

void UISignRiderMenu::ShowRiderCardTap() {
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get()) {
        Engine::GameObject* menu = start->GetMenu("RiderCard");
        if (auto* card = menu != nullptr ? menu->GetComponent<UIRiderCardMenu>().Get() : nullptr)
            card->ShowRider(rider);
    }
}

// Checks whether an offer can start and asks for confirmation; the offer itself is read only once
// the player agrees.
void UISignRiderMenu::AttemptSign() {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr || !rider || negotiating)
        return;
    global->Click();
    const Engine::Handle<UISignRiderMenu> self = SelfAs<UISignRiderMenu>();
    global->Confirm(ConfirmText, [self] {
        UISignRiderMenu* screen = self.Get();
        // The answer comes later, when the screen may be gone or another confirmed offer may
        // already be running, so both are tested again.
        if (screen == nullptr || screen->negotiating)
            return;
        float transfer = 0, salary = 0;
        double years = 0;
        if (auto refusal = screen->ReadOffer(transfer, salary, years)) {
            if (GameUI* notices = screen->ui.Get())
                notices->Notice(*refusal);
            return;
        }
        // Set before the routine starts, so a further confirmation is turned away during the wait.
        // Attempt clears it.
        screen->negotiating = true;
        screen->StartRoutine(screen->Attempt(transfer, salary, years));
    });
}

// Returns the first problem as text for the player, or nothing when the offer can go ahead. The
// outputs count only in the second case, as a refusal can leave some of them filled.
std::optional<std::string> UISignRiderMenu::ReadOffer(float& transfer, float& salary,
                                                      double& years) const {
    if (!NumberFormat::TryParseFloat(ScreenChildren::InputText(Root(), TransferOfferPath),
                                     transfer))
        return "Enter a valid transfer offer";
    if (!NumberFormat::TryParseFloat(ScreenChildren::InputText(Root(), SalaryOfferPath), salary))
        return "Enter a valid salary";
    if (!NumberFormat::TryParseDouble(ScreenChildren::InputText(Root(), YearsPath), years))
        return "Enter a valid contract length";
    // For salary and transfer alike, 0 is accepted and MaxOffer itself is not.
    if (salary < 0 || salary >= MaxOffer)
        return "Salary too high";
    if (transfer < 0 || transfer >= MaxOffer)
        return "Transfer offer too high";
    // Fractions are let through and cut to whole years when the contract is made: 1.5 becomes 1,
    // and anything below MaxContractYears + 1 becomes at most MaxContractYears. A length of 0.9 is
    // refused, as it would become 0.
    if (years < 1 || years >= MaxContractYears + 1)
        return "A contract lasts 1 to " + std::to_string(MaxContractYears) + " years";
    if (!team)
        return "Open the team to sign for first";
    return std::nullopt;
}

// Settles what the other side expects, waits, then judges the offer. The amounts are taken by
// value because they are needed after the wait.
Engine::Routine UISignRiderMenu::Attempt(float offerTransfer, float offerSalary,
                                         double offerYears) {
    // Own references to rider and team keep the talks on the same pair, even if the screen is
    // opened for someone else during the wait.
    const std::shared_ptr<Kelm::Rider> r = rider;
    const std::shared_ptr<Kelm::Team> signing = team;
    if (GameUI* global = ui.Get())
        global->LoadingMini("Sending Offer");
    const double yearsLeft = r->ContractYearsLeft();
    // Drawn apart from the factor behind the suggestion, and narrower. For a trade value of 10000
    // with no clause fee, the screen suggests 9000 to 11000 while the team expects 9800 to 10200,
    // so the suggested offer may be refused.
    const float q = Random().Range(0.98f, 1.02f);
    const bool teamed = HasTeam(*r);
    float expectedTransfer = teamed ? q * static_cast<float>(r->TradeValue()) : 0.0f;
    float expectedSalary = q * static_cast<float>(r->SalaryValue());
    // A rider in a team does not take a pay cut: a salary value of 20000 at 0.98 gives 19600, but
    // a present salary of 25000 raises the expectation to 25000.
    if (expectedSalary < static_cast<float>(r->salary) && teamed)
        expectedSalary = static_cast<float>(r->salary);
    if (yearsLeft > 0)
        expectedTransfer += static_cast<float>(Kelm::Finances::GetRiderGetOutClauseFee(*r));
    const float equipmentCosts =
        2.0f * static_cast<float>(Kelm::Finances::GetEquipmentSingularTotal(*signing));
    // What falls due at signing, with one month of the yearly salary: 4000 for equipment, 10000
    // for the transfer and 24000 / 12 make 16000.
    const float balanceDue = equipmentCosts + offerTransfer + offerSalary / 12.0f;
    Engine::Log::Info(
        "Offering {} to {} who expects {} salary annual and {} to team who expects {}",
        NumberFormat::RoundTrip(offerTransfer + offerSalary * offerYears), r->FullName(),
        NumberFormat::RoundTrip(expectedSalary), NumberFormat::RoundTrip(offerTransfer),
        NumberFormat::RoundTrip(expectedTransfer));
    co_await Engine::WaitForSeconds{Random().Range(2.5f, 8.5f)};
    // Cleared before the early exit below, so a missing interface does not block later offers.
    negotiating = false;
    // Fetched again, because the object behind the handle may have gone during the wait.
    GameUI* global = ui.Get();
    if (global == nullptr)
        co_return;
    global->HideLoadingMini();
    const float mult =
        Kelm::Tuner::Instance() ? Kelm::Tuner::Instance()->signRiderTeamCompetencyMult : 1.0f;
    // The order decides which refusal is shown: the present team first, then the rider, then the
    // finances. A rider without a team has nobody to turn down the transfer.
    if (offerTransfer < expectedTransfer && teamed) {
        global->Notice(r->TeamName() + " has rejected your offer. Please revise it.");
    } else if (offerSalary < expectedSalary) {
        // The signing team needs a reserve beyond the amount due: with 16000 due and a multiplier
        // of 1, it must hold at least 24000.
        global->Notice(r->FullNameNatural() + " has rejected your offer. Please revise it.");
    } else if (signing->kredos < static_cast<int>(balanceDue * 1.5f * mult)) {
        global->Notice(r->FullNameNatural() +
                       " has rejected your offer because they are not confident in the team's "
                       "financial position.");
    } else {
        // Fractions are dropped here, and nothing is paid yet. The last four arguments are all
        // int, so swapping salary and transfer would still compile.
        riderContract.emplace(r, signing, static_cast<int>(offerYears),
                              static_cast<int>(offerSalary), static_cast<int>(offerTransfer),
                              static_cast<int>(equipmentCosts));
        ShowCompleteContract();
    }
}

void UISignRiderMenu::ShowCompleteContract() {
    GameUI* start = startUI.Get();
    if (start == nullptr || !riderContract)
        return;
    Engine::GameObject* summary = start->GetMenu("CompleteContract");
    if (summary == nullptr)
        return;
    const Kelm::RiderContract& c = *riderContract;
    ScreenChildren::SetText(*summary, "Panel/FullName", c.rider->FullNameNaturalCapped());
    ScreenChildren::SetText(*summary, "Panel/TeamName", c.team->name);
    ScreenChildren::SetText(*summary, "Panel/Length", std::to_string(c.length) + " year(s)");
    ScreenChildren::SetText(*summary, "Panel/Salary", Whole(c.salary));
    ScreenChildren::SetText(*summary, "Panel/DueBox/Transfer", Whole(c.transfer));
    // The same division as in SignAndPay, so the sum shown is the sum taken.
    ScreenChildren::SetText(*summary, "Panel/DueBox/Upfront", Whole(c.salary / 12));
    ScreenChildren::SetText(*summary, "Panel/DueBox/Equipment", Whole(c.equipment));
    ScreenChildren::SetText(*summary, "Panel/DueBox/Total", Whole(c.UpfrontTotal()));
    start->ShowMenu("CompleteContract");
}

// --- Paying ---------------------------------------------------------------------------

void UISignRiderMenu::SignAndPay() {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    // The contract is used up by the first tap; later taps find none.
    if (!riderContract || vendor.Get() == nullptr)
        return;
    // Copied before the reset, since the references below point to the rider and team that this
    // copy keeps alive.
    const Kelm::RiderContract contract = *riderContract;
    riderContract.reset();
    Vendor& store = *vendor;
    Kelm::Rider& r = *contract.rider;
    Kelm::Team& t = *contract.team;

    // Tested before anything is changed, so a refusal leaves money, team and races as they were.
    // The contract is already used up by then, and a new offer has to be negotiated.
    if (!RecordSaving::CanSaveBoth(contract.team, contract.rider)) {
        if (global != nullptr)
            global->Notice("The contract could not be saved. " + r.FullNameNatural() +
                           " has not joined " + t.name + " and nothing was paid.");
        return;
    }
    // Negative amounts are payments. They are booked one by one so that each carries its own
    // reference: 10000, 2000 and 4000 in the example of 16000 due.
    t.TransactKredos(-contract.transfer, Kelm::KredoTransactionReference::Transferral);
    t.TransactKredos(-(contract.salary / 12), Kelm::KredoTransactionReference::RiderSalary);
    t.TransactKredos(-contract.equipment, Kelm::KredoTransactionReference::Equipment);
    r.SetTeam(t);
    r.salary = contract.salary;
    // One reading of the clock serves both dates, so the contract runs exactly its length in
    // years.
    const Engine::DateTime now = Engine::DateTime::UtcNow();
    r.contractStart = now;
    r.contractEnds = now.AddYears(contract.length);
    const int withdrawn = WithdrawFromFutureRaces(r);
    // Team and rider are saved after all their changes, so the records hold the payments, the new
    // team and the contract dates together.
    store.SaveTeam(contract.team, true);
    store.SaveRider(contract.rider, true);

    if (GameUI* start = startUI.Get()) {
        start->HideMenu("CompleteContract");
        start->HideMenu("SignRider");
        start->ShowMenu("Roster");
        if (Engine::GameObject* menu = start->GetMenu("Team")) {
            if (auto* teamMenu = menu->GetComponent<UITeamMenu>().Get())
                teamMenu->Refresh();
        }
        // Sent once the roster is showing and the rider is in the team, so a handler finds the
        // finished state.
        if (Engine::GameObject* roster = start->GetMenu("Roster"))
            roster->SendMessage("OnRiderSigned");
    }
    std::string notice = r.FullNameNatural() + " has now joined " + t.name;
    if (withdrawn > 0)
        notice += "\n" + std::to_string(withdrawn) + " future race(s) pulled from";
    if (global != nullptr)
        global->Notice(notice);
}

// Takes the rider out of each future race, saves that race and returns how many there were. The
// caller must have checked the vendor. The loop relies on GetRacesAtFuture giving a list that
// RemoveEntrant does not alter while it is walked.
int UISignRiderMenu::WithdrawFromFutureRaces(const Kelm::Rider& signed_) {
    Vendor& store = *vendor;
    int withdrawn = 0;
    for (const auto& race : signed_.GetRacesAtFuture()) {
        race->RemoveEntrant(signed_);
        store.SaveRace(race, true);
        ++withdrawn;
    }
    return withdrawn;
}

TAVRIN_REGISTER_COMPONENT(UISignRiderMenu);
TAVRIN_SCREEN_CONTRACT(UISignRiderMenu);

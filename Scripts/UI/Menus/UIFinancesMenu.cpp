/*
 * Fills the finance page from the career team's transactions each time the show message arrives.
 * The handler refreshes its links, then stores the team and one timestamp; both build methods read
 * those two fields, so they must be set first. BuildOverview sums each report window through
 * WindowSums, and BuildAnnuals lays out the list that AnnualValues returns. Results go to text
 * objects found by path, and those paths are also what RequiredPaths declares.
 */
#include "Scripts/UI/Menus/UIFinancesMenu.h"

#include <algorithm>
#include <limits>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Finances.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Services/NumberFormat.h"

namespace {

const Engine::Color White{1.0f, 1.0f, 1.0f, 1.0f};
const Engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};
const Engine::Color Green{0.0f, 1.0f, 0.0f, 1.0f};

// An int converts to double exactly, so no amount on this page is rounded on the way in.
std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

// Saturates instead of wrapping: 2,000,000,000 plus 500,000,000 comes back as 2,147,483,647.
int Clamped(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace

void UIFinancesMenu::Reflect(Engine::TypeBuilder<UIFinancesMenu>& t) {
    t.Message("OnShowMenuFinances", &UIFinancesMenu::OnShowMenuFinances);
}

// Builds paths such as "Report/Weekly/IncomeBox/Kredos" by the same rule as the build methods. A
// renamed object has to change in both places.
std::vector<ScreenPath> UIFinancesMenu::RequiredPaths(const UIFinancesMenu&) {
    std::vector<ScreenPath> paths;
    for (const Section& section : Sections) {
        const std::string base = std::string("Report/") + section.name + "/";
        for (const char* box : {"IncomeBox", "SpendBox", "NetBox"})
            paths.push_back(Requires<Engine::Text>(base + box + "/Kredos"));
    }
    for (const char* name : AnnualNames)
        paths.push_back(Requires<Engine::Text>(std::string("Annuals/") + name + "/Kredos"));
    paths.push_back(Requires<Engine::Text>(ProfitLabelPath));
    paths.push_back(Requires<Engine::Button>("Report/ButtonRecord"));
    return paths;
}

// Handles that are already filled are kept, so calling this on every showing is cheap. The nullptr
// stands where other screens pass their world handle; this one has none.
void UIFinancesMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!financesGameUI) {
        if (auto own = gameObject->GetComponent<GameUI>())
            financesGameUI = own;
    }
}

void UIFinancesMenu::OnShowMenuFinances() {
    LookUp();
    if (GameUI* own = financesGameUI.Get())
        own->ShowDefault();
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    team = campaign != nullptr ? campaign->team() : nullptr;
    // Read once per showing, so the three report windows and the annual prize money all end at the
    // same moment.
    timestamp = TransactionClockNow();
    // Without a career team the texts keep whatever they held before.
    if (!team)
        return;
    BuildOverview();
    BuildAnnuals();
}

double UIFinancesMenu::TransactionClockNow() {
    return Engine::DateTime::Now().ToUnixSeconds();
}

// The caller passes the start of the window, not its length. Spend comes back positive, so net is
// a subtraction: income 500 and spend 800 give -300.
UIFinancesMenu::Sums UIFinancesMenu::WindowSums(
    const std::vector<Kelm::KredoTransaction>& transactions, double since) {
    using Kelm::Finances;
    Sums sums;
    sums.income =
        Finances::GetIncreaseWithin(transactions, since, Kelm::KredoTransactionReference::None);
    sums.spend =
        Finances::GetDecreaseWithin(transactions, since, Kelm::KredoTransactionReference::None);
    // Widening one operand makes the subtraction 64-bit; in plain int a large difference could
    // overflow before Clamped sees it.
    sums.net = Clamped(static_cast<long long>(sums.income) - sums.spend);
    return sums;
}

// Only the prize money depends on the timestamp; the other figures come from the team's current
// state. With sponsors 300,000, prize 50,000 and outgoing 400,000, income is 350,000 and the last
// value is -50,000.
std::vector<int> UIFinancesMenu::AnnualValues(const Kelm::Team& team, double timestamp) {
    using Kelm::Finances;
    const int sponsors = Finances::GetSponsorshipAnnualTotals(team);
    const int prize = Finances::GetIncreaseWithin(team.transactions, timestamp - AnnualWindow,
                                                  Kelm::KredoTransactionReference::PrizeMoney);
    const int income = Clamped(static_cast<long long>(sponsors) + prize);
    const int outgoing = Finances::GetTotalAnnualSpend(team);
    // BuildAnnuals pairs these values with AnnualNames by position, so a new entry must go into
    // both at the same index.
    return {sponsors,
            prize,
            income,
            Finances::GetRiderSalaries(team),
            Finances::GetStaffSalaries(team),
            Finances::GetMaintenanceCosts(team),
            Finances::GetOtherCosts(team),
            outgoing,
            Clamped(static_cast<long long>(income) - outgoing)};
}

void UIFinancesMenu::BuildOverview() {
    if (!team)
        return;
    for (const Section& section : Sections) {
        // For a timestamp of 20,000,000 the weekly window starts at 19,395,200.
        const Sums sums = WindowSums(team->transactions, timestamp - section.window);
        const std::string base = std::string("Report/") + section.name + "/";
        ScreenChildren::SetText(*gameObject, base + "IncomeBox/Kredos", N0(sums.income));
        ScreenChildren::SetText(*gameObject, base + "SpendBox/Kredos", N0(sums.spend));
        ScreenChildren::SetText(*gameObject, base + "NetBox/Kredos", N0(sums.net));
        // The colour is written in both cases, so a red left from an earlier showing is cleared. A
        // net of zero is white.
        ScreenChildren::SetTextColor(*gameObject, base + "NetBox/Kredos",
                                     sums.net < 0 ? Red : White);
    }
}

void UIFinancesMenu::BuildAnnuals() {
    if (!team)
        return;
    const std::vector<int> values = AnnualValues(*team, timestamp);
    // The bound is the size of values, so that list must never be longer than AnnualNames.
    for (std::size_t i = 0; i < values.size(); ++i)
        ScreenChildren::SetText(*gameObject, std::string("Annuals/") + AnnualNames[i] + "/Kredos",
                                N0(values[i]));
    // The profit is taken as the last value, so nothing may be appended after it.
    const int profit = values.back();
    // Break-even reads "Net profit:" but its figure is white; green needs a real gain.
    ScreenChildren::SetText(*gameObject, ProfitLabelPath,
                            profit >= 0 ? "Net profit:" : "Net loss:");
    ScreenChildren::SetTextColor(*gameObject, "Annuals/TotalProfit/Kredos",
                                 profit > 0 ? Green : (profit == 0 ? White : Red));
}

TAVRIN_REGISTER_COMPONENT(UIFinancesMenu);
TAVRIN_SCREEN_CONTRACT(UIFinancesMenu);

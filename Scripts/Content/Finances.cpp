/*
 * Computes statement sums, a team's yearly cost and income, its financial health, and the market
 * value and pay of riders. Larger figures are built from smaller ones: kit prices lead to
 * maintenance, which joins salaries and other costs in the annual spend, and health weighs that
 * against income. Trade value in turn sets a rider's salary. Sums run in 64 bits and are clamped
 * to int at each method's end, so callers get a saturated figure instead of a wrapped one.
 */
#include "Scripts/Content/Finances.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Sponsorship.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

namespace {

// About 365.05 days, used as the length of the sliding window for prize money.
constexpr double YearSeconds = 31540000;

// Without a Curves instance the factor is 0. A climber then gains nothing beyond race results,
// while a puncheur or sprinter keeps the constant share of the formula.
float FtpFactor(const Rider& rider) {
    const Curves* curves = Curves::Instance();
    if (curves == nullptr) {
        return 0.0f;
    }
    return curves->riderFtpTradeValueCurve.Evaluate(rider.stats.ftp / Rider::MaxFTP);
}

// Sums the amounts of the transactions at or after since that pass the filter.
template <typename Passes>
long long SumWithin(const std::vector<KredoTransaction>& transactions, double since,
                    Passes passes) {
    long long sum = 0;
    for (const KredoTransaction& t : transactions) {
        if (t.timestamp >= since && passes(t)) {
            sum += t.amount;
        }
    }
    return sum;
}

bool ReferencePasses(const KredoTransaction& t, KredoTransactionReference reference) {
    return reference == KredoTransactionReference::None || t.reference == reference;
}

// A missing store or an unknown id costs 0, so a kit slot that resolves to no item adds nothing to
// the totals.
int ItemCost(const std::string& kitItemId) {
    const Vendor* store = Vendor::Instance();
    const auto item = store ? store->GetKitItem(kitItemId) : nullptr;
    return item ? item->cost : 0;
}

}  // namespace

int Finances::GetTotalWithin(const std::vector<KredoTransaction>& transactions, double since,
                             KredoTransactionReference reference) {
    return ClampToInt(SumWithin(transactions, since, [reference](const KredoTransaction& t) {
        return ReferencePasses(t, reference);
    }));
}

int Finances::GetIncreaseWithin(const std::vector<KredoTransaction>& transactions, double since,
                                KredoTransactionReference reference) {
    return ClampToInt(SumWithin(transactions, since, [reference](const KredoTransaction& t) {
        if (t.amount < 0) {
            return false;
        }
        // StartUp is left out only when no reference is asked for. With 500 StartUp, 200
        // PrizeMoney and a debit of 50, None gives 200 and StartUp gives 500.
        if (reference == KredoTransactionReference::None) {
            return t.reference != KredoTransactionReference::StartUp;
        }
        return t.reference == reference;
    }));
}

int Finances::GetDecreaseWithin(const std::vector<KredoTransaction>& transactions, double since,
                                KredoTransactionReference reference) {
    // The sum is negated while still in 64 bits, because the magnitude of the lowest int does not
    // fit in an int. Amounts of -300, 120 and -200 give 500.
    return ClampToInt(-SumWithin(transactions, since, [reference](const KredoTransaction& t) {
        return t.amount < 0 && ReferencePasses(t, reference);
    }));
}

int Finances::GetRiderSalaries(const Team& team) {
    long long sum = 0;
    for (const auto& rider : team.Riders()) {
        sum += rider->salary;
    }
    return ClampToInt(sum);
}

int Finances::GetStaffSalaries(const Team& team) {
    long long sum = 0;
    for (const auto& member : team.Staff()) {
        // Fractions are dropped per member, before adding: two salaries of 1000.5 give 2000, not
        // 2001.
        sum += TruncateToInt(member->Salary());
    }
    return ClampToInt(sum);
}

int Finances::GetEquipmentSingularTotal(const Team& team) {
    long long sum = 0;
    // One outfit for one rider, road and time trial together. An item used in both kits is counted
    // once for each slot.
    for (const std::string* item :
         {&team.kit.bike, &team.ttKit.bike, &team.kit.wheels, &team.ttKit.wheels, &team.kit.jersey,
          &team.kit.shorts, &team.kit.helmet, &team.ttKit.helmet, &team.ttKit.skinsuit}) {
        sum += ItemCost(*item);
    }
    return ClampToInt(sum);
}

int Finances::GetEquipmentValue(const Team& team) {
    return ClampToInt(static_cast<long long>(GetEquipmentSingularTotal(team)) *
                      static_cast<long long>(team.Riders().size()));
}

int Finances::GetEquipmentCosts(const Team& team) {
    // Two outfits per rider, in line with the quantity that GameStore::CareerQuantity gives in the
    // campaign.
    return ClampToInt(static_cast<long long>(GetEquipmentValue(team)) * 2);
}

int Finances::GetMaintenanceCosts(const Team& team) {
    // About a third of the equipment costs: an outfit of 1000 for 8 riders is worth 8000, costs
    // 16000 and takes 5333 to maintain.
    return TruncateToInt(static_cast<float>(GetEquipmentCosts(team)) * 0.33333f);
}

int Finances::GetOtherCosts(const Team& team) {
    return ClampToInt(static_cast<long long>(team.Riders().size() + team.Staff().size()) * 100);
}

int Finances::GetTotalAnnualSpend(const Team& team) {
    // Widening the first term makes the whole addition run in 64 bits.
    return ClampToInt(static_cast<long long>(GetRiderSalaries(team)) + GetStaffSalaries(team) +
                      GetMaintenanceCosts(team) + GetOtherCosts(team));
}

int Finances::GetSponsorshipAnnualTotals(const Team& team) {
    long long sum = 0;
    for (const Sponsorship& sponsorship : team.sponsorships) {
        sum += sponsorship.amount;
    }
    return ClampToInt(sum);
}

int Finances::GetLastYearIncome(const Team& team) {
    // Only prize money depends on the date; sponsorships count with their full amounts.
    const int prizeMoney = GetIncreaseWithin(team.transactions, Vendor::Timestamp() - YearSeconds,
                                             KredoTransactionReference::PrizeMoney);
    return ClampToInt(static_cast<long long>(GetSponsorshipAnnualTotals(team)) + prizeMoney);
}

float Finances::GetTeamHealth(const Team& team) {
    // A negative balance decides the health alone, whatever the income.
    if (team.kredos < 0) {
        return static_cast<float>(team.kredos / Vendor::BankruptcyThreshold);
    }
    const float income = static_cast<float>(GetLastYearIncome(team));
    // With a multiplier of 1, a spend of 100000 weighs 60000, so an income of 60000 already gives
    // a health of 1.
    const float weightedSpend = static_cast<float>(GetTotalAnnualSpend(team)) * 0.6f *
                                Tuner::Instance()->teamHealthDenominatorMult;
    // A team that spends nothing is as healthy as a team whose income covers its spending,
    // never an infinite or undefined health; without income either it has none.
    if (!(weightedSpend > 0.0f)) {
        return income > 0.0f ? 1.0f : 0.0f;
    }
    const float health = income / weightedSpend;
    // Dividing by a very small spend can overflow to infinity, which is turned into 0.
    return std::isfinite(health) ? health : 0.0f;
}

int Finances::GetRiderTradeValue(const Rider& rider, bool absolute) {
    const auto tuner = Tuner::Instance();
    float palmares = 0.0f;
    for (const auto& result : rider.RaceResults()) {
        palmares += static_cast<float>(result->SeasonScore());
    }
    float value = palmares * tuner->palmaresTradeValueMult;
    // The absolute value ignores current fitness and, further down, the reduction for a rider
    // without a team.
    const float fitness = absolute ? 1.0f : rider.stats.fitness;
    const float ftpFactor = FtpFactor(rider);
    const RiderStats& s = rider.stats;
    float t = 0.0f;
    switch (rider.DisciplineType()) {
        case RiderDisciplineType::AllRounder:
            // The factor scales the plain average of the four skills.
            t = ftpFactor * (s.sprint + s.punchy + s.timeTrial + s.climb) * 0.25f;
            break;
        case RiderDisciplineType::Climber:
            t = ftpFactor;
            break;
        case RiderDisciplineType::TimeTriallist:
        case RiderDisciplineType::Rouler: {
            const float d = rider.weight - 65.0f;
            // The clamp on the next line lifts low results to 0.5, so weights up to 67.5 share
            // that floor. A weight of 69 gives 0.8, and 70 or more gives 1.
            float w = d < 1.0f ? 0.2f : std::min(d, 5.0f) / 5.0f;
            w = std::clamp(w, 0.5f, 1.0f);
            t = ftpFactor * w;
            break;
        }
        case RiderDisciplineType::Puncheur:
            // Sprint counts half as much as punchy, and dividing by 1.5 brings two skills of 1
            // back to 1. An ftpFactor of 0.5 gives 0.8 in the first bracket.
            t = (ftpFactor * 0.4f + 0.6f) * (s.punchy + s.sprint * 0.5f) / 1.5f;
            break;
        case RiderDisciplineType::Sprinter: {
            const float c = (rider.weight - 75.0f) / 10.0f;
            // Runs from 0.6 at a weight of 75 or less to 1 at 79 or more; 77 gives 0.8.
            const float f = c < 0.0f ? 0.6f : std::min(c, 0.4f) + 0.6f;
            t = (ftpFactor * 0.2f + 0.8f) * s.sprint * f;
            break;
        }
    }
    value += tuner->tradeValueWeight * fitness * t;
    // A rider without a team is worth 30 percent, race results included, since the factor applies
    // to the whole value.
    if (!absolute && !rider.team()) {
        value *= 0.3f;
    }
    // Rounding adds 5 first: keep room for it at the top of the range.
    const int whole = std::min(TruncateToInt(value), std::numeric_limits<int>::max() - 5);
    return Math::RoundToNearest(whole, 10);
}

int Finances::GetRiderSalary(const Rider& rider) {
    // Uses the relative trade value, so poor fitness or having no team lowers the pay. A trade
    // value of 20000 halves to 10000 and is raised to 12000.
    const int half = GetRiderTradeValue(rider, false) / 2;
    return std::max(std::min(half, 999999999), 12000);
}

int Finances::GetRiderGetOutClauseFee(const Rider& rider) {
    // Based on the salary stored on the rider, not on a newly computed one.
    return rider.team() ? rider.salary / 4 : 0;
}

}  // namespace Kelm

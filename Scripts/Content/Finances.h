#pragma once

#include <vector>

#include "Scripts/Content/KredoTransaction.h"
#include "Scripts/Content/KredoTransactionReference.h"

namespace Kelm {

class Rider;
class Team;

// The career's money rules. No state: every figure is computed from the records when asked.
// Sums saturate at the int range.
class Finances {
public:
    // The fixed fee of terminating a rider's contract.
    static constexpr int ContractTerminationFee = 2000;

    // Statement sums over the transactions at or after since (Unix seconds). None passes
    // every reference (the increase leaves out StartUp); any other reference only itself.
    static int GetTotalWithin(const std::vector<KredoTransaction>& transactions, double since,
                              KredoTransactionReference reference);
    static int GetIncreaseWithin(const std::vector<KredoTransaction>& transactions, double since,
                                 KredoTransactionReference reference);
    // The magnitude of the negative amounts.
    static int GetDecreaseWithin(const std::vector<KredoTransaction>& transactions, double since,
                                 KredoTransactionReference reference);

    // A team's yearly cost and income lines.
    static int GetRiderSalaries(const Team& team);
    static int GetStaffSalaries(const Team& team);
    static int GetEquipmentSingularTotal(const Team& team);
    static int GetEquipmentValue(const Team& team);
    static int GetEquipmentCosts(const Team& team);
    static int GetMaintenanceCosts(const Team& team);
    static int GetOtherCosts(const Team& team);
    static int GetTotalAnnualSpend(const Team& team);
    static int GetSponsorshipAnnualTotals(const Team& team);
    static int GetLastYearIncome(const Team& team);
    // Income over weighted spend; in debt, the debt in whole bankruptcy thresholds.
    static float GetTeamHealth(const Team& team);

    // The rider's market value, a multiple of 10.
    static int GetRiderTradeValue(const Rider& rider, bool absolute);
    // Half the trade value, at least 12000 and at most 999999999.
    static int GetRiderSalary(const Rider& rider);
    // A quarter of the salary for a rider with a team; 0 without.
    static int GetRiderGetOutClauseFee(const Rider& rider);
};

}  // namespace Kelm

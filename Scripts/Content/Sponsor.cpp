/*
 * Resolves a sponsor's country and remaining budget through the global store, falling back to a
 * default country and the undiminished budget when there is no store.
 */
#include "Scripts/Content/Sponsor.h"

#include <algorithm>
#include <limits>

#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

Country Sponsor::country() const {
    if (const Vendor* store = Vendor::Instance()) {
        return store->GetCountry(countryCode);
    }
    return Country{};
}

int Sponsor::GetBudgetAvailable() const {
    // Summed in 64 bits: delivered budgets and amounts can add up beyond an int.
    long long available = budget;
    if (const Vendor* store = Vendor::Instance()) {
        for (const auto& [teamId, team] : store->teams) {
            if (const Sponsorship* deal = team->GetSponsorship(*this)) {
                // Deals may exceed the budget: 100 less 60 and 70 leaves -30.
                available -= deal->amount;
            }
        }
    }
    // Clamping before the cast keeps an out-of-range sum at the nearest int limit.
    return static_cast<int>(std::clamp<long long>(available, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace Kelm

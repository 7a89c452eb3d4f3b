#include "Scripts/Content/Sponsor.h"

#include "Scripts/Content/IntRange.h"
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
                available -= deal->amount;
            }
        }
    }
    return ClampToInt(available);
}

}  // namespace Kelm

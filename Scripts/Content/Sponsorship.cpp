#include "Scripts/Content/Sponsorship.h"

#include <limits>
#include <utility>

#include "Scripts/Content/Sponsor.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

Sponsorship::Sponsorship(std::string id, int annualValue, Engine::TimeSpan length, bool title)
    : id(std::move(id)),
      amount(annualValue),
      expires(Engine::DateTime::Now() + length),
      title(title) {}

std::shared_ptr<Kelm::Sponsor> Sponsorship::Sponsor() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->sponsors.Get(id) : nullptr;
}

int Sponsorship::TerminationFee() const {
    const float fee = static_cast<float>(amount) * 1.5f;
    // Beyond the int range (an amount above about 1.4 billion) the fee stops at the limit
    // instead of an undefined conversion.
    if (fee >= 2147483648.0f) {
        return std::numeric_limits<int>::max();
    }
    if (fee <= -2147483648.0f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(fee);
}

}  // namespace Kelm

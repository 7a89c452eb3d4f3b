#include "Scripts/Content/Sponsorship.h"

#include <utility>

#include "Scripts/Content/IntRange.h"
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
    // An amount above about 1.4 billion gives a fee beyond the int range.
    return TruncateToInt(static_cast<float>(amount) * 1.5f);
}

}  // namespace Kelm

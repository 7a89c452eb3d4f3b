/*
 * Looks up a row's rider and country in the current store on each call, while the name comes from
 * the row itself.
 */
#include "Scripts/Content/Result.h"

#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

std::shared_ptr<Rider> Result::Rider() const {
    const Vendor* store = Vendor::Instance();
    return store ? store->riders.Get(riderId) : nullptr;
}

std::optional<Country> Result::Country() const {
    const Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        return std::nullopt;
    }
    auto found = store->countriesDict.find(countryCode);
    if (found == store->countriesDict.end()) {
        return std::nullopt;
    }
    return found->second;
}

// First name in front, unlike Rider::FullName: "Ana RUIZ" here, "RUIZ Ana" there.
std::string Result::FullName() const {
    return firstName + " " + ToUpperText(lastName);
}

}  // namespace Kelm

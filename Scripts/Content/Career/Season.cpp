/*
 * Fetches a career season by its 0-based index, with negative and too large indexes and a missing
 * store all giving null.
 */
#include "Scripts/Content/Career/Season.h"

#include "Scripts/Core/Vendor.h"

namespace Kelm::Career {

std::shared_ptr<Season> Season::GetSeason(int s) {
    const Vendor* store = Vendor::Instance();
    if (!store || s < 0 || static_cast<std::size_t>(s) >= store->careerSeasons.size()) {
        return nullptr;
    }
    return store->careerSeasons[static_cast<std::size_t>(s)];
}

}  // namespace Kelm::Career

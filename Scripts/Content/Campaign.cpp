#include "Scripts/Content/Campaign.h"

#include "Scripts/Core/Vendor.h"

namespace Kelm {

std::shared_ptr<Career::Season> Campaign::CurrentSeason() const {
    const Vendor* store = Vendor::Instance();
    if (!store || currentSeason < 0 ||
        static_cast<std::size_t>(currentSeason) >= store->careerSeasons.size()) {
        return nullptr;
    }
    return store->careerSeasons[static_cast<std::size_t>(currentSeason)];
}

}  // namespace Kelm

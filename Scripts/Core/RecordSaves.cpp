#include "Scripts/Core/RecordSaves.h"

#include "Scripts/Core/Vendor.h"

namespace RecordSaves {

void SaveRider(Vendor& store, const std::shared_ptr<Kelm::Rider>& rider, bool shouldSync) {
    if (!rider) {
        return;
    }
    store.riders.Set(rider->id, rider);
    store.SaveDataFile(rider->id, "riders", rider.get(), shouldSync);
}

}  // namespace RecordSaves

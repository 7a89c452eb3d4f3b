/*
 * Decides whether records can be written before a caller changes them; CanSaveBoth applies CanSave
 * to the team and to the rider and logs an error when either is missing or fails.
 */
#include "Scripts/UI/Menus/RecordSaving.h"

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/Vendor.h"

bool RecordSaving::CanSave(const Kelm::DataItem& record, const std::string& id) {
    return record.created && Kelm::DataManagement::IsDataFileName(id);
}

bool RecordSaving::CanSaveBoth(const std::shared_ptr<Kelm::Team>& team,
                               const std::shared_ptr<Kelm::Rider>& rider) {
    if (team && rider && CanSave(*team, team->id) && CanSave(*rider, rider->id))
        return true;
    Engine::Log::Error("A team and its rider are saved together; {} and {} can not be",
                       team ? team->id : "no team", rider ? rider->id : "no rider");
    return false;
}

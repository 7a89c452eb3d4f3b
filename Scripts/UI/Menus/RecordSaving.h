#pragma once

#include <memory>
#include <string>

namespace Kelm {
class DataItem;
class Rider;
class Team;
}  // namespace Kelm

// Saves a team and one of its riders together, or neither: a contract change that could only
// be written for one of them would leave the rider and the roster disagreeing on disk.
class RecordSaving {
public:
    // Whether the store will write the record: it has been created and its id names a file.
    static bool CanSave(const Kelm::DataItem& record, const std::string& id);
    // Whether both can be saved; checked before either is changed.
    static bool CanSaveBoth(const std::shared_ptr<Kelm::Team>& team,
                            const std::shared_ptr<Kelm::Rider>& rider);
};

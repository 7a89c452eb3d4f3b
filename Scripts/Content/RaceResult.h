#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/SessionResult.h"

namespace Kelm {

// The stored result of one race or stage.
class RaceResult : public DataItem {
public:
    std::string id;  // the file name; not stored
    // The finishing list, best time first.
    std::vector<SessionResult> results;

    static void Describe(Engine::JsonFields<RaceResult>& f) {
        f.Base<DataItem>();
        f.Add("results", &RaceResult::results);
    }
};

}  // namespace Kelm

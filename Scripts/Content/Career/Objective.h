#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/SessionResult.h"
#include "engine/Services/JsonFields.h"

namespace Kelm::Career {

// One goal of a challenge: a finishing position ("Position") or a gap to the winner in
// minutes ("Time Limit") that the career team must meet.
class Objective {
public:
    static inline const std::string Position = "Position";
    static inline const std::string TimeLimit = "Time Limit";

    std::string key;
    double value = 0;

    static void Describe(Engine::JsonFields<Objective>& f) {
        f.Add("key", &Objective::key);
        f.Add("value", &Objective::value);
    }

    // The value rounded to the nearest whole number, halves to even.
    int ValueAsInt() const;
    std::string Label() const;
    // Over the session's finishing rows in finishing order.
    bool GetIsAchieved(const std::vector<SessionResult>& results) const;
};

}  // namespace Kelm::Career

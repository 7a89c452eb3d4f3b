#pragma once

#include <string>

#include "engine/Services/JsonFields.h"

namespace Kelm {

// One row of a race result's finishing list.
struct SessionResult {
    std::string riderId;
    std::string teamId;  // the rider's team at classification time

    static void Describe(Engine::JsonFields<SessionResult>& f) {
        f.Add("riderId", &SessionResult::riderId);
        f.Add("teamId", &SessionResult::teamId);
    }
};

}  // namespace Kelm

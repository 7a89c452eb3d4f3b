#pragma once

#include <string>

#include "engine/Services/JsonFields.h"

namespace Kelm {

// One row of a race result's finishing list.
struct SessionResult {
    std::string riderId;

    static void Describe(Engine::JsonFields<SessionResult>& f) {
        f.Add("riderId", &SessionResult::riderId);
    }
};

}  // namespace Kelm

#pragma once

#include "Scripts/Content/TimeResult.h"

namespace Kelm {

// One row of a race result's finishing list.
class SessionResult : public TimeResult {
public:
    int seasonPoints = 0;
    int prizeMoney = 0;  // kredos

    static void Describe(Engine::JsonFields<SessionResult>& f) {
        f.Base<TimeResult>();
        f.Add("seasonPoints", &SessionResult::seasonPoints);
        f.Add("prizeMoney", &SessionResult::prizeMoney);
    }

    SessionResult Clone() const { return RoundTripCopy(*this); }
};

}  // namespace Kelm

#pragma once

#include "Scripts/Content/SessionResult.h"
#include "Scripts/Content/TimeResult.h"

namespace Kelm {

// One finishing row of an online event, as the game server sends it.
class RemoteSessionResult : public TimeResult {
public:
    int xp = 0;  // experience points
    int prizeMoney = 0;

    static void Describe(Engine::JsonFields<RemoteSessionResult>& f) {
        f.Base<TimeResult>();
        f.Add("xp", &RemoteSessionResult::xp);
        f.Add("prizeMoney", &RemoteSessionResult::prizeMoney);
    }

    RemoteSessionResult Clone() const { return RoundTripCopy(*this); }

    // The row for a session's finishing list: names, team, type, time and the rider object
    // carried over; season points, prize money and experience are not.
    explicit operator SessionResult() const;
};

}  // namespace Kelm

#pragma once

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/FiniteField.h"
#include "Scripts/Content/Result.h"

namespace Kelm {

// A classification row ranked by time.
class TimeResult : public Result {
public:
    float time = 0;  // seconds of race time

    static void Describe(Engine::JsonFields<TimeResult>& f) {
        f.Base<Result>();
        AddFinite(f, "time", &TimeResult::time);
    }

    // A copy through JSON: the in-memory rider object and online profile are not copied.
    TimeResult Clone() const { return RoundTripCopy(*this); }
};

}  // namespace Kelm

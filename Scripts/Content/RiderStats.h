#pragma once

#include "engine/Services/JsonFields.h"

namespace Kelm {

// A rider's abilities, stored inside the rider under "stats".
struct RiderStats {
    float fitness = 0;  // 0..1
    float fatigue = 0;  // 0..1

    static void Describe(Engine::JsonFields<RiderStats>& f) {
        f.Add("fitness", &RiderStats::fitness);
        f.Add("fatigue", &RiderStats::fatigue);
    }
};

}  // namespace Kelm

#pragma once

#include "engine/Services/JsonFields.h"

namespace Kelm {

// A rider's abilities, stored inside the rider under "stats". Abilities, fitness and fatigue
// range from 0 to 1.
struct RiderStats {
    float fitness = 0;  // form: the effective FTP runs from 90 % (0) to 100 % (1)
    float fatigue = 0;
    float sprint = 0;
    float climb = 0;
    float punchy = 0;
    float timeTrial = 0;
    float ftp = 4;  // W/kg before fitness and caps

    static void Describe(Engine::JsonFields<RiderStats>& f) {
        f.Add("fitness", &RiderStats::fitness);
        f.Add("fatigue", &RiderStats::fatigue);
        f.Add("sprint", &RiderStats::sprint);
        f.Add("climb", &RiderStats::climb);
        f.Add("punchy", &RiderStats::punchy);
        f.Add("timeTrial", &RiderStats::timeTrial);
        f.Add("ftp", &RiderStats::ftp);
    }
};

}  // namespace Kelm

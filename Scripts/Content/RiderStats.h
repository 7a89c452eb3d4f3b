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

    // The highest FTP the zones can take: zone 6 is 1.5 FTP and must stay below zone 7, the
    // anaerobic threshold, which is at least 15 W/kg.
    static constexpr float MaxUsableFTP = 10.0f;

    // Values from files and the web service are brought into the ranges the game uses.
    static void Describe(Engine::JsonFields<RiderStats>& f) {
        f.AddInRange("fitness", &RiderStats::fitness, 0.0f, 1.0f);
        f.AddInRange("fatigue", &RiderStats::fatigue, 0.0f, 1.0f);
        f.AddInRange("sprint", &RiderStats::sprint, 0.0f, 1.0f);
        f.AddInRange("climb", &RiderStats::climb, 0.0f, 1.0f);
        f.AddInRange("punchy", &RiderStats::punchy, 0.0f, 1.0f);
        f.AddInRange("timeTrial", &RiderStats::timeTrial, 0.0f, 1.0f);
        f.AddInRange("ftp", &RiderStats::ftp, 0.0f, MaxUsableFTP);
    }
};

}  // namespace Kelm

#pragma once

#include <memory>
#include <vector>

#include "Scripts/Content/Career/Challenge.h"
#include "engine/Services/JsonFields.h"

namespace Kelm::Career {

// One season of the career, delivered by the web service in the file "CAREER".
class Season {
public:
    // The season's position in the loaded list + 1; not stored.
    int Number = 0;
    std::vector<Challenge> challenges;

    static void Describe(Engine::JsonFields<Season>& f) {
        f.Add("challenges", &Season::challenges);
    }

    // The loaded season at the index; null when there is none.
    static std::shared_ptr<Season> GetSeason(int s);
};

}  // namespace Kelm::Career

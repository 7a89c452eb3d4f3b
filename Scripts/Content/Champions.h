#pragma once

#include <string>

#include "engine/Services/JsonFields.h"

namespace Kelm {

// The career's world champion: the first rider classified in the last career challenge race
// named "World Championship".
class Champions {
public:
    std::string WorldChampion;  // rider id

    static void Describe(Engine::JsonFields<Champions>& f) {
        f.Add("WorldChampion", &Champions::WorldChampion);
    }
};

}  // namespace Kelm

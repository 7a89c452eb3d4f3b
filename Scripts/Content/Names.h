#pragma once

#include <string>
#include <vector>

#include "engine/Services/JsonFields.h"

namespace Kelm {

// A generic list of names of one gender.
struct Names {
    std::vector<std::string> firstNames;
    std::vector<std::string> lastNames;

    static void Describe(Engine::JsonFields<Names>& f) {
        f.Add("firstNames", &Names::firstNames);
        f.Add("lastNames", &Names::lastNames);
    }
};

}  // namespace Kelm

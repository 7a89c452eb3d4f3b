#pragma once

#include <string>

#include "engine/Services/JsonFields.h"

namespace Kelm {

// One entry of the country list.
struct Country {
    std::string name;
    std::string code;

    static void Describe(Engine::JsonFields<Country>& f) {
        f.Add("name", &Country::name);
        f.Add("code", &Country::code);
    }
};

}  // namespace Kelm

#pragma once

#include <string>

#include "engine/Services/JsonFields.h"

namespace Kelm {

// One entry of the large name lists.
struct MassName {
    std::string country;  // country code
    std::string name;
    std::string gender = "N";

    static void Describe(Engine::JsonFields<MassName>& f) {
        f.Add("country", &MassName::country);
        f.Add("name", &MassName::name);
        f.Add("gender", &MassName::gender);
    }
};

}  // namespace Kelm

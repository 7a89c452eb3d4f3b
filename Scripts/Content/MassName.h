#pragma once

#include <string>

#include "Scripts/Content/Gender.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// One entry of the large name lists.
struct MassName {
    std::string country;  // country code
    std::string name;
    std::string gender = "N";

    // "M" is Male, "F" Female, anything else Neutral.
    Kelm::Gender Gender() const {
        if (gender == "M") {
            return Kelm::Gender::Male;
        }
        return gender == "F" ? Kelm::Gender::Female : Kelm::Gender::Neutral;
    }

    static void Describe(Engine::JsonFields<MassName>& f) {
        f.Add("country", &MassName::country);
        f.Add("name", &MassName::name);
        f.Add("gender", &MassName::gender);
    }
};

}  // namespace Kelm

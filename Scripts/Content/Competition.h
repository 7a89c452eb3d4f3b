#pragma once

#include <string>

#include "engine/Math/Color.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// One classification of a race (general, sprint, mountains, youth) with its jersey colour.
class Competition {
public:
    std::string name = "General Classification";
    std::string hexCode = "000000";  // RGB as six hex digits without "#"
    bool enabled = false;

    Competition() = default;
    Competition(std::string name, const Engine::Color& colour, bool enabled);

    static void Describe(Engine::JsonFields<Competition>& f) {
        f.Add("name", &Competition::name);
        f.Add("hexCode", &Competition::hexCode);
        f.Add("enabled", &Competition::enabled);
    }

    void SetColor(const Engine::Color& colour);
    // The jersey colour; every component 0 when hexCode does not parse.
    Engine::Color Color() const;
};

}  // namespace Kelm

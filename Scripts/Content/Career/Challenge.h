#pragma once

#include <memory>
#include <string>

#include "engine/Services/JsonFields.h"

namespace Kelm::Career {

class Season;

// One race goal of a career season.
class Challenge {
public:
    std::string name;

    // The season the challenge belongs to, set when the seasons are loaded; not stored.
    std::shared_ptr<Career::Season> Season() const { return season.lock(); }
    void SetSeason(const std::shared_ptr<Career::Season>& owner) { season = owner; }

    static void Describe(Engine::JsonFields<Challenge>& f) { f.Add("name", &Challenge::name); }

private:
    std::weak_ptr<Career::Season> season;
};

}  // namespace Kelm::Career

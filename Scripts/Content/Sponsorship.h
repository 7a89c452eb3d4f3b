#pragma once

#include <memory>
#include <string>

#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"
#include "engine/Services/TimeSpan.h"

namespace Kelm {

class Sponsor;

// One sponsor deal of a team, stored inside the team's file.
class Sponsorship {
public:
    std::string id;            // the sponsor's id
    int amount = 0;            // kredos: the whole deal as concluded, paid in at once
    Engine::DateTime expires;  // local date-time at which the deal ends
    bool title = false;        // the team's name must contain the sponsor's name

    Sponsorship() = default;
    // Expires at local now + length.
    Sponsorship(std::string id, int annualValue, Engine::TimeSpan length, bool title);

    static void Describe(Engine::JsonFields<Sponsorship>& f) {
        f.Add("id", &Sponsorship::id);
        f.Add("amount", &Sponsorship::amount);
        f.Add("expires", &Sponsorship::expires);
        f.Add("title", &Sponsorship::title);
    }

    // The stored sponsor of `id`; null when it is not in the store.
    std::shared_ptr<Kelm::Sponsor> Sponsor() const;
    // amount x 1.5 in single precision, truncated.
    int TerminationFee() const;
};

}  // namespace Kelm

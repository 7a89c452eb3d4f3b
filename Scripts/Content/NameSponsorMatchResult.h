#pragma once

#include <memory>

namespace Kelm {

class Sponsor;

// The outcome of checking a team name against the team's title sponsors; not stored.
struct NameSponsorMatchResult {
    bool success = false;
    std::shared_ptr<Sponsor> sponsor;  // the title sponsor missing from the name; null on success
};

}  // namespace Kelm

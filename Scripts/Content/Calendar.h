#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Services/DateTime.h"
#include "engine/Services/TimeSpan.h"

namespace Kelm {

class Race;

// The calendar view of the stored races: one-day races as they are, stage races as one entry
// per stage. Races hidden from the calendar are left out.
class Calendar {
public:
    static std::vector<std::shared_ptr<Race>> Races();
    static std::vector<std::shared_ptr<Race>> GetRaces(
        const std::function<bool(const Race&)>& condition);
    // Entries on the same calendar day as the date.
    static std::vector<std::shared_ptr<Race>> GetRacesOnDay(const Engine::DateTime& date);
    // Entries starting later than local now − offset.
    static std::vector<std::shared_ptr<Race>> GetUpcomingRaces(const Engine::TimeSpan& offset);
    static std::vector<std::shared_ptr<Race>> GetUpcomingRaces(const Engine::TimeSpan& offset,
                                                               const Engine::DateTime& now);
};

}  // namespace Kelm

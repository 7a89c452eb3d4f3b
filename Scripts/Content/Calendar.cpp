/*
 * Flattens the store's races into a fresh list and narrows it by date. Races() builds the list,
 * GetRaces filters it with a predicate, and the day and upcoming queries are predicates handed to
 * GetRaces, so hidden races stay out of their results too. Nothing is cached: each query walks the
 * store again.
 */
#include "Scripts/Content/Calendar.h"

#include "Scripts/Content/Race.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

std::vector<std::shared_ptr<Race>> Calendar::Races() {
    std::vector<std::shared_ptr<Race>> list;
    const Vendor* store = Vendor::Instance();
    if (!store) {
        return list;
    }
    for (const auto& [id, race] : store->races) {
        if (race->hideFromCalendar) {
            continue;
        }
        if (race->type == RaceTypes::OneDayRace) {
            list.push_back(race);
            continue;
        }
        // The stage race itself gets no entry, so one without stages does not appear at all.
        for (const auto& stage : race->Stages()) {
            list.push_back(Race::FromStage(stage));
        }
    }
    return list;
}

std::vector<std::shared_ptr<Race>> Calendar::GetRaces(
    const std::function<bool(const Race&)>& condition) {
    std::vector<std::shared_ptr<Race>> list;
    for (auto& race : Races()) {
        if (condition(*race)) {
            list.push_back(std::move(race));
        }
    }
    return list;
}

std::vector<std::shared_ptr<Race>> Calendar::GetRacesOnDay(const Engine::DateTime& date) {
    return GetRaces([&date](const Race& race) {
        return race.date.Day() == date.Day() && race.date.Month() == date.Month() &&
               race.date.Year() == date.Year();
    });
}

std::vector<std::shared_ptr<Race>> Calendar::GetUpcomingRaces(const Engine::TimeSpan& offset) {
    return GetUpcomingRaces(offset, Engine::DateTime::Now());
}

std::vector<std::shared_ptr<Race>> Calendar::GetUpcomingRaces(const Engine::TimeSpan& offset,
                                                              const Engine::DateTime& now) {
    // The offset is subtracted by adding its negative. With now at 12:00 and an offset of two
    // hours the limit is 10:00: a race that started at 10:30 still counts as upcoming, one at
    // exactly 10:00 does not.
    const Engine::DateTime from = now.Add(Engine::TimeSpan::FromTicks(-offset.Ticks()));
    return GetRaces([&from](const Race& race) { return race.StartDate().Ticks() > from.Ticks(); });
}

}  // namespace Kelm

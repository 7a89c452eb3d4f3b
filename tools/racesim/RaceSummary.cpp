/*
 * Boils a race down to figures that can be compared between runs. GroupFinishers works on
 * finishing times and BreakAhead on the bunches out on the road; their results are stored in a
 * RaceSummary, which FormatSummary prints as one line. None of them keeps state between calls.
 */
#include "RaceSummary.h"

#include <algorithm>

#include <fmt/format.h>

#include "Scripts/Content/RiderDisciplineType.h"

namespace {

// A text value in double quotes; a quote inside would end it, so it becomes an apostrophe.
std::string Quoted(std::string text) {
    std::replace(text.begin(), text.end(), '"', '\'');
    return "\"" + text + "\"";
}

}  // namespace

FinishGroups GroupFinishers(std::vector<float> times, float maxGap) {
    FinishGroups groups;
    if (times.empty())
        return groups;
    // Sorts the function's own copy, so callers may pass times in any order.
    std::sort(times.begin(), times.end());
    groups.sizes.push_back(1);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // The gap is measured to the rider just ahead, not to the group's head. Times 10, 10.75,
        // 11.5, 14 and 15.5 with a gap of 1 give sizes 3, 1, 1, a first gap of 4 and a spread of
        // 5.5.
        if (times[i] - times[i - 1] > maxGap) {
            if (groups.sizes.size() == 1)
                groups.firstGap = times[i] - times.front();
            // Starts at zero because the increment below counts this rider.
            groups.sizes.push_back(0);
        }
        ++groups.sizes.back();
    }
    groups.spread = times.back() - times.front();
    return groups;
}

BreakAway BreakAhead(const Kelm::Session::BunchList& bunches) {
    std::size_t peloton = 0;
    for (std::size_t i = 1; i < bunches.size(); ++i) {
        // The strict comparison keeps the earlier of equal bunches. With sizes 3, 5, 80, 20 the
        // peloton is index 2 and 8 riders are ahead.
        if (bunches[i]->players.size() > bunches[peloton]->players.size())
            peloton = i;
    }
    BreakAway ahead;
    if (peloton == 0)
        return ahead;
    for (std::size_t i = 0; i < peloton; ++i)
        ahead.riders += static_cast<int>(bunches[i]->players.size());
    ahead.gap = std::max(0.0f, bunches[peloton]->timeFromFront);
    return ahead;
}

std::string FormatSummary(const RaceSummary& s) {
    std::string line = fmt::format(
        "summary: seed={} race={} riders={} finishers={} winner={} winner_type={} "
        "winner_team={} spread_s={:.2f} group_of_winner={} groups={} first_gap_s={}",
        s.seed, s.race, s.riders, s.finishers, Quoted(s.winner),
        s.winnerType.empty() ? "none" : s.winnerType, Quoted(s.winnerTeam), s.groups.spread,
        s.groups.sizes.empty() ? 0 : s.groups.sizes.front(), s.groups.sizes.size(),
        s.groups.firstGap < 0 ? std::string("-") : fmt::format("{:.2f}", s.groups.firstGap));
    line += fmt::format(
        " attacks={} finale_attacks={} attackers={} break_gap_s={:.1f} break_riders={}", s.attacks,
        s.finaleAttacks, s.attackers, s.biggestBreak.gap, s.biggestBreak.riders);
    // The enum value indexes `fieldTypes` unchecked, so the type's values must stay within the
    // array's six places.
    for (const auto& [type, name] : EnumNames<Kelm::RiderDisciplineType>::members)
        line += fmt::format(" field_{}={}", name, s.fieldTypes[static_cast<std::size_t>(type)]);
    return line + "\n";
}

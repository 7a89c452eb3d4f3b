#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"
#include "engine/Services/DateTime.h"

namespace Engine {
class Texture2D;
}
namespace Kelm {
class Map;
class Race;
class Rider;
class Route;
class Team;
}  // namespace Kelm

// What the race set-up, race editor, stage editor and their tables share: the sort of a
// table's rows, the lines that describe a map and its route, the strict reading of the
// numbers a player types, and the entering of riders under the per-team limit.
namespace RaceScreens {

template <typename T>
int Sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Sorts by the comparison of the table's column (< 0: a first), reversed when descending.
// A null comparison (an unknown column) keeps the order given.
template <typename Item, typename Compare>
void SortRows(std::vector<Item>& rows, const TableBuildInfo& info, Compare compare) {
    if (!compare)
        return;
    const bool ascending = info.ascending;
    std::stable_sort(rows.begin(), rows.end(), [&](const Item& a, const Item& b) {
        return ascending ? compare(*a, *b) < 0 : compare(*b, *a) < 0;
    });
}

// The map's picture: the pooled interface texture "Map_" + id, else "Map_Unknown"; null when
// neither is there.
std::shared_ptr<Engine::Texture2D> MapTexture(const Kelm::Map& map);
// "name - 12.3km - 456m", or "No route selected".
std::string RouteLine(const Kelm::Route* route);
// The short date, a space and the short time, as the invariant culture writes them.
std::string ShortDateTime(const Engine::DateTime& when);
// "HH:MM" of a time of day in seconds after midnight.
std::string ClockText(int secondsAfterMidnight);
// "N racer(s)", "N entrant(s)": the word in the plural unless the count is exactly 1.
std::string Counted(std::size_t count, std::string_view word);

// Typed numbers: the whole text is the number, finite and inside [low, high]; else nothing.
std::optional<int> WholeNumber(std::string_view text, int low, int high);
std::optional<float> DecimalNumber(std::string_view text, float low, float high);
// Day, month, hour and minute typed into four fields, in the current UTC year, second 0, of
// the local kind; nothing when a field is not a whole number in its range or the day does
// not exist in that month.
std::optional<Engine::DateTime> TypedDate(std::string_view day, std::string_view month,
                                          std::string_view hour, std::string_view minute);

// "You can only enter up to N riders per team in this race", when the rider's team already
// has the race's squad size of entrants; else nothing.
std::optional<std::string> SquadFullNotice(const Kelm::Race& race, const Kelm::Rider& rider);
bool IsEntrant(const Kelm::Race& race, const Kelm::Rider& rider);
bool IsCareerTeamRider(const Kelm::Rider& rider);

}  // namespace RaceScreens

/*
 * Stateless helpers that turn maps, routes, dates, counts and typed text into what the race
 * screens show or accept, and that answer questions about a rider's entry. The readers of typed
 * text report bad input as an empty optional, and TypedDate builds on WholeNumber for its four
 * fields. The rider checks read the race, the team and the campaign without changing them, so
 * entering a rider is left to the caller.
 */
#include "Scripts/UI/Menus/RaceScreens.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

namespace RaceScreens {

std::shared_ptr<Engine::Texture2D> MapTexture(const Kelm::Map& map) {
    Vendor* store = Vendor::Instance();
    if (store == nullptr)
        return nullptr;
    auto picture = store->GetAndPool<TextureAsset>("Map_" + map.id, "UI", true);
    // A map without a picture of its own falls back to the shared one; if that is absent too, the
    // caller gets null and must cope with it.
    if (!picture)
        picture = store->GetAndPool<TextureAsset>("Map_Unknown", "UI", true);
    return picture ? picture->texture : nullptr;
}

std::string RouteLine(const Kelm::Route* route) {
    if (route == nullptr)
        return "No route selected";
    return route->name + " - " + NumberFormat::Format(route->LengthKm(), "0.0") + "km - " +
           NumberFormat::Format(route->ElevationM(), "0") + "m";
}

std::string ShortDateTime(const Engine::DateTime& when) {
    return when.ToString("MM/dd/yyyy") + " " + when.ToString("HH:mm");
}

std::string ClockText(int seconds) {
    // 45296 seconds gives 12 hours and 754 - 720 = 34 minutes, so "12:34"; the leftover seconds
    // are dropped. A full day, 86400, reads "00:00" and not "24:00".
    const int hours = seconds >= 86400 ? 0 : seconds / 3600;
    const int minutes = seconds / 60 - (seconds / 3600) * 60;
    return NumberFormat::Format(hours, "00") + ":" + NumberFormat::Format(minutes, "00");
}

std::string Counted(std::size_t count, std::string_view word) {
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    // Both bounds are inclusive, and a number outside them is refused, not clamped.
    if (!NumberFormat::TryParseInt(text, value) || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<float> DecimalNumber(std::string_view text, float low, float high) {
    float value = 0.0f;
    // NaN compares false with both bounds and would pass the range test, hence the separate finite
    // check.
    if (!NumberFormat::TryParseFloat(text, value) || !std::isfinite(value) || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

std::optional<Engine::DateTime> TypedDate(std::string_view day, std::string_view month,
                                          std::string_view hour, std::string_view minute) {
    const auto d = WholeNumber(day, 1, 31);
    const auto m = WholeNumber(month, 1, 12);
    const auto h = WholeNumber(hour, 0, 23);
    const auto min = WholeNumber(minute, 0, 59);
    if (!d || !m || !h || !min)
        return std::nullopt;
    const int year = Engine::DateTime::UtcNow().Year();
    // The range 1 to 31 still admits 31 April, or 29 February outside a leap year, so the day is
    // checked against the month before the date is built.
    if (*d > Engine::DateTime::DaysInMonth(year, *m))
        return std::nullopt;
    return Engine::DateTime(year, *m, *d, *h, *min, 0, Engine::DateTimeKind::Local);
}

bool IsEntrant(const Kelm::Race& race, const Kelm::Rider& rider) {
    return std::find(race.entrants.begin(), race.entrants.end(), rider.id) != race.entrants.end();
}

std::optional<std::string> SquadFullNotice(const Kelm::Race& race, const Kelm::Rider& rider) {
    const std::shared_ptr<Kelm::Team> team = rider.team();
    if (!team)
        return std::nullopt;
    // The notice starts when the squad is exactly full: with a size of 4, three entrants give
    // nothing and four give the text. A rider without a team is never held back here.
    if (static_cast<int>(race.GetTeamEntrants(*team).size()) < race.SquadSize())
        return std::nullopt;
    return "You can only enter up to " + std::to_string(race.SquadSize()) +
           " riders per team in this race";
}

bool IsCareerTeamRider(const Kelm::Rider& rider) {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> career = campaign != nullptr ? campaign->team() : nullptr;
    const std::shared_ptr<Kelm::Team> team = rider.team();
    // Teams are matched by id, not by pointer. Two missing teams do not count as a match.
    return career && team && career->id == team->id;
}

}  // namespace RaceScreens

// The data store's text formatters, label tables, lookups and date operations. Numbers and
// dates are written in the invariant culture.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <random>

#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/RideContext.h"
#include "Scripts/Core/Text.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/AsciiText.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

namespace {

// Auto is the only value looked up: it becomes the ride's display unit, or Metric when no ride
// context exists. The distance and speed formatters compare the result with Metric alone, so any
// other unit takes their imperial branch.
Unit Resolve(Unit unit) {
    if (unit != Unit::Auto) {
        return unit;
    }
    const RideContext* ride = RideContext::Instance();
    return ride != nullptr ? ride->DisplayUnits() : Unit::Metric;
}

// The floor comes before formatting, so the pattern has no fraction left to round: 999.9 gives
// 999. Negative values move away from zero, so -0.5 gives -1.
std::string Whole(double value) {
    return NumberFormat::Format(std::floor(value), "0");
}

// The parts of a time in seconds, from its magnitude, all taken (with the choice of format)
// from the float's shortest decimal text and cut, not rounded: 5.07 (5.0699997 as a float)
// shows 07 hundredths, 5.999 shows 99 and 59.9996 is still 59 seconds.
struct TimeParts {
    // Kept apart because the other fields come from the magnitude. A time of -0.4 has all its
    // whole parts at zero, yet still shows its minus sign.
    bool negative;
    // The whole seconds before they are divided into hours, minutes and seconds. The shorter
    // formats compare this with 60 and 3600 to choose their layout.
    std::int64_t totalSeconds;
    std::int64_t hours, minutes, seconds, hundredths;
};

// Longer times (over 30,000 years) are no time the game keeps.
constexpr float MaxTimeSeconds = 1e12f;

// What a time that is not a number or out of range shows.
constexpr const char* NoTime = "-";

// Gives no value for NaN, the infinities and magnitudes of MaxTimeSeconds or more; each time
// formatter then shows NoTime. The limit also keeps the whole part to 12 digits, well within a
// 64-bit integer.
std::optional<TimeParts> Split(float t) {
    if (!std::isfinite(t) || std::fabs(t) >= MaxTimeSeconds) {
        return std::nullopt;
    }
    // Fixed notation writes out leading zeros, so tiny values make the longest texts: 1e-45 takes
    // 47 characters, which still fits.
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, std::fabs(t), std::chars_format::fixed);
    std::int64_t whole = 0;
    std::int64_t hundredths = 0;
    // -1 means the decimal point has not been reached. A whole number such as 60 is written
    // without a point, so the count stays at -1 and the hundredths stay 0.
    int fractionDigits = -1;
    for (const char* c = text; c != written.ptr; ++c) {
        if (*c == '.') {
            fractionDigits = 0;
        } else if (fractionDigits < 0) {
            whole = whole * 10 + (*c - '0');
        } else if (fractionDigits < 2) {
            hundredths = hundredths * 10 + (*c - '0');
            ++fractionDigits;
        }
    }
    // A single decimal stands for tenths: 5.5 has read a 5 here, which must become 50 hundredths.
    if (fractionDigits == 1) {
        hundredths *= 10;
    }
    // For 3725.5 this gives 3725 / 3600 = 1 hour, 62 % 60 = 2 minutes, 3725 % 60 = 5 seconds and
    // 50 hundredths. The hours have no upper wrap.
    return TimeParts{t < 0, whole, whole / 3600, whole / 60 % 60, whole % 60, hundredths};
}

std::string Two(std::int64_t value) {
    return NumberFormat::Format(value, "00");
}

std::string Sign(const TimeParts& p) {
    return p.negative ? "-" : "";
}

constexpr const char* HourMark = "h";
constexpr const char* MinuteMark = "'";
constexpr const char* SecondMark = "\"";

}  // namespace

// --- Units --------------------------------------------------------------------------

std::string Vendor::GetDistanceString(float dist, Unit unit) {
    if (Resolve(unit) == Unit::Metric) {
        // The unit is chosen from the raw distance, before any cutting: 999.9 shows "999 m" and
        // 1000 shows "1.0 km". Negative distances stay in metres.
        if (dist < 1000) {
            return Whole(dist) + " m";
        }
        return NumberFormat::Format(dist / 1000.0f, "0.0") + " km";
    }
    // Distances come in metres, with 1609 to the mile. Feet are used below a tenth of a mile: 160
    // m is about 0.0994 miles and shows "524 ft", while 161 m is about 0.1001 and shows "0.1 mi".
    const float miles = dist / 1609.0f;
    if (static_cast<double>(miles) < 0.1) {
        return Whole(dist * 3.281f) + " ft";
    }
    return NumberFormat::Format(miles, "0.0") + " mi";
}

// Stays in the small unit at any length, so 1500 m shows "1500 m" where GetDistanceString would
// change to kilometres.
std::string Vendor::GetDistanceStringGranular(float dist, Unit unit) {
    if (Resolve(unit) == Unit::Metric) {
        return Whole(dist) + " m";
    }
    return Whole(dist * 3.281f) + " ft";
}

// The speed comes in km/h and is divided by 1.609 for miles. Both results are cut to whole
// numbers: 40 km/h is about 24.86 and shows "24 mph".
std::string Vendor::GetSpeedString(float speed, Unit unit) {
    if (Resolve(unit) == Unit::Metric) {
        return Whole(speed) + " km/h";
    }
    return Whole(speed / 1.609f) + " mph";
}

// --- Times --------------------------------------------------------------------------

std::string Vendor::GetTimeString(float t) {
    const auto p = Split(t);
    if (!p) {
        return NoTime;
    }
    // Hours run on past a day, so 90000 seconds shows "25:00:00". The hundredths are left out.
    return Sign(*p) + Two(p->hours) + ":" + Two(p->minutes) + ":" + Two(p->seconds);
}

std::string Vendor::GetHashedTimeString(float t) {
    const auto p = Split(t);
    if (!p) {
        return NoTime;
    }
    // The hours are written even when they are zero, and without padding: 65 seconds shows
    // 0h01'05".
    return Sign(*p) + std::to_string(p->hours) + HourMark + Two(p->minutes) + MinuteMark +
           Two(p->seconds) + SecondMark;
}

// Starts at the largest part that is not zero, falling back to seconds. That part is unpadded and
// those after it have two digits: 65 gives 1'05" and 3725 gives 1h02'05".
std::string Vendor::GetHashedTimeStringSmall(float t, bool withMs) {
    const auto p = Split(t);
    if (!p) {
        return NoTime;
    }
    std::string text = Sign(*p);
    if (p->totalSeconds < 60) {
        text += std::to_string(p->seconds) + SecondMark;
    } else if (p->totalSeconds < 3600) {
        text += std::to_string(p->minutes) + MinuteMark + Two(p->seconds) + SecondMark;
    } else {
        text += std::to_string(p->hours) + HourMark + Two(p->minutes) + MinuteMark +
                Two(p->seconds) + SecondMark;
    }
    // Despite the parameter's name, two digits of hundredths are added, after the seconds mark:
    // 65.07 gives 1'05"07.
    if (withMs) {
        text += Two(p->hundredths);
    }
    return text;
}

// Spaces appear only once there are hours: 3725 gives 1h 02' 05". Shorter times read the same as
// GetHashedTimeStringSmall without hundredths.
std::string Vendor::GetHashedTimeStringSmallSpaces(float t) {
    const auto p = Split(t);
    if (!p) {
        return NoTime;
    }
    if (p->totalSeconds < 60) {
        return Sign(*p) + std::to_string(p->seconds) + SecondMark;
    }
    if (p->totalSeconds < 3600) {
        return Sign(*p) + std::to_string(p->minutes) + MinuteMark + Two(p->seconds) + SecondMark;
    }
    return Sign(*p) + std::to_string(p->hours) + HourMark + " " + Two(p->minutes) + MinuteMark +
           " " + Two(p->seconds) + SecondMark;
}

// Shows just the largest unit that reaches one and drops the rest without rounding: 7199 seconds
// is "1 hour" and 90000 is "1 day".
std::string Vendor::GetNaturalTimeString(float t) {
    const auto p = Split(t);
    if (!p) {
        return NoTime;
    }
    // The plural depends on the magnitude, since the sign is added separately: -1 day stays
    // singular, and zero gives "0 seconds".
    auto phrase = [&p](std::int64_t value, const char* unit) {
        return Sign(*p) + std::to_string(value) + " " + unit + (value == 1 ? "" : "s");
    };
    if (const std::int64_t days = p->hours / 24; days >= 1) {
        return phrase(days, "day");
    }
    if (p->hours >= 1) {
        return phrase(p->hours, "hour");
    }
    if (p->minutes >= 1) {
        return phrase(p->minutes, "minute");
    }
    return phrase(p->seconds, "second");
}

// --- Numbers ------------------------------------------------------------------------

std::string Vendor::AddOrdinal(int num) {
    const std::string text = std::to_string(num);
    // Zero and negative numbers have no ordinal ending and come back as plain digits.
    if (num <= 0) {
        return text;
    }
    // The last two digits are tested first because 11, 12 and 13 would otherwise take the endings
    // of 1, 2 and 3. So 111 gives "111th", while 121 leaves 21 here and goes on to the last digit
    // for "121st".
    switch (num % 100) {
        case 11:
        case 12:
        case 13:
            return text + "th";
        default:
            break;
    }
    switch (num % 10) {
        case 1:
            return text + "st";
        case 2:
            return text + "nd";
        case 3:
            return text + "rd";
        default:
            return text + "th";
    }
}

// Steps by 1024, with each upper limit one byte below the next unit: 1048575 is still KB and
// 1048576 is MB. A count of 1536 shows "1.50 KB"; negative counts stay in bytes.
std::string Vendor::FormatBytes(std::int64_t byteCount) {
    const auto count = static_cast<double>(byteCount);
    if (byteCount < 1024) {
        return NumberFormat::Format(byteCount, "0") + " B";
    }
    if (byteCount <= 1048575) {
        return NumberFormat::Format(count / 1024.0, "0.00") + " KB";
    }
    if (byteCount <= 1073741823) {
        return NumberFormat::Format(count / 1048576.0, "0.00") + " MB";
    }
    return NumberFormat::Format(count / 1073741824.0, "0.00") + " GB";
}

std::string Vendor::GetWeightString(float weightKg) {
    // Below one kilogram the weight is shown in whole grams, cut down: 0.25 gives "250g", while
    // 1.5 gives "1.50kg".
    if (weightKg < 1) {
        return Whole(weightKg * 1000.0f) + "g";
    }
    return NumberFormat::Format(weightKg, "0.00") + "kg";
}

std::string Vendor::ToTruncStringTwoDecimals(double value) {
    // Cutting at the hundredths first leaves the formatter nothing to round up: 1.239 becomes
    // 123.9, then 123, then "1.23". The cut is towards zero, so -1.239 gives "-1.23".
    return NumberFormat::Format(std::trunc(value * 100.0) / 100.0, "F2");
}

std::string Vendor::ToTruncStringTwoDecimals(float value) {
    return NumberFormat::Format(std::trunc(value * 100.0f) / 100.0f, "F2");
}

// --- Dates --------------------------------------------------------------------------

std::string Vendor::FormatDateWithOrdinal(const Engine::DateTime& dt) {
    // Only the day gets an ordinal ending; the month name and year come from the date's own
    // formatter, as in "3rd May 2024".
    return AddOrdinal(dt.Day()) + " " + dt.ToString("MMMM yyyy");
}

Engine::DateTime Vendor::UnixTimeStampToDateTime(double unixTimeStamp, bool local) {
    if (!local) {
        return Engine::DateTime::UnixEpoch().AddSeconds(unixTimeStamp);
    }
    // This epoch is marked Local but still reads midnight UTC, so the offset added below is what
    // moves the result to local clock time.
    const Engine::DateTime epoch(1970, 1, 1, Engine::DateTimeKind::Local);
    return epoch.AddSeconds(unixTimeStamp) + Engine::DateTime::CurrentUtcOffset();
}

Engine::DateTime Vendor::RandomDate(const Engine::DateTime& start, const Engine::DateTime& end) {
    // Equal dates are refused too, so the span below is at least one tick.
    if (start >= end) {
        throw std::invalid_argument("The start date must be earlier than the end date.");
    }
    const float r = GameRandom::Value();
    // A float holds 24 significant bits, so a long span is rounded and may grow: 16777219 ticks
    // become 16777220. With r at 1 the offset would then pass the end, which is why the result is
    // capped at end.Ticks().
    const float span = static_cast<float>((end - start).Ticks());
    const auto offset = static_cast<std::int64_t>(r * span);
    return Engine::DateTime(std::min(start.Ticks() + offset, end.Ticks()),
                            Engine::DateTimeKind::Utc);
}

Engine::DateTime Vendor::SetYear(const Engine::DateTime& date, int newYear) {
    // The day is limited to the length of the month in the new year: 29 February 2024 moved to
    // 2023 becomes the 28th. The time of day and the kind are carried over.
    const int day = std::min(date.Day(), Engine::DateTime::DaysInMonth(newYear, date.Month()));
    return Engine::DateTime(newYear, date.Month(), day, date.Kind()) + date.TimeOfDay();
}

// --- Label tables -------------------------------------------------------------------

std::string Vendor::GetRankingName(Kelm::TeamRanking teamRanking) {
    switch (teamRanking) {
        case Kelm::TeamRanking::Unranked:
            return "Unranked";
        case Kelm::TeamRanking::ProTeam:
            return "Pro Team";
        case Kelm::TeamRanking::WorldTour:
            return "World Tour";
    }
    // Reached only by a value outside the named rankings, since each case returns.
    return "Unknown";
}

int Vendor::GetRankingWeight(Kelm::TeamRanking ranking) {
    switch (ranking) {
        case Kelm::TeamRanking::ProTeam:
            return 2;
        case Kelm::TeamRanking::WorldTour:
            return 3;
        // Unranked and any value not listed share the lowest weight.
        default:
            return 1;
    }
}

std::string Vendor::GetTeamRoleName(Kelm::TeamRole teamRole) {
    switch (teamRole) {
        case Kelm::TeamRole::RoadCaptain:
            return "Road Captain";
        case Kelm::TeamRole::Domestique:
            return "Domestique";
        case Kelm::TeamRole::FreeRider:
            return "Free Rider";
    }
    return "Unknown";
}

std::string Vendor::GetTeamRoleDescription(Kelm::TeamRole teamRole) {
    switch (teamRole) {
        case Kelm::TeamRole::RoadCaptain:
            return "Road captains organise the team from inside a race in order to ensure "
                   "safety and of course, the best chance of victory.";
        case Kelm::TeamRole::Domestique:
            return "Domestiques sacrifice themselves for their team and for their captain for "
                   "the greater good of the team.";
        case Kelm::TeamRole::FreeRider:
            return "Free Riders are in it for themselves and ride to win no matter the situation "
                   "on the road. They are not support riders.";
    }
    return "Unknown";
}

std::string Vendor::GetRiderDisciplineTypeName(Kelm::RiderDisciplineType riderDisciplineType) {
    switch (riderDisciplineType) {
        case Kelm::RiderDisciplineType::AllRounder:
            return "All rounder";
        case Kelm::RiderDisciplineType::Climber:
            return "Climber";
        case Kelm::RiderDisciplineType::TimeTriallist:
            return "Time triallist";
        case Kelm::RiderDisciplineType::Puncheur:
            return "Puncheur";
        case Kelm::RiderDisciplineType::Rouler:
            return "Rouler";
        case Kelm::RiderDisciplineType::Sprinter:
            return "Sprinter";
    }
    return "Unknown";
}

std::string Vendor::GetRaceTypeName(Kelm::RaceTypes type) {
    switch (type) {
        case Kelm::RaceTypes::Stage:
            return "Stage";
        case Kelm::RaceTypes::OneDayRace:
            return "One Day Race";
        case Kelm::RaceTypes::StageRace:
            return "Stage Race";
    }
    return "-";
}

// The "-" for an unlisted format is also a signal: GetOnlineEventTypeName compares against it, so
// both must change together.
std::string Vendor::GetRaceFormatName(Kelm::RaceFormat format) {
    switch (format) {
        case Kelm::RaceFormat::Road:
            return "Road Race";
        case Kelm::RaceFormat::IndividualTimeTrial:
            return "Individual Time Trial";
        case Kelm::RaceFormat::TeamTimeTrial:
            return "Team Time Trial";
    }
    return "-";
}

std::string Vendor::GetRaceFormatNameShort(Kelm::RaceFormat format) {
    switch (format) {
        case Kelm::RaceFormat::Road:
            return "Road";
        case Kelm::RaceFormat::IndividualTimeTrial:
            return "ITT";
        case Kelm::RaceFormat::TeamTimeTrial:
            return "TTT";
    }
    return "-";
}

std::string Vendor::GetOnlineEventTypeName(Kelm::OnlineEventType type, Kelm::RaceFormat format) {
    switch (type) {
        case Kelm::OnlineEventType::Ride:
            if (format == Kelm::RaceFormat::Road) {
                return "Road Ride";
            }
            if (format == Kelm::RaceFormat::IndividualTimeTrial) {
                return "Time Trial Ride";
            }
            // A team time trial has no name as a ride, so it lands here with the unlisted formats.
            return "Unknown";
        case Kelm::OnlineEventType::Race: {
            const std::string name = GetRaceFormatName(format);
            // Turns the format table's "-" into the "Unknown" that this method uses for everything
            // it cannot name.
            return name == "-" ? "Unknown" : name;
        }
    }
    return "Unknown";
}

// The match is exact and case-sensitive: "Carbon" gives "Unknown".
std::string Vendor::GetFrameKind(std::string_view kind) {
    if (kind == "carbon") {
        return "Carbon Fiber";
    }
    if (kind == "aluminium") {
        return "Aluminium Alloy";
    }
    return "Unknown";
}

std::string Vendor::GetBreaksKind(std::string_view kind) {
    if (kind == "disc") {
        return "Disc";
    }
    if (kind == "rim") {
        return "Rim";
    }
    return "Unknown";
}

// Each limit belongs to the label above it, so exactly 0.25 is "OK". The tests must stay in rising
// order, because each relies on the earlier ones having failed.
std::string Vendor::GetTeamHealthLabel(float health) {
    if (health < 0.1f) {
        return "Very Poor";
    }
    if (health < 0.25f) {
        return "Poor";
    }
    if (health < 0.5f) {
        return "OK";
    }
    if (health < 0.75f) {
        return "Good";
    }
    return "Very Good";
}

// Uses the same rising, exclusive limits as GetTeamHealthLabel: 0.5 fails the 0.485 test, passes
// the 0.731 one and gives "Good Amateur".
std::string Vendor::GetDifficultyFromSession(float diff) {
    if (diff < 0.239f) {
        return "Leisure";
    }
    if (diff < 0.485f) {
        return "Amateur";
    }
    if (diff < 0.731f) {
        return "Good Amateur";
    }
    if (diff < 0.94f) {
        return "Professional";
    }
    return "World Class";
}

float Vendor::GetMaxWeightForKit(std::string_view type) {
    // Built once, on the first call. The transparent std::less<> lets find take the string_view
    // directly, without making a std::string for each lookup.
    static const std::map<std::string, float, std::less<>> limits = {
        {"Jerseys", 0.2f}, {"Helmets", 0.8f}, {"Socks", 0.1f},  {"Shoes", 0.8f},
        {"Gloves", 0.2f},  {"Glasses", 0.1f}, {"Shorts", 0.3f}, {"Skinsuits", 0.6f}};
    if (auto found = limits.find(type); found != limits.end()) {
        return found->second;
    }
    // An unlisted type throws instead of getting a default limit; the names are case-sensitive, so
    // "jerseys" ends here as well.
    throw std::invalid_argument("Unknown kit type for max weight check: " + std::string(type));
}

std::string Vendor::GetRaceMapName(const Kelm::Race& race) const {
    switch (race.type) {
        case Kelm::RaceTypes::Stage:
        case Kelm::RaceTypes::OneDayRace: {
            // Single-day types name the map they are ridden on, or "-" when the lookup finds none.
            // A stage race shows its number of stages instead.
            auto map = maps.Get(race.mapId);
            return map ? map->name : "-";
        }
        case Kelm::RaceTypes::StageRace:
            return std::to_string(race.stages.size()) + " stages";
    }
    return "-";
}

// --- Lookups ------------------------------------------------------------------------

Kelm::Country Vendor::GetCountry(const std::string& code) const {
    if (auto found = countriesDict.find(code); found != countriesDict.end()) {
        return found->second;
    }
    // An unknown code yields this country, so a caller cannot tell a failed lookup from a real
    // match. GetCountryByName reports a miss with an empty optional.
    return Kelm::Country{"United Kingdom", "UK"};
}

std::optional<Kelm::Country> Vendor::GetCountryByName(const std::string& name) const {
    // Searches from the back, so if two countries share a name the later entry wins.
    for (auto it = countries.rbegin(); it != countries.rend(); ++it) {
        if (it->name == name) {
            return *it;
        }
    }
    return std::nullopt;
}

std::shared_ptr<Kelm::Team> Vendor::GetTeam(const std::string& key) const {
    return teams.Get(key);
}

// Compares shared pointers, not ids: the team must be the very object held in the store, and a
// copy with equal contents does not match. Empty rider entries are skipped.
int Vendor::GetRiderCount(const std::shared_ptr<Kelm::Team>& team) const {
    int count = 0;
    for (const auto& [id, rider] : riders) {
        if (rider && teams.Get(rider->teamId) == team) {
            ++count;
        }
    }
    return count;
}

// "First" means first in the store's iteration order; an empty store gives null.
std::shared_ptr<Kelm::Rider> Vendor::GetFirstRider() const {
    return riders.Empty() ? nullptr : riders.begin()->second;
}

// Positions start at 1 for the most season points; 0 means the team is null or not in the store,
// matched by pointer.
int Vendor::GetRankingPos(const std::shared_ptr<Kelm::Team>& team) const {
    std::vector<std::shared_ptr<Kelm::Team>> ordered;
    for (const auto& [id, stored] : teams) {
        ordered.push_back(stored);
    }
    // The stable sort keeps teams with equal points in store order, and they still get separate
    // positions: points of 30, 20 and 20 rank 1, 2 and 3.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a->seasonPoints > b->seasonPoints;
    });
    const auto found = std::find(ordered.begin(), ordered.end(), team);
    return !team || found == ordered.end() ? 0 : static_cast<int>(found - ordered.begin()) + 1;
}

std::shared_ptr<Kelm::KitItem> Vendor::GetKitItem(const std::string& id) const {
    return kitItems.Get(id);
}

// Returns the id written in the stored item, not the key passed in, and an empty optional when
// there is no such item.
std::optional<std::string> Vendor::GetKitItemId(const std::string& id) const {
    if (auto item = kitItems.Get(id)) {
        return item->id;
    }
    return std::nullopt;
}

// Judges the path's text alone and does not look at the disk. File names starting with a dot are
// refused first.
bool Vendor::ValidDataFile(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (!name.empty() && name.front() == '.') {
        return false;
    }
    // Lowering the case lets "Riders.JSON" through. A name such as "riders.json.meta" also
    // contains ".json", so the ".meta" test is needed to refuse it.
    const std::string lower = Engine::AsciiText::ToLower(file.string());
    return lower.find(".json") != std::string::npos &&
           file.string().find(".meta") == std::string::npos;
}

// --- Other conversions --------------------------------------------------------------

std::string Vendor::IDIFY(std::string_view str) {
    std::string id = Kelm::Text::RemoveDiacritics(str);
    std::erase(id, ' ');
    return id;
}

std::filesystem::path Vendor::GetUserDataPath() {
    return Kelm::DataManagement::GetUserRootPath() / "";
}

// Reads two digits per byte, high half first: "1f" is 1 * 16 + 15 = 31. Empty text gives no bytes.
// An odd length or a bad digit throws, so a caller never receives part of the result.
std::vector<std::uint8_t> Vendor::HexStringToBytes(std::string_view hexString) {
    if (hexString.size() % 2 != 0) {
        throw std::invalid_argument("A hexadecimal text needs an even number of digits");
    }
    auto digit = [](char c) -> int {
        if (const auto value = Engine::AsciiText::HexDigitValue(c)) {
            return *value;
        }
        throw std::invalid_argument(std::string("Not a hexadecimal digit: ") + c);
    };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hexString.size() / 2);
    for (std::size_t i = 0; i < hexString.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(digit(hexString[i]) * 16 + digit(hexString[i + 1])));
    }
    return bytes;
}

float Vendor::GetParticipantMultiplier(const Kelm::RaceResult& raceResult, int position) {
    // Returns before the division below, which would otherwise divide by zero.
    if (raceResult.results.empty()) {
        return 0.0f;
    }
    // The position counts from 0, so with four results position 0 passes 0.25 to Rcoeff and
    // position 3 passes 1. Both sides are cast to float because integer division would turn 1 / 4
    // into 0.
    return Kelm::Math::Rcoeff(static_cast<float>(position + 1) /
                              static_cast<float>(raceResult.results.size()));
}

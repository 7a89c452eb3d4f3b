/*
 * Works out what a rider is worth, how strong and how tired he is, which races he is entered in,
 * and how power maps to training zones. FTP and AnaerobicThreshold feed UpdateZoneCurve, whose
 * curve the zone conversions share. BuiltZoneCurve makes that curve on first use; ApplyFitness and
 * SetFitness do not renew it, so UpdateZoneCurve has to be called for new abilities to show. The
 * methods that change fitness or fatigue also record the change in a delta field. Look-ups in the
 * store give null, empty or default values when there is no store.
 */
#include "Scripts/Content/Rider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Finances.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/RideContext.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

namespace {

// A leap day every fourth year is averaged in.
constexpr double DaysPerYear = 365.25;

// Fitness and fatigue stay within 0..1; a value that is not a number (a ride of 0 W over
// 0 kg, say) leaves the stored one as it was.
float Clamp01(float value, float previous) {
    // std::clamp would hand a NaN straight back, since both of its comparisons fail, so it is
    // tested first.
    return std::isnan(value) ? previous : std::clamp(value, 0.0f, 1.0f);
}

// Tangents that keep a cubic Hermite through increasing keys increasing (Fritsch-Carlson):
// the mean of the neighbouring slopes, limited to three times the smaller one.
void SetMonotoneTangents(std::vector<Engine::Keyframe>& keys) {
    const std::size_t n = keys.size();
    // One key has no slope, and for an empty list n - 1 below would wrap round to a huge size.
    if (n < 2) {
        return;
    }
    std::vector<float> slopes(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Key times must strictly increase; two equal ones would divide by zero.
        slopes[i] = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
    }
    for (std::size_t i = 0; i < n; ++i) {
        float tangent = 0.0f;
        if (i == 0) {
            tangent = slopes.front();
        } else if (i == n - 1) {
            tangent = slopes.back();
        } else {
            const float left = slopes[i - 1];
            const float right = slopes[i];
            if (left > 0.0f && right > 0.0f) {
                // Slopes 1 and 9 average 5 but are held to 3 * 1 = 3. Where either side is flat or
                // falling the tangent stays 0 and the curve levels off at the key.
                tangent = std::min((left + right) * 0.5f, 3.0f * std::min(left, right));
            }
        }
        keys[i].inTangent = tangent;
        keys[i].outTangent = tangent;
    }
}

// The store's races, in its order, that pass the test and list the rider as an entrant.
template <typename Test>
std::vector<std::shared_ptr<Race>> EnteredRaces(const std::string& riderId, Test passes) {
    std::vector<std::shared_ptr<Race>> found;
    const Vendor* store = Vendor::Instance();
    if (!store) {
        return found;
    }
    for (const auto& [raceId, race] : store->races) {
        // The test comes first, so the linear search through the entrants runs only for races that
        // pass it.
        if (passes(*race) && std::find(race->entrants.begin(), race->entrants.end(), riderId) !=
                                 race->entrants.end()) {
            found.push_back(race);
        }
    }
    return found;
}

}  // namespace

std::shared_ptr<Team> Rider::team() const {
    if (teamId.empty()) {
        return nullptr;
    }
    // The cache is a weak pointer and does not keep a removed team alive. Comparing ids rejects an
    // entry left over from before teamId was changed directly.
    if (auto cached = cachedTeam.lock(); cached && cached->id == teamId) {
        return cached;
    }
    const Vendor* store = Vendor::Instance();
    auto found = store ? store->GetTeam(teamId) : nullptr;
    // A miss is not remembered, so a team added to the store later is found by the next call.
    if (found) {
        cachedTeam = found;
    }
    return found;
}

std::string Rider::TeamName() const {
    auto own = team();
    return own ? own->name : std::string();
}

Country Rider::country() const {
    if (const Vendor* store = Vendor::Instance()) {
        return store->GetCountry(countryCode);
    }
    return Country{};
}

std::string Rider::FullName() const {
    return ToUpperText(lastName) + " " + firstName;
}

std::string Rider::FullNameAbbreviated() const {
    return AbbreviatedName(firstName, lastName);
}

std::string Rider::AbbreviatedName(std::string_view first, std::string_view last) {
    std::string initial;
    if (!first.empty()) {
        // The first character whole, whatever number of bytes it takes.
        const auto lead = static_cast<unsigned char>(first[0]);
        std::size_t length = 1;
        // A UTF-8 lead byte tells the length. Each test is only a lower bound, so the highest goes
        // first: "É" begins with 0xC3, which fails the first two and takes two bytes.
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        initial = ToUpperText(first.substr(0, length));
    }
    // An empty first name still leaves the dot, as in ". RUIZ".
    return initial + ". " + ToUpperText(last);
}

std::string Rider::FullNameNaturalCapped() const {
    return firstName + " " + ToUpperText(lastName);
}

std::string Rider::GOBID() const {
    // The size is tested before the subtraction, which would wrap round for a short id. An id
    // ending in "cd34" gives "AnaRuizcd34" for Ana Ruiz.
    const std::string tail = id.size() < 4 ? "DemoRider" : id.substr(id.size() - 4);
    return firstName + lastName + tail;
}

int Rider::Hair() const {
    auto found = morphs.find("hair");
    // Written as a negated comparison so that a NaN is refused too; converting one to int is
    // undefined.
    if (found == morphs.end() || !(found->second > 0.0f)) {
        return 0;
    }
    // A style number beyond the int range is no style.
    if (found->second >= 2147483648.0f) {
        return 0;
    }
    // The fraction is dropped: 3.9 is style 3, and 0.5 gives 0 like no style at all.
    return static_cast<int>(found->second);
}

Engine::Color Rider::SkinColor() const {
    Engine::Color color;
    // The # is added here because skinColorHex is kept without one. Text that cannot be parsed
    // gives a colour with alpha 0, which tells it apart from a real black.
    if (!Engine::TryParseHtmlString("#" + skinColorHex, color)) {
        return Engine::Color(0, 0, 0, 0);
    }
    return color;
}

double Rider::Age() const {
    return (Engine::DateTime::UtcNow() - dateOfBirth).TotalDays() / DaysPerYear;
}

double Rider::ContractYearsLeft() const {
    // The clock is read once, so the comparison and the subtraction agree and the result cannot be
    // negative.
    const Engine::DateTime now = Engine::DateTime::UtcNow();
    if (!team() || contractEnds <= now) {
        return 0.0;
    }
    return (contractEnds - now).TotalDays() / DaysPerYear;
}

int Rider::TradeValue() const {
    return Finances::GetRiderTradeValue(*this, false);
}

int Rider::SalaryValue() const {
    return Finances::GetRiderSalary(*this);
}

std::vector<std::shared_ptr<RaceResult>> Rider::RaceResults() const {
    std::vector<std::shared_ptr<RaceResult>> found;
    const Vendor* store = Vendor::Instance();
    if (!store) {
        return found;
    }
    for (const std::string& resultId : results) {
        if (auto result = store->raceResults.Get(resultId)) {
            found.push_back(std::move(result));
        }
    }
    return found;
}

float Rider::Rating() const {
    const Vendor* store = Vendor::Instance();
    // The divisor follows the player's gender, not a field of this rider; without a store or
    // player data the larger one applies.
    const bool female =
        store && store->myPlayerData && store->myPlayerData->gender == Gender::Female;
    const float divisor = female ? 201600.02f : 280000.0f;
    const float value = std::fabs(static_cast<float>(Finances::GetRiderTradeValue(*this, true)));
    // A value of 140000 over 280000 rates 0.5, while 28000 would give 0.1 and is raised to 0.2.
    return std::clamp(value / divisor, 0.2f, 1.0f);
}

// Not const, because a cap in force is also written to maxFTPTest; without a ride or a cap that
// field keeps its old value.
float Rider::FTP() {
    float ftp = stats.ftp;
    const RideContext* ride = RideContext::Instance();
    if (const std::optional<float> factor = ride ? ride->PowerCapFactor() : std::nullopt) {
        const float cap = MaxFTP * *factor;
        maxFTPTest = cap;
        if (ftp > cap) {
            ftp = cap;
        }
    }
    // Fitness scales the already capped value between 90 and 100 percent: 4.0 at fitness 0.5 gives
    // 4.0 * 0.95 = 3.8.
    return ftp * (0.9f + 0.1f * stats.fitness);
}

float Rider::AnaerobicThreshold() const {
    // The weights 3, 1, 0.5 and 2 add up to 6.5, so x is a weighted mean: four values of 0.6 give
    // 0.6.
    const float x =
        (3.0f * stats.sprint + stats.punchy + 0.5f * stats.timeTrial + 2.0f * stats.fitness) / 6.5f;
    const Curves* curves = Curves::Instance();
    // Without the scene's curves the share reads 0 and the clamp gives the lowest threshold.
    const float share = curves != nullptr ? curves->anaerobicThresholdCurve.Evaluate(x) : 0.0f;
    const float threshold = AnaerobicMaxThreshold * share;
    // A NaN share (NaN abilities) takes the lowest threshold too.
    if (std::isnan(threshold)) {
        return 15.0f;
    }
    // std::clamp requires AnaerobicMaxThreshold to be at least 15.
    return std::clamp(threshold, 15.0f, AnaerobicMaxThreshold);
}

RiderDisciplineType Rider::DisciplineType() const {
    const float sprint = stats.sprint;
    const float climb = stats.climb;
    const float punchy = stats.punchy;
    const float timeTrial = stats.timeTrial;
    const float mean = (sprint + climb + punchy + timeTrial) / 4.0f;
    const float variance =
        ((sprint - mean) * (sprint - mean) + (climb - mean) * (climb - mean) +
         (punchy - mean) * (punchy - mean) + (timeTrial - mean) * (timeTrial - mean)) /
        4.0f;
    // Abilities this close together have no clear strength. 0.7, 0.7, 0.8 and 0.8 have mean 0.75
    // and variance 0.0025, so that rider is an all-rounder whatever his weight.
    if (variance < 0.005f) {
        return RiderDisciplineType::AllRounder;
    }
    const float w = weight;
    float sprinter = 0.0f;
    // Under 75 kg the sprinter score stays 0. From there on, sprint 0.8 against a mean of 0.6 for
    // the rest has a lead of 0.2 and scores 1.0; a lead of 0.1 or less halves the sprint value
    // instead.
    if (w >= 75.0f) {
        const float d = sprint - (climb + punchy + timeTrial) / 3.0f;
        sprinter = d > 0.1f ? sprint + d : sprint * 0.5f;
    }
    const float climber = w > 75.0f ? climb * 0.5f : climb;
    const float timeTriallist = w < 68.0f ? timeTrial * 0.5f : timeTrial;
    // The weights add up to 2 and are halved, which keeps this a weighted mean on the same scale
    // as the single abilities.
    const float puncheur = (climb * 0.4f + punchy + sprint * 0.6f) * 0.5f;
    // Also a weighted mean, then scaled by weight: nothing at 70 kg, half at 80, the full value at
    // 90, and negative below 70.
    const float rouler = (climb * 0.5f + timeTrial + punchy * 0.5f) * 0.5f * (w - 70.0f) / 20.0f;

    const std::array<std::pair<RiderDisciplineType, float>, 5> scores{{
        {RiderDisciplineType::Sprinter, sprinter},
        {RiderDisciplineType::Climber, climber},
        {RiderDisciplineType::TimeTriallist, timeTriallist},
        {RiderDisciplineType::Puncheur, puncheur},
        {RiderDisciplineType::Rouler, rouler},
    }};
    auto best = scores[0];
    for (std::size_t i = 1; i < scores.size(); ++i) {
        // With >= a tie goes to the later entry, so the order of the table is part of the result.
        if (scores[i].second >= best.second) {
            best = scores[i];
        }
    }
    return best.first;
}

// Only this rider's side of the link changes here. Dropping the cache makes the next team() call
// look the new id up in the store.
void Rider::SetTeam(const Team& setTeam) {
    teamId = setTeam.id;
    cachedTeam.reset();
}

// contractEnds is left alone; ContractYearsLeft still gives 0 because team() is then null.
void Rider::ResetTeam() {
    teamId.clear();
    cachedTeam.reset();
}

// Stores the names unchecked; NameRefusal is the separate test for them.
void Rider::SetNewName(const std::string& newFirstName, const std::string& newLastName) {
    firstName = newFirstName;
    lastName = newLastName;
}

// Gives the text of the first problem found, or nothing when both names pass. Both are tested for
// blankness before either is looked at in detail.
std::optional<std::string> Rider::NameRefusal(const std::string& first, const std::string& last) {
    const auto blank = [](const std::string& name) {
        // all_of is true for an empty range, so an empty name counts as blank.
        return std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; });
    };
    if (blank(first) || blank(last))
        return "Enter a valid name";
    for (const std::string* name : {&first, &last}) {
        const bool control = std::any_of(name->begin(), name->end(), [](char c) {
            // Where char is signed, the bytes of an accented letter are negative and would pass
            // for control characters without this cast. A tab inside a name is refused here, being
            // below 0x20.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        });
        if (control)
            return "A name is one line of plain text";
        const int length = Team::NameLength(*name);
        if (length > MaxNameLength)
            return "Name is too long. Shorten it by " + std::to_string(length - MaxNameLength) +
                   " character(s).";
    }
    return std::nullopt;
}

void Rider::SetSkinColor(const Engine::Color& c) {
    skinColorHex = Engine::ColorUtility::ToHtmlStringRGB(c);
}

float Rider::GetMorph(const std::string& prop) const {
    auto found = morphs.find(prop);
    return found == morphs.end() ? 0.0f : found->second;
}

float Rider::ApplyFatigue(float avgWpkg, float seconds) {
    if (!std::isfinite(avgWpkg) || !std::isfinite(seconds)) {
        Engine::Log::Warning("Rider {}: fatigue from {} W/kg over {} s ignored", id, avgWpkg,
                             seconds);
        return 0.0f;
    }
    if (stats.fatigue >= 1.0f) {
        return 0.0f;
    }
    // An hour at 3 W/kg adds 3 * 3600 / 300000 = 0.036.
    const float increment = avgWpkg * seconds / 300000.0f;
    FatigueDelta = increment;
    stats.fatigue = Clamp01(stats.fatigue + increment, stats.fatigue);
    // This and FatigueDelta are the increment before clamping: from 0.98 the stored value rises by
    // only 0.02, yet both report 0.036.
    return increment;
}

float Rider::ApplyFitness(float score) {
    if (!std::isfinite(score)) {
        Engine::Log::Warning("Rider {}: a fitness score of {} ignored", id, score);
        return 0.0f;
    }
    if (stats.fitness >= 1.0f) {
        return 0.0f;
    }
    float gain = 0.0f;
    if (auto own = team()) {
        // A score below 0.1 earns only a share of the fixed staff bonus: 0.05 gives half of it.
        const float k = std::min(score / 0.1f, 1.0f);
        const float n = own->GetStaffScoreByRoleNormalized(StaffRole::Nutritionist, false);
        const float d = own->GetStaffScoreByRoleNormalized(StaffRole::Doctor, false);
        const float p = own->GetStaffScoreByRoleNormalized(StaffRole::Physiotherapist, false);
        const float s = own->GetStaffScoreByRoleNormalized(StaffRole::Soigneur, false);
        // With a staff score of 0.5, a score of 0.1 and all four roles at 1, the gain is 0.7 * 0.1
        // + 0.191 = 0.261.
        gain = (own->StaffScoreNormalized() + 0.2f) * score +
               k * (0.1f * n + 0.06f * d + 0.03f * p + 0.001f * s);
    } else {
        // The same as in a team whose staff scores are all 0.
        gain = 0.2f * score;
    }
    FitnessDelta = gain;
    stats.fitness = Clamp01(stats.fitness + gain, stats.fitness);
    return gain;
}

void Rider::SetFitness(float fitness) {
    const float old = stats.fitness;
    stats.fitness = Clamp01(fitness, old);
    // The delta is the change really stored: setting 1.3 from 0.9 stores 1.0 and records 0.1, and
    // a NaN records 0. SetFatigue works the same way.
    FitnessDelta = stats.fitness - old;
}

void Rider::SetFatigue(float fatigue) {
    const float old = stats.fatigue;
    stats.fatigue = Clamp01(fatigue, old);
    FatigueDelta = stats.fatigue - old;
}

float Rider::GetFatiguePercentage() const {
    // Rounded down, so 0.999 shows as 99 and not yet as 100.
    return std::floor(stats.fatigue * 100.0f);
}

std::vector<std::shared_ptr<Race>> Rider::GetRacesAt(const Engine::DateTime& when,
                                                     const Race* ignoreRace) const {
    return EnteredRaces(id, [&](const Race& race) {
        // Compared by id, so a copy of the race is ignored as well.
        if (ignoreRace != nullptr && race.id == ignoreRace->id) {
            return false;
        }
        // Both ends are inclusive, and a race blocks the rider for five hours after its end date:
        // one ending at 14:00 still counts at 19:00, unless it has a result by then.
        return !race.HasEnded() && race.StartDate() <= when && when <= race.EndDate().AddHours(5);
    });
}

std::vector<std::shared_ptr<Race>> Rider::GetRacesAtCurrently() const {
    return GetRacesAt(Engine::DateTime::Now(), nullptr);
}

std::vector<std::shared_ptr<Race>> Rider::GetRacesAtFuture() const {
    const Engine::DateTime now = Engine::DateTime::Now();
    // A race starting exactly at this moment counts as future, though GetRacesAt takes it as
    // running too.
    return EnteredRaces(
        id, [&](const Race& race) { return !race.HasEnded() && !(race.StartDate() < now); });
}

void Rider::CycleRole(int cycle) {
    static constexpr std::array<TeamRole, 3> values{TeamRole::RoadCaptain, TeamRole::Domestique,
                                                    TeamRole::FreeRider};
    // A role outside the table keeps -1, so a step of 1 leads to the first role.
    int i = -1;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] == role) {
            i = static_cast<int>(k);
        }
    }
    // Computed in 64 bits so that a huge step cannot overflow.
    const long long j = (static_cast<long long>(i) + cycle) % 3;
    role = j < 0 ? values.back() : values[static_cast<std::size_t>(j)];
}

// The key joins the race's root id and the season, as in "tour#S2"; SetRaceNumberForRace must
// build it the same way. 0 means no number was given.
int Rider::GetRaceNumberForRace(const Race& race, int season) const {
    auto found = raceNumbers.find(race.RootID() + "#S" + std::to_string(season));
    return found == raceNumbers.end() ? 0 : found->second;
}

void Rider::SetRaceNumberForRace(const Race& race, int season, int num) {
    raceNumbers[race.RootID() + "#S" + std::to_string(season)] = num;
}

void Rider::UpdateZoneCurve() {
    UpdateZoneCurve(FTP(), AnaerobicThreshold());
}

// Zone z of 7 sits at time z / 7, and the values are shares of the threshold t, which must not be
// 0. With f = 4 and t = 20, zone 4 is FTP itself at 0.2, zone 6 is 0.3 and zone 7 the whole
// threshold.
void Rider::UpdateZoneCurve(float f, float t) {
    std::vector<Engine::Keyframe> keys = {
        {0.0f, 0.0f},
        {1.0f / 7.0f, 0.25f * f / t},
        {2.0f / 7.0f, 0.5f * f / t},
        {3.0f / 7.0f, 0.75f * f / t},
        {4.0f / 7.0f, f / t},
        {5.0f / 7.0f, 1.2f * f / t},
        {6.0f / 7.0f, 1.5f * f / t},
        {1.0f, 1.0f},
    };
    // Has to come before the loop, which passes the finished keys on to the curve.
    SetMonotoneTangents(keys);
    Engine::AnimationCurve curve;
    for (const Engine::Keyframe& key : keys) {
        curve.AddKey(key);
    }
    // The curve is complete before it is published, so no reader gets one with keys still to be
    // added.
    zoneCurve.Publish(std::move(curve));
}

std::shared_ptr<const Engine::AnimationCurve> Rider::BuiltZoneCurve() {
    if (!zoneCurve.Built()) {
        UpdateZoneCurve();
    }
    return zoneCurve.Get();
}

float Rider::ZoneToWPKG(float zone) {
    // Zone 4 on the curve above reads 0.2, and 0.2 * 20 gives back 4 W/kg.
    return BuiltZoneCurve()->Evaluate(zone / 7.0f) * AnaerobicThreshold();
}

float Rider::ZoneToWPKG(float zone, float AT) {
    // AT replaces only the scale; the curve's shape still comes from the values it was built with.
    return BuiltZoneCurve()->Evaluate(zone / 7.0f) * AT;
}

float Rider::WattsToZone(float watts, float weightKgTotal) {
    // The result is not needed: the call makes sure a curve exists, since the const overload
    // cannot build one and would return 0.
    BuiltZoneCurve();
    return WattsToZone(watts, weightKgTotal, AnaerobicThreshold());
}

float Rider::WattsToZone(float watts, float weightKgTotal, float threshold) const {
    const auto curve = zoneCurve.Get();
    // A total weight of 0 or less stands for the rider's own weight.
    const float w = weightKgTotal <= 0.0f ? weight : weightKgTotal;
    // The negated comparison also catches a NaN, and it keeps the division below from having a
    // zero divisor.
    if (!curve || !(w * threshold > 0.0f))
        return 0.0f;
    // 280 W at 70 kg and threshold 20 is a share of 0.2, found at time 4 / 7, so zone 4.
    return 7.0f * Curves::FindTimeForValue(*curve, watts / (w * threshold));
}

// The way back from ZoneToWPKG. AnaerobicThreshold is at least 15, so the division needs no test.
float Rider::WPKGToZone(float wpkg) {
    const auto curve = BuiltZoneCurve();
    return 7.0f * Curves::FindTimeForValue(*curve, wpkg / AnaerobicThreshold());
}

// The parameters hide the members of the same names, so each std::move takes from the parameter
// and spares a second reference count update.
RiderContract::RiderContract(std::shared_ptr<Rider> rider, std::shared_ptr<Team> team, int length,
                             int salary, int transfer, int equipment)
    : rider(std::move(rider)),
      team(std::move(team)),
      length(length),
      salary(salary),
      transfer(transfer),
      equipment(equipment) {}

}  // namespace Kelm

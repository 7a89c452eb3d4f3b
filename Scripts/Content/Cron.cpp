/*
 * Runs the background life of the career world: fitness and fatigue, race entries, signings,
 * salaries and yearly races. Update starts UpdateRoutine once enough play time has passed, and
 * that runs the steps in a fixed order, so a later step sees what an earlier one stored. Most
 * steps walk a snapshot of a table, work out their figures and random draws, and hand the change
 * to Commit. New staff, new teamless riders and race copies go straight to Write, and the step
 * itself removes them if that fails. Commit and Write use the store without a null check;
 * UpdateRoutine makes sure there is one before any step runs.
 */
#include "Scripts/Content/Cron.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/ContentCreatorUtility.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/FrontEndScreens.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Core/Singleton.h"

namespace Kelm {

using Engine::Log;

namespace {

// A kredo amount from a floating-point figure: truncated toward zero, kept inside an int.
int ToKredos(double amount) {
    // NaN and infinity have no int value, so they count as no money at all.
    if (!std::isfinite(amount)) {
        return 0;
    }
    // The clamp comes before the cast because casting a double outside the int range is undefined.
    // For example, -1234.9 becomes -1234, and -3e9 becomes the smallest int.
    return static_cast<int>(std::clamp(std::trunc(amount),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Without player data the gender falls back to Male, so signing can go on before a profile exists.
Gender ProfileGender(const Vendor& store) {
    return store.myPlayerData ? store.myPlayerData->gender : Gender::Male;
}

// The table's records as they are now: a step may add or remove records while it walks them.
template <typename T>
std::vector<std::shared_ptr<T>> Records(const Vendor::Table<T>& table) {
    // The list holds shared pointers, so a record that is deleted during the walk stays alive
    // until the list goes. Records added meanwhile are not visited.
    std::vector<std::shared_ptr<T>> list;
    list.reserve(table.Size());
    for (const auto& [id, record] : table) {
        list.push_back(record);
    }
    return list;
}

// Teams match by id, not by pointer. A null matches nothing, not even another null, so callers
// that treat "no team" as a match must test for it themselves.
bool SameTeam(const std::shared_ptr<Team>& a, const std::shared_ptr<Team>& b) {
    return a && b && a->id == b->id;
}

// The team's staff scores (normalised, without the staff bonus) weighted by role, worked out
// once per team in a step: the staff of a team do not change while the step runs.
class StaffTerms {
public:
    explicit StaffTerms(std::vector<std::pair<StaffRole, float>> roleWeights)
        : weights(std::move(roleWeights)) {}

    // The first call for a team sums score times weight over the roles, and later calls return the
    // stored sum. With the fitness weights and a score of 0.5 in each of the four roles, the sum
    // is 0.5 * 0.191 = 0.0955. Each step builds its own object, so no sum outlives the step.
    float Of(const Team& team) {
        auto [entry, added] = cache.try_emplace(team.id, 0.0f);
        if (added) {
            // The entry starts at 0 and is a reference into the map, so adding to it fills the
            // cache directly.
            for (const auto& [role, weight] : weights) {
                entry->second += team.GetStaffScoreByRoleNormalized(role, false) * weight;
            }
        }
        return entry->second;
    }

private:
    std::vector<std::pair<StaffRole, float>> weights;
    std::map<std::string, float> cache;
};

}  // namespace

void Cron::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void Cron::Start() {
    // A store or curves object that is absent here is no failure: Store and TuningCurves look up
    // the current instance whenever their handle gives nothing.
    if (Vendor* store = Vendor::Instance()) {
        vendor = store->SelfAs<Vendor>();
    }
    if (Kelm::Curves* tuning = Kelm::Curves::Instance()) {
        curves = tuning->SelfAs<Kelm::Curves>();
    }
}

void Cron::Update() {
    const double played = playTime ? playTime() : Engine::Time::TimeSinceStart();
    // A lastRoutine of 0 makes the first run due at once. UpdateRoutine leaves the value alone
    // when it returns early, so with no campaign or store the check comes up again on every Update
    // instead of waiting out the interval.
    if (lastRoutine <= 0 || played - lastRoutine > RoutineInterval) {
        UpdateRoutine();
    }
}

double Cron::Now() const {
    return utcNow ? utcNow() : Vendor::Timestamp();
}

Campaign* Cron::campaign() const {
    return Campaign::Instance();
}

Vendor* Cron::Store() const {
    if (Vendor* taken = vendor.Get()) {
        return taken;
    }
    return Vendor::Instance();
}

Kelm::Curves* Cron::TuningCurves() const {
    if (Kelm::Curves* taken = curves.Get()) {
        return taken;
    }
    return Kelm::Curves::Instance();
}

Engine::RandomSource& Cron::Random() const {
    return random ? *random : GameRandom::Source();
}

Engine::DateTime Cron::LocalNow() const {
    return localNow ? localNow() : Engine::DateTime::Now();
}

// Null when there is no campaign or the campaign has no team. The steps read that as a career
// without a team, not as an error.
std::shared_ptr<Team> Cron::CareerTeam() const {
    const Campaign* state = campaign();
    return state ? state->team() : nullptr;
}

void Cron::SetDashboardFlag() const {
    if (FrontEndScreens* screens = FrontEndScreens::Current()) {
        screens->FlagFitnessSummary();
    }
}

// An exception from the hook passes through Write to the caller. Commit then treats it like a
// failed save and drops the draft.
void Cron::Check(const DataItem& record) const {
    if (beforeSave) {
        beforeSave(record);
    }
}

// Picks the save call by record type at compile time. Any type other than Rider, Team or Race
// lands in the staff branch, so a new record type needs its own branch here and in the table
// choice in Commit.
template <typename T>
void Cron::Write(const std::shared_ptr<T>& record) {
    Vendor& store = *Store();
    Check(*record);
    if constexpr (std::is_same_v<T, Rider>) {
        store.SaveRider(record, true);
    } else if constexpr (std::is_same_v<T, Team>) {
        store.SaveTeam(record, true);
    } else if constexpr (std::is_same_v<T, Race>) {
        store.SaveRace(record, true);
    } else {
        store.SaveStaff(record, true);
    }
}

template <typename T>
bool Cron::Commit(const std::shared_ptr<T>& live, const std::function<void(T&)>& change) {
    Vendor& store = *Store();
    // Chooses the table that matches T, so that both the failure path and the success path can put
    // the live record back under its id.
    auto& table = [&store]() -> Vendor::Table<T>& {
        if constexpr (std::is_same_v<T, Rider>) {
            return store.riders;
        } else if constexpr (std::is_same_v<T, Team>) {
            return store.teams;
        } else if constexpr (std::is_same_v<T, Race>) {
            return store.races;
        } else {
            return store.staffs;
        }
    }();
    // The copy is made outside the try block, and both the change and the write run inside it, so
    // an exception from either leaves the live record's values untouched.
    auto draft = std::make_shared<T>(*live);
    try {
        change(*draft);
        Write(draft);
    } catch (const std::exception& e) {
        // The save put the draft into the table; the live record goes back in its place.
        if (table.Contains(live->id)) {
            // The entry is replaced only if the id is still in the table; a record that has gone
            // from it is not brought back.
            table.Set(live->id, live);
        }
        Log::Error("Career clock could not save {}: {}", live->id, e.what());
        return false;
    }
    *live = *draft;
    // The values were copied into the live object and the entry points at it again, so shared
    // pointers held elsewhere, such as the lists from Records, keep seeing the current record.
    table.Set(live->id, live);
    return true;
}

void Cron::UpdateRoutine() {
    if (!campaign() || !Store()) {
        return;
    }
    // Order matters here. The teamless pool is settled after teams have signed riders out of it,
    // and salaries are paid before the bankruptcy check, so a payment that empties the account
    // counts in the same run.
    UpdateFitness();
    UpdateFatigue();
    UpdateRaceEntry();
    UpdateSigningRiders();
    UpdateTeamlessRiders();
    UpdateSigningStaff();
    UpdateSalary();
    UpdateBankruptcy();
    UpdateAnnualRaces();
    // Set last, so a run that ends early through an exception does not count as complete.
    lastRoutine = static_cast<float>(playTime ? playTime() : Engine::Time::TimeSinceStart());
}

void Cron::UpdateFitness() {
    Vendor* store = Store();
    if (!store) {
        return;
    }
    const double now = Now();
    const auto careerTeam = CareerTeam();
    const auto riders = Records(store->riders);
    StaffTerms staffTerms({{StaffRole::Nutritionist, 0.1f},
                           {StaffRole::Doctor, 0.06f},
                           {StaffRole::Physiotherapist, 0.03f},
                           {StaffRole::Soigneur, 0.001f}});
    for (const auto& rider : riders) {
        // At most one settlement per rider and day. Riders not yet created are left out.
        if (!rider->created || now - rider->cron_lastFfUpdate < Day) {
            continue;
        }
        SetDashboardFlag();
        // A rider with no recorded session gets 0 idle days and is skipped just below, without a
        // new stamp.
        const double idleDays = rider->lastSession > 0 ? (now - rider->lastSession) / Day : 0;
        if (idleDays <= 1) {
            continue;
        }
        // Counts the days since the last settlement, or, for a rider never settled, the idle days
        // less one day of grace. A career rider last out 4 days ago and never settled gets 3
        // penalty days, so a drift of -0.03.
        const double penaltyDays =
            rider->cron_lastFfUpdate > 0 ? (now - rider->cron_lastFfUpdate) / Day : idleDays - 1;
        const auto team = rider->team();
        // With no career team, the riders without a team take its place as the player's side and
        // follow the fixed decline instead of the random drift.
        const bool careerRider = careerTeam ? SameTeam(team, careerTeam) : (team == nullptr);
        float drift = 0;
        bool apply = false;
        if (!careerRider) {
            // Riders outside the career team drift up or down at random by up to 0.01 a day. The
            // staff sum is added once, whatever the number of days.
            drift = Random().Range(-0.01f, 0.01f) * static_cast<float>(penaltyDays);
            if (team) {
                drift += staffTerms.Of(*team);
            }
            if (drift > 0) {
                // Only gains are cut by a second draw; losses apply in full. The draw happens only
                // for a positive drift, so moving or removing it shifts every later number of a
                // seeded run.
                drift *= Random().Value();
            }
            apply = true;
        } else if (idleDays > 2) {
            // Between one and two idle days a career rider loses nothing, yet the stamp below
            // still moves, so that stretch is not charged later.
            drift = -0.01f * static_cast<float>(penaltyDays);
            apply = true;
        }
        const bool saved = Commit<Rider>(rider, [&](Rider& draft) {
            if (apply) {
                draft.SetFitness(draft.stats.fitness + drift);
            }
            draft.cron_lastFfUpdate = now;
        });
        if (saved) {
            Log::Info("{} hasn't ridden for {} days. Applying {} day(s) penalty worth of fitness.",
                      rider->FullName(), idleDays, penaltyDays);
        }
    }
}

void Cron::UpdateFatigue() {
    Vendor* store = Store();
    if (!store) {
        return;
    }
    const double now = Now();
    const Kelm::Curves* tuning = TuningCurves();
    const auto riders = Records(store->riders);
    StaffTerms staffTerms({{StaffRole::Doctor, 0.02f},
                           {StaffRole::Physiotherapist, 0.005f},
                           {StaffRole::Nutritionist, 0.008f},
                           {StaffRole::Chef, 0.002f},
                           {StaffRole::Soigneur, 0.001f}});
    for (const auto& rider : riders) {
        // The same pattern as in UpdateFitness, but hourly and with a stamp of its own, so the two
        // steps settle independently.
        if (!rider->created || now - rider->cron_lastFaUpdate < Hour) {
            continue;
        }
        SetDashboardFlag();
        const double idleHours = rider->lastSession > 0 ? (now - rider->lastSession) / Hour : 0;
        const double recoveryHours =
            rider->cron_lastFaUpdate > 0 ? (now - rider->cron_lastFaUpdate) / Hour : idleHours - 1;
        // A rider who was never settled and has no session comes out at 0 - 1 = -1 hours and is
        // skipped here. Without this test the recovery would turn negative and add fatigue.
        if (recoveryHours <= 0) {
            continue;
        }
        // The curve is read at age divided by 100, so age 25 reads it at 0.25. Without curves the
        // factor is 1.
        const float ageFactor =
            tuning ? tuning->ageRecoveryCurve.Evaluate(static_cast<float>(rider->Age() / 100.0))
                   : 1.0f;
        // Fitter riders recover faster. With an age factor of 1, fitness 50 and 3 hours, fatigue
        // drops by 1 * 0.02 * 50 * 3 = 3, before any staff help.
        float recovery =
            static_cast<float>(ageFactor * 0.02 * rider->stats.fitness * recoveryHours);
        if (const auto team = rider->team()) {
            // Staff help once per run, however many hours are settled.
            recovery += staffTerms.Of(*team);
        }
        const bool saved = Commit<Rider>(rider, [&](Rider& draft) {
            draft.SetFatigue(draft.stats.fatigue - recovery);
            draft.cron_lastFaUpdate = now;
        });
        if (saved) {
            Log::Info(
                "{} hasn't ridden for {} hour(s). Applying {} hour(s) penalty worth of "
                "fitness/fatigue.",
                rider->FullName(), idleHours, recoveryHours);
        }
    }
}

void Cron::UpdateRaceEntry() {
    Vendor* store = Store();
    if (!store) {
        return;
    }
    const auto careerTeam = CareerTeam();
    auto races = Records(store->races);
    // Races with the highest ranking weight choose first, before lower ones can claim the same
    // riders. The stable sort keeps table order among equals.
    std::stable_sort(races.begin(), races.end(), [](const auto& a, const auto& b) {
        return Vendor::GetRankingWeight(a->ranking) > Vendor::GetRankingWeight(b->ranking);
    });
    const auto teams = Records(store->teams);
    const auto byFatigue = [](const auto& a, const auto& b) {
        return a->stats.fatigue < b->stats.fatigue;
    };
    for (const auto& race : races) {
        if (!race->created || race->hideFromCalendar || race->manualEntry || race->HasEnded() ||
            static_cast<int>(race->entrants.size()) > race->MaxEntrants()) {
            continue;
        }
        const int squadSize = race->SquadSize();
        const Engine::DateTime start = race->StartDate();
        for (const auto& team : teams) {
            // A team may enter races at or below its own ranking weight. Room is needed for a
            // whole squad even if fewer riders turn out to be free: with 95 entrants, a limit of
            // 100 and squads of 6, the team is passed over. Commit updates the live race, so each
            // team is tested against the entries made just before it.
            if (SameTeam(team, careerTeam) ||
                Vendor::GetRankingWeight(team->Ranking()) <
                    Vendor::GetRankingWeight(race->ranking) ||
                static_cast<int>(race->GetTeamEntrants(*team).size()) >= squadSize ||
                static_cast<long long>(race->entrants.size()) + squadSize > race->MaxEntrants()) {
                continue;
            }
            std::vector<std::shared_ptr<Rider>> captains, domestiques, freeRiders;
            for (const auto& rider : team->Riders()) {
                // Leaves out riders already entered here and those with another race at this start
                // date.
                if (std::find(race->entrants.begin(), race->entrants.end(), rider->id) !=
                        race->entrants.end() ||
                    !rider->GetRacesAt(start, nullptr).empty()) {
                    continue;
                }
                switch (rider->role) {
                    case TeamRole::RoadCaptain:
                        captains.push_back(rider);
                        break;
                    case TeamRole::Domestique:
                        domestiques.push_back(rider);
                        break;
                    case TeamRole::FreeRider:
                        freeRiders.push_back(rider);
                        break;
                }
            }
            // The least tired riders come to the front of each list, which is where the picks
            // below are taken from.
            std::stable_sort(captains.begin(), captains.end(), byFatigue);
            std::stable_sort(domestiques.begin(), domestiques.end(), byFatigue);
            std::stable_sort(freeRiders.begin(), freeRiders.end(), byFatigue);
            std::vector<std::shared_ptr<Rider>> squad;
            const auto full = [&] { return static_cast<int>(squad.size()) >= squadSize; };
            const auto take = [&](std::vector<std::shared_ptr<Rider>>& list) {
                squad.push_back(Vendor::Shift(list));
            };
            // One captain goes first, then domestiques, then free riders, and spare captains only
            // fill what is left. With a squad of 6 and 2 captains, 3 domestiques and 2 free
            // riders, the second captain stays home.
            if (!captains.empty() && !full()) {
                take(captains);
            }
            while (!domestiques.empty() && !full()) {
                take(domestiques);
            }
            while (!freeRiders.empty() && !full()) {
                take(freeRiders);
            }
            while (!captains.empty() && !full()) {
                take(captains);
            }
            if (squad.empty()) {
                continue;
            }
            if (!Commit<Race>(race, [&squad](Race& draft) { draft.AddEntrants(squad); })) {
                continue;
            }
            Log::Info("Entered {} entrants for team {} to race {}", squad.size(), team->name,
                      race->name);
            if (const auto editor = Engine::GameObject::Find("UIStart/Race")) {
                editor->SendMessage("OnRefreshEntrantsTable");
            }
        }
    }
}

void Cron::UpdateSigningRiders() {
    Vendor* store = Store();
    if (!store) {
        return;
    }
    const auto careerTeam = CareerTeam();
    const Gender gender = ProfileGender(*store);
    const auto teams = Records(store->teams);
    for (const auto& team : teams) {
        if (!team->created || SameTeam(team, careerTeam) || !team->readOnly) {
            continue;
        }
        const int members = static_cast<int>(team->Riders().size());
        if (members > 7) {
            continue;
        }
        // Squads are brought up to 8, so a team with 5 members looks for 3. The check above keeps
        // this from going below 1 before the cast to an unsigned type.
        const std::size_t need = static_cast<std::size_t>(8 - members);
        const float minFtp = team->MinSigningFTP();
        // Only computer riders are signed here: a rider the player made stays his own.
        std::vector<std::shared_ptr<Rider>> candidates;
        // Walking the live table is fine here because the loop only reads. New riders, which do
        // enter the store, are made after it ends.
        for (const auto& [id, rider] : store->riders) {
            if (candidates.size() >= need) {
                break;
            }
            if (rider->created && rider->readOnly && !rider->team() && rider->stats.ftp >= minFtp) {
                candidates.push_back(rider);
            }
        }
        std::vector<std::shared_ptr<Rider>> made;
        // Fills the gap left by the free riders. The made list remembers which records are new,
        // because only those are deleted if their signing cannot be saved.
        while (candidates.size() < need) {
            auto rider = ContentCreatorUtility::NewRiderRandom(team->Ranking(), gender);
            if (!rider) {
                break;
            }
            rider->created = true;
            rider->readOnly = true;
            candidates.push_back(rider);
            made.push_back(rider);
        }
        int signedCount = 0;
        const Engine::DateTime utcNow = Engine::DateTime::FromUnixSeconds(Now());
        for (const auto& rider : candidates) {
            const bool isNew = std::find(made.begin(), made.end(), rider) != made.end();
            // The chance is drawn last, so it uses up a random number only when the team has a
            // nation preference and the rider comes from another country.
            const bool renamed = team->sameNationChance > 0 &&
                                 rider->countryCode != team->countryCode &&
                                 Random().Value() <= team->sameNationChance;
            FullName name;
            if (renamed) {
                name = ContentCreatorUtility::GetRandomFullName(team->country(), gender);
            }
            // Cuts the draw to whole years: 2.7 becomes 2, which gives a contract of 2 * 365.25 =
            // 730.5 days. It is drawn before Commit, so the change itself uses no random numbers.
            const float years = std::floor(Random().Range(1.0f, 3.0f));
            const bool saved = Commit<Rider>(rider, [&](Rider& draft) {
                if (renamed) {
                    draft.SetNewName(name.firstName, name.lastName);
                    draft.countryCode = team->countryCode;
                }
                draft.contractStart = utcNow;
                draft.contractEnds = utcNow.AddDays(static_cast<double>(years) * 365.25);
                draft.SetTeam(*team);
            });
            if (saved) {
                ++signedCount;
            } else if (isNew) {
                // A new rider that could not be written is not left behind as a draft.
                store->DeleteRider(rider, true);
            }
        }
        team->AssignRoles();
        Log::Info("{} has just signed {} new riders to bring their squad up to {} riders",
                  team->name, signedCount, team->Riders().size());
    }
}

void Cron::UpdateTeamlessRiders() {
    Vendor* store = Store();
    if (!store) {
        return;
    }
    int teamless = 0;
    std::vector<std::shared_ptr<Rider>> removable;
    for (const auto& [id, rider] : store->riders) {
        if (rider->team()) {
            continue;
        }
        // Counts every rider without a team, the player's own included, so these also take up
        // places in the pool.
        ++teamless;
        // Only computer riders leave the pool: the player's own riders are never deleted.
        if (rider->readOnly) {
            // Riders are only collected here and deleted after the walk, since removing them from
            // the table being walked would upset the iteration.
            removable.push_back(rider);
        }
    }
    if (teamless < Vendor::TeamlessRidersCount) {
        const Gender gender = ProfileGender(*store);
        int made = 0;
        for (int i = teamless; i < Vendor::TeamlessRidersCount; ++i) {
            auto rider = ContentCreatorUtility::NewRiderRandom(TeamRanking::Unranked, gender);
            if (!rider) {
                break;
            }
            rider->created = true;
            rider->readOnly = true;
            try {
                // A new rider has no earlier state to protect, so it is written directly without
                // Commit, and a failure deletes it and moves on to the next.
                Write(rider);
                ++made;
            } catch (const std::exception& e) {
                store->DeleteRider(rider, true);
                Log::Error("Career clock could not save a new teamless rider: {}", e.what());
            }
        }
        Log::Info("Made {} new teamless rider(s).", made);
    } else if (teamless > Vendor::MaxTeamlessRiders) {
        int excess = teamless - Vendor::MaxTeamlessRiders;
        // Stops when the excess is gone or no computer rider is left. With 3 too many and 2
        // removable, 2 go and the pool stays one over its limit.
        while (excess-- > 0 && !removable.empty()) {
            // The draw is used directly as an index, so it relies on the upper bound of the
            // integer Range being exclusive.
            const auto at =
                static_cast<std::size_t>(Random().Range(0, static_cast<int>(removable.size())));
            store->DeleteRider(removable[at], false);
            removable.erase(removable.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

void Cron::UpdateSigningStaff() {
    Vendor* store = Store();
    if (!store) {
        return;
    }
    const auto careerTeam = CareerTeam();
    const auto teams = Records(store->teams);
    for (const auto& team : teams) {
        if (!team->created || SameTeam(team, careerTeam) || !team->readOnly) {
            continue;
        }
        const TeamRanking ranking = team->Ranking();
        int made = 0;
        for (const auto& [role, info] : Staff::StaffInfo()) {
            // A role that is already over its default count gives a negative number, and the loop
            // below does not run. A default of 3 with 1 present makes 2 new members.
            const int missing =
                info.defaultCount - static_cast<int>(team->GetStaffByRole(role).size());
            for (int i = 0; i < missing; ++i) {
                auto member = ContentCreatorUtility::NewStaffRandom(Gender::Neutral);
                if (!member) {
                    break;
                }
                member->teamId = team->id;
                member->role = role;
                member->created = true;
                // Experience is drawn from a band set by the team's ranking: highest for
                // WorldTour, next for ProTeam, and a range starting at 0 for the others.
                member->yearsOfExperience = ranking == TeamRanking::ProTeam ? Random().Range(5, 10)
                                            : ranking == TeamRanking::WorldTour
                                                ? Random().Range(10, 25)
                                                : Random().Range(0, 10);
                try {
                    Write(member);
                    ++made;
                } catch (const std::exception& e) {
                    store->DeleteStaff(member, true);
                    Log::Error("Career clock could not save new staff of {}: {}", team->name,
                               e.what());
                }
            }
        }
        if (made > 0) {
            Log::Info("{} has just signed {} new staff", team->name, made);
        }
    }
}

void Cron::UpdateSalary() {
    const auto team = CareerTeam();
    if (!team) {
        return;
    }
    const Engine::DateTime now = LocalNow();
    const Engine::TimeSpan elapsed = now - team->lastSalaryRoutine;
    if (elapsed < Engine::TimeSpan::FromDays(7)) {
        return;
    }
    // Only whole weeks are paid, so 16 days give 2 weeks. The check above guarantees at least 7
    // days have passed.
    const float weeks = std::floor(static_cast<float>(elapsed.TotalDays()) / 7.0f);
    float staffWeek = 0;
    for (const auto& member : team->Staff()) {
        // Staff salary is treated as a yearly figure: 12 months of 4.34524 weeks make 52.14288
        // weeks, so 52142.88 a year comes to 1000 a week. Riders already supply a weekly figure.
        staffWeek += member->Salary() / 12.0f / 4.34524f;
    }
    float ridersWeek = 0;
    for (const auto& rider : team->Riders()) {
        ridersWeek += rider->Salary1Week();
    }
    const float staffPay = weeks * staffWeek;
    const float riderPay = weeks * ridersWeek;
    // The payment, its transactions and the new salary date are one write of the team.
    const bool saved = Commit<Team>(team, [&](Team& draft) {
        // The amounts are negated because paying takes money out of the account. Staff and riders
        // are truncated to whole kredos separately and booked under their own reference.
        draft.TransactKredos(ToKredos(-staffPay), KredoTransactionReference::StaffSalary);
        draft.TransactKredos(ToKredos(-riderPay), KredoTransactionReference::RiderSalary);
        draft.lastSalaryRoutine = now;
    });
    if (saved) {
        Log::Info("{} salary paid staff €{}, riders €{} with coeff of {} weeks", team->name,
                  staffPay, riderPay, weeks);
    }
}

void Cron::UpdateBankruptcy() {
    const auto team = CareerTeam();
    const Vendor* store = Vendor::Instance();
    // Nothing is shown during a ride; the balance is looked at again on the next run.
    if (!team || (store && store->rideInProgress)) {
        return;
    }
    // A balance exactly at the threshold counts as bankrupt. No flag is kept here, so the screen
    // is requested on every run while the balance stays that low.
    if (team->kredos <= Vendor::BankruptcyThreshold) {
        if (FrontEndScreens* screens = FrontEndScreens::Current()) {
            screens->ShowBankrupted(team);
        }
    }
}

void Cron::UpdateAnnualRaces() {
    Vendor* store = Store();
    if (!store || !store->myPlayerData) {
        return;
    }
    const int year = Engine::DateTime::FromUnixSeconds(Now()).Year();
    try {
        // The stored year lets the walk through the races finish once per year. A value that
        // cannot be read as an int is logged and then treated as a year still to be done.
        if (store->myPlayerData->GetAs<int>("cron_year") == year) {
            return;
        }
    } catch (const InvalidConversionError& e) {
        Log::Error("{}", e.what());
    }
    const auto races = Records(store->races);
    bool unsaved = false;
    for (const auto& race : races) {
        if (race->clonedAsAnnual || race->hideFromCalendar || !race->isAnnual ||
            race->date.Year() >= year) {
            continue;
        }
        std::shared_ptr<Race> clone;
        // The copy is written inside the change, before Commit writes the source, so both succeed
        // or the source stays unmarked. If CloneAsAnnual gives nothing, the source draft is still
        // written and no copy is reported.
        const bool saved = Commit<Race>(race, [&](Race& draft) {
            clone = draft.CloneAsAnnual(year);
            if (!clone) {
                return;
            }
            try {
                Write(clone);
            } catch (...) {
                // Takes the unsaved copy out of the table and clears the pointer, which tells the
                // code after Commit that there is nothing to delete. The rethrow makes Commit drop
                // the source's draft as well.
                store->races.Remove(clone->id);
                clone.reset();
                throw;
            }
        });
        if (!saved) {
            // The source was not marked: the copy goes again so the next run makes it once,
            // and the year stays due for that run.
            if (clone) {
                store->DeleteRace(clone, false);
            }
            unsaved = true;
            continue;
        }
        if (!clone) {
            continue;
        }
        Log::Info("Cloned race {} from year {} as annual to year {}!", race->name,
                  race->date.Year(), clone->date.Year());
    }
    // One failed race keeps the whole year open. The next run walks all races again, and those
    // already marked as cloned are skipped.
    if (unsaved) {
        return;
    }
    store->myPlayerData->Set("cron_year", year);
    store->SavePlayerData(true);
}

TAVRIN_REGISTER_COMPONENT(Cron);

}  // namespace Kelm

// The data store's record factories, saves and deletes: every record of the career is made,
// stored and removed through these.
#include <stdexcept>

#include "Scripts/Content/ContentCreatorUtility.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Vendor.h"

using Engine::Log;

// Puts an empty record with a fresh id into the table and returns the same object, so the caller
// fills in a record the table already holds. Nothing is written to disk here; created stays false,
// which DeleteFrom reads as "no file to remove".
template <typename T>
std::shared_ptr<T> Vendor::AddDraft(Table<T>& table) {
    auto record = std::make_shared<T>();
    record->id = Kelm::DataManagement::GenerateUUID();
    record->created = false;
    // Checked before Set, which would otherwise put the draft in place of the record holding that
    // id.
    if (table.Contains(record->id)) {
        throw std::logic_error("A new record's id " + record->id + " is taken");
    }
    table.Set(record->id, record);
    return record;
}

// Common path of the typed saves. The table entry is set first, so the record is in memory even
// when the file write fails; the returned value speaks for the file alone. A null record gives
// false and changes nothing.
template <typename T>
bool Vendor::SaveInto(Table<T>& table, const std::shared_ptr<T>& record, const char* dataset,
                      bool shouldSync) {
    if (!record) {
        return false;
    }
    table.Set(record->id, record);
    return SaveDataFile(record->id, dataset, record.get(), shouldSync);
}

// Common path of the typed deletes. With noSave the record leaves the table but its file stays.
template <typename T>
void Vendor::DeleteFrom(Table<T>& table, const std::shared_ptr<T>& record, const char* dataset,
                        bool noSave) {
    if (!record) {
        return;
    }
    table.Remove(record->id);
    // A draft never had a file.
    if (!noSave && record->created) {
        // A null data pointer in place of a record is how a delete is passed to SaveDataFile, here
        // always with syncing on.
        SaveDataFile<T>(record->id, dataset, nullptr, true);
    }
}

// --- Factories ----------------------------------------------------------------------

std::shared_ptr<Kelm::Team> Vendor::NewTeam() {
    auto team = AddDraft(teams);
    team->name = "";
    team->inventory = Kelm::Kit::DefaultInventory();
    team->kit = Kelm::Kit::DefaultKit();
    team->ttKit = Kelm::Kit::DefaultTTKit();
    team->lastSalaryRoutine = Engine::DateTime::Now();
    // The opening balance goes through TransactKredos with the StartUp reference instead of being
    // assigned to a field.
    team->TransactKredos(100000, Kelm::KredoTransactionReference::StartUp);
    return team;
}

std::shared_ptr<Kelm::Rider> Vendor::NewRider() {
    auto rider = AddDraft(riders);
    // Without a current player the rider keeps the country and gender a new Rider starts with.
    // This has to come before the hair choice below, which depends on the gender.
    if (myPlayerData) {
        rider->countryCode = myPlayerData->countryCode;
        rider->gender = myPlayerData->gender;
    }
    rider->firstName = "";
    rider->lastName = "";
    const int years = GameRandom::Range(16, 37);
    // Counts a year as 365 days, so 20 years is 7300 days back and the birthday falls a few days
    // off today's date.
    rider->dateOfBirth = Engine::DateTime::Now().AddDays(-365.0 * years);
    rider->stats.fitness = GameRandom::Range(0.08f, 0.1f);
    rider->stats.sprint = 0.5f;
    rider->stats.climb = 0.5f;
    rider->stats.punchy = 0.5f;
    rider->stats.timeTrial = 0.5f;
    if (rider->gender == Kelm::Gender::Female) {
        rider->SetMorph("hair", 16);
    }
    return rider;
}

std::shared_ptr<Kelm::Race> Vendor::NewRace() {
    auto race = AddDraft(races);
    race->SetNewRaceDefaults();
    return race;
}

// Returned by value with no id and no table entry, unlike the other factories: a stage lives
// inside its race, and SaveRace refuses to store one alone.
Kelm::RaceStage Vendor::NewRaceStage(const Engine::DateTime& start) {
    Kelm::RaceStage stage;
    stage.mapId = "RidersParadise";
    stage.routeId = "RidersParadise-Short";
    stage.format = Kelm::RaceFormat::Road;
    // Moves a full day ahead first and rounds afterwards, so the stage starts no earlier than 24
    // hours after start.
    stage.date = RoundUpDate(start.AddDays(1), QuarterHour);
    return stage;
}

std::shared_ptr<Kelm::Staff> Vendor::NewStaff(std::optional<Kelm::Country> fromCountry) {
    // The country passed in wins, then the current player's; with no player, GetCountry is asked
    // with an empty code.
    Kelm::Country country =
        fromCountry ? *fromCountry : GetCountry(myPlayerData ? myPlayerData->countryCode : "");
    // The name is drawn before AddDraft, so an exception here leaves no half-filled staff record
    // in the table.
    const Kelm::FullName name =
        Kelm::ContentCreatorUtility::GetRandomFullName(country, Kelm::Gender::Neutral);
    auto staff = AddDraft(staffs);
    staff->firstName = name.firstName;
    staff->lastName = name.lastName;
    staff->countryCode = country.code;
    staff->yearsOfExperience = 0;
    return staff;
}

std::shared_ptr<Kelm::RaceResult> Vendor::NewRaceResult() {
    return AddDraft(raceResults);
}

std::shared_ptr<Kelm::KitItem> Vendor::NewKitItem() {
    auto item = AddDraft(kitItems);
    // Runs after AddDraft, when the item already has its id. SaveKitItem repeats the call before
    // each write.
    item->SetupKitItem();
    return item;
}

std::shared_ptr<Kelm::Activity> Vendor::NewActivity() {
    return AddDraft(activities);
}

std::shared_ptr<Kelm::Workout> Vendor::NewWorkout() {
    return AddDraft(workouts);
}

// Rounds up to the next multiple of step, counted in ticks. A step of zero or less returns the
// date as it is, which also keeps the modulo below from dividing by zero.
Engine::DateTime Vendor::RoundUpDate(const Engine::DateTime& date, const Engine::TimeSpan& step) {
    const std::int64_t size = step.Ticks();
    if (size <= 0) {
        return date;
    }
    const std::int64_t remainder = date.Ticks() % size;
    if (remainder == 0) {
        return date;
    }
    // With a step of 10 ticks, 23 leaves a remainder of 3 and becomes 23 - 3 + 10 = 30, while 30
    // has returned above unchanged. The date's Kind is carried over.
    return Engine::DateTime(date.Ticks() - remainder + size, date.Kind());
}

// --- Saves --------------------------------------------------------------------------

bool Vendor::SaveTeam(const std::shared_ptr<Kelm::Team>& team, bool shouldSync) {
    if (!team) {
        return false;
    }
    // An empty result means the name is accepted and the record is saved as it stands; otherwise
    // only the name is held back from the file.
    const auto refusal = team->NameRefusal(team->name);
    if (!refusal) {
        const bool saved = SaveInto(teams, team, "teams", shouldSync);
        // Keeps the accepted name for later saves made while the live name is refused. The flag is
        // read after the save, and a team still not marked created gets no stored name.
        if (team->created) {
            team->storedName = team->name;
        }
        return saved;
    }
    // The editor changes the live record as the player types; the rest of the record (money,
    // sponsorships) is still written, under the name the file already holds.
    teams.Set(team->id, team);
    // With no accepted name to fall back on, the file is left alone and the caller gets false,
    // though the table already holds the team.
    if (!team->storedName) {
        Log::Error("Can not save team {}: {}", team->id, *refusal);
        return false;
    }
    // Works on a copy so the name being typed stays in the live record. If the file holds "Alpha"
    // and the live name is refused, the copy is written as "Alpha" with all other fields current.
    Kelm::Team written = *team;
    written.name = *team->storedName;
    return SaveDataFile(team->id, "teams", &written, shouldSync);
}

bool Vendor::SaveRider(const std::shared_ptr<Kelm::Rider>& rider, bool shouldSync) {
    return SaveInto(riders, rider, "riders", shouldSync);
}

bool Vendor::SaveRace(const std::shared_ptr<Kelm::Race>& race, bool shouldSync) {
    if (race && race->type == Kelm::RaceTypes::Stage) {
        // A stage is stored inside its stage race, never on its own.
        Log::Error("Can not save {}: a stage is stored inside its stage race", race->name);
        return false;
    }
    // A null race skips the check above and ends here, where SaveInto turns it into false.
    return SaveInto(races, race, "races", shouldSync);
}

void Vendor::SaveRoute(const std::shared_ptr<Kelm::Route>& route, bool shouldSync) {
    if (!route) {
        return;
    }
    // The map is needed for its own route list and for the sceneId in the table key, so a route
    // without a loaded map is neither registered nor written.
    auto map = maps.Get(route->mapId);
    if (!map) {
        Log::Error("Can not save route {}: its map {} is not loaded", route->id, route->mapId);
        return;
    }
    // A route sits in two tables: the map's, under its plain id, and the store's, under id and
    // scene, such as "r1#s1". DeleteRoute must build the same keys to find it.
    map->routes.Set(route->id, route);
    routes.Set(route->id + "#" + map->sceneId, route);
    SaveDataFile(route->id, "routes", route.get(), shouldSync);
}

void Vendor::SaveStaff(const std::shared_ptr<Kelm::Staff>& staff, bool shouldSync) {
    SaveInto(staffs, staff, "staff", shouldSync);
}

bool Vendor::SaveRaceResult(const std::shared_ptr<Kelm::RaceResult>& raceResult, bool shouldSync) {
    return SaveInto(raceResults, raceResult, "raceresults", shouldSync);
}

void Vendor::SaveKitItem(const std::shared_ptr<Kelm::KitItem>& kitItem, bool shouldSync) {
    // Guards only the setup call; SaveInto handles the null itself.
    if (kitItem) {
        kitItem->SetupKitItem();
    }
    SaveInto(kitItems, kitItem, "kititems", shouldSync);
}

bool Vendor::SaveActivity(const std::shared_ptr<Kelm::Activity>& activity, bool shouldSync) {
    return SaveInto(activities, activity, "activities", shouldSync);
}

void Vendor::SaveWorkout(const std::shared_ptr<Kelm::Workout>& workout, bool shouldSync) {
    SaveInto(workouts, workout, "workouts", shouldSync);
}

bool Vendor::SavePlayerData(bool shouldSync) {
    if (!myPlayerData) {
        Log::Error("Can not save the profile: no current player");
        return false;
    }
    // There is one profile, stored under the fixed name ProfileFile instead of a record id.
    return SaveDataFile(ProfileFile, "player", myPlayerData.get(), shouldSync);
}

// --- Deletes ------------------------------------------------------------------------

void Vendor::DeleteTeam(const std::shared_ptr<Kelm::Team>& team, bool noSave) {
    DeleteFrom(teams, team, "teams", noSave);
}

// Staff are deleted along with the team, while riders outlive it: each one is reset and saved, so
// the change reaches its file. The team goes last, once its Staff() and Riders() have been walked.
void Vendor::DissolveTeam(const std::shared_ptr<Kelm::Team>& team) {
    if (!team) {
        return;
    }
    for (const auto& member : team->Staff()) {
        DeleteStaff(member, false);
    }
    for (const auto& rider : team->Riders()) {
        rider->ResetTeam();
        SaveRider(rider, true);
    }
    DeleteTeam(team, false);
}

void Vendor::DeleteRider(const std::shared_ptr<Kelm::Rider>& rider, bool noSave) {
    DeleteFrom(riders, rider, "riders", noSave);
}

void Vendor::DeleteRace(const std::shared_ptr<Kelm::Race>& race, bool noSave) {
    DeleteFrom(races, race, "races", noSave);
}

void Vendor::DeleteRoute(const std::shared_ptr<Kelm::Route>& route, bool noSave) {
    if (!route) {
        return;
    }
    // The entry in routes can be named only with the map's sceneId, so both removals depend on the
    // map. The file below is named by the route id alone and does not.
    if (auto map = maps.Get(route->mapId)) {
        map->routes.Remove(route->id);
        routes.Remove(route->id + "#" + map->sceneId);
    }
    // The same rule as DeleteFrom, repeated here because a route has two table entries to drop.
    if (!noSave && route->created) {
        SaveDataFile<Kelm::Route>(route->id, "routes", nullptr, true);
    }
}

void Vendor::DeleteStaff(const std::shared_ptr<Kelm::Staff>& staff, bool noSave) {
    DeleteFrom(staffs, staff, "staff", noSave);
}

void Vendor::DeleteKitItem(const std::shared_ptr<Kelm::KitItem>& kitItem, bool noSave) {
    DeleteFrom(kitItems, kitItem, "kititems", noSave);
}

void Vendor::DeleteActivity(const std::shared_ptr<Kelm::Activity>& activity, bool noSave) {
    DeleteFrom(activities, activity, "activities", noSave);
}

void Vendor::DeleteWorkout(const std::shared_ptr<Kelm::Workout>& workout, bool noSave) {
    DeleteFrom(workouts, workout, "workouts", noSave);
}

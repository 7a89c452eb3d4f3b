/*
 * Drives the store's factories, saves, deletes and loading, and compares its tables in memory with
 * the files on disk. A factory returns a draft with created unset and registers it in its table; a
 * test sets created before it expects a file. Saves and deletes are queued, so FlushDataFiles
 * comes before a look at the disk. BecomePlayer picks the account whose folder AccountFile points
 * into, and toSync shows whether a save left something to send.
 */
#include <gtest/gtest.h>

#include <set>

#include "Scripts/Content/Kit.h"
#include "core_data/StoreFixture.h"

using namespace Kelm;
using Engine::FileSystem;
using Engine::LogCapture;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

TEST_F(StoreTest, NewTeamStartsWithItsOwnKitsAndTheStartUpCredit) {
    BecomePlayer(1);
    auto team = store->NewTeam();
    EXPECT_FALSE(team->created);
    EXPECT_EQ(store->teams.Get(team->id), team);
    EXPECT_EQ(team->kredos, 100000);
    ASSERT_EQ(team->transactions.size(), 1u);
    EXPECT_EQ(team->transactions[0].reference, KredoTransactionReference::StartUp);
    EXPECT_EQ(team->inventory, Kit::DefaultInventory());
    // Changing this team's inventory and kit must not reach the shared defaults or the next new
    // team, so a factory has to hand out copies.
    team->inventory.push_back("extra");
    team->kit.bike = "changed";
    EXPECT_NE(Kit::DefaultKit().bike, "changed");
    EXPECT_EQ(store->NewTeam()->inventory, Kit::DefaultInventory());
    EXPECT_EQ(team->ttKit.bike, Kit::DefaultTTKit().bike);
}

TEST_F(StoreTest, NewRiderIsADraftOfTheProfilesCountryAndGender) {
    BecomePlayer(1);
    store->myPlayerData->countryCode = "BE";
    store->myPlayerData->gender = Gender::Female;
    std::set<std::string> ids;
    // Reseeding for each rider covers many random draws in a repeatable way. The set of ids must
    // end with 40 entries, so different seeds may not lead to the same id.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        runtime.Random().Seed(seed);
        auto rider = store->NewRider();
        ids.insert(rider->id);
        EXPECT_FALSE(rider->created);
        EXPECT_EQ(rider->countryCode, "BE");
        EXPECT_EQ(rider->gender, Gender::Female);
        EXPECT_EQ(rider->GetMorph("hair"), 16.0f);
        EXPECT_GE(rider->stats.fitness, 0.08f);
        EXPECT_LE(rider->stats.fitness, 0.1f);
        EXPECT_EQ(rider->stats.climb, 0.5f);
        const double days = (Engine::DateTime::Now() - rider->dateOfBirth).TotalDays();
        // Age is counted in years of 365 days, so a 20-year-old was born 7300 days ago. The
        // tolerance of 0.001 years is almost nine hours and absorbs the time between creation and
        // check.
        const double years = days / 365.0;
        EXPECT_GE(years, 16.0 - 1e-3);
        EXPECT_LE(years, 36.0 + 1e-3);
        EXPECT_NEAR(years, std::round(years), 1e-3) << "whole years of 365 days";
    }
    EXPECT_EQ(ids.size(), 40u);
}

TEST_F(StoreTest, NewRaceAndStageDatesAreQuarterHours) {
    auto race = store->NewRace();
    EXPECT_FALSE(race->created);
    EXPECT_EQ(race->mapId, "RidersParadise");
    EXPECT_EQ(race->routeId, "RidersParadise-Short");
    ASSERT_EQ(race->competitions.size(), 4u);
    EXPECT_EQ(race->competitions[0].name, "General Classification");
    // The date is a day ahead, rounded up to a quarter hour, so it lies between 24 and 24.25 hours
    // away. The small slack below 24 allows for the moments that pass between NewRace and this
    // reading of the clock.
    const auto ahead = race->date - Engine::DateTime::UtcNow();
    EXPECT_GE(ahead.TotalHours(), 24.0 - 1e-6);
    EXPECT_LE(ahead.TotalHours(), 24.25);
    EXPECT_EQ(race->date.Ticks() % Vendor::QuarterHour.Ticks(), 0);

    using DT = Engine::DateTime;
    const auto utc = Engine::DateTimeKind::Utc;
    // One day after 10:07 is 10:07 on 2 March, which rounds up to 10:15. Passing the time in makes
    // the result exact, unlike the race above.
    const RaceStage stage = Vendor::NewRaceStage(DT(2025, 3, 1, 10, 7, 0, utc));
    EXPECT_EQ(stage.date, DT(2025, 3, 2, 10, 15, 0, utc));
    EXPECT_EQ(stage.format, RaceFormat::Road);
    // A time already on a quarter stays put, while one second past it moves to the next quarter,
    // 10:15.
    EXPECT_EQ(Vendor::RoundUpDate(DT(2025, 3, 1, 10, 0, 0, utc), Vendor::QuarterHour),
              DT(2025, 3, 1, 10, 0, 0, utc));
    EXPECT_EQ(Vendor::RoundUpDate(DT(2025, 3, 1, 10, 0, 1, utc), Vendor::QuarterHour),
              DT(2025, 3, 1, 10, 15, 0, utc));
    const DT local(2025, 3, 1, 23, 50, 0, Engine::DateTimeKind::Local);
    // Rounding must carry the kind over, or a local time would later be read as another moment.
    EXPECT_EQ(Vendor::RoundUpDate(local, Vendor::QuarterHour).Kind(), Engine::DateTimeKind::Local);
}

TEST_F(StoreTest, FactoriesRegisterDraftsInTheirTables) {
    EXPECT_EQ(store->raceResults.Get(store->NewRaceResult()->id)->created, false);
    EXPECT_TRUE(store->activities.Contains(store->NewActivity()->id));
    EXPECT_TRUE(store->workouts.Contains(store->NewWorkout()->id));
    auto item = store->NewKitItem();
    EXPECT_TRUE(store->kitItems.Contains(item->id));
    EXPECT_FALSE(item->created);
    // With one first name and one last name for the country, the random choice has a single
    // outcome and the full name can be compared.
    store->massFirstNames = {{"BE", "Jan", "M"}};
    store->massLastNames = {{"BE", "Peeters", "N"}};
    auto staff = store->NewStaff(Country{"Belgium", "BE"});
    EXPECT_EQ(staff->FullName(), "Jan Peeters");
    EXPECT_EQ(staff->countryCode, "BE");
    EXPECT_EQ(staff->yearsOfExperience, 0);
    EXPECT_TRUE(store->staffs.Contains(staff->id));
}

TEST_F(StoreTest, DraftsAreNeverWrittenAndCreatedRecordsAreWrittenOnce) {
    BecomePlayer(4);
    auto team = store->NewTeam();
    team->name = "Kestrel Racing";
    LogCapture log;
    store->SaveTeam(team, true);
    EXPECT_TRUE(log.Contains("Can not save uncreated data item"));
    // Flushed although the save was refused, so that a write queued by mistake would reach the
    // disk before the check. The refused draft stays in its table.
    store->FlushDataFiles();
    EXPECT_FALSE(FileSystem::Exists(AccountFile(4, "teams", team->id)));
    EXPECT_TRUE(store->teams.Contains(team->id));

    team->created = true;
    store->SaveTeam(team, true);
    store->FlushDataFiles();
    EXPECT_TRUE(store->toSync);
    // Cleared by hand so that the next save shows its own effect: the same content must leave the
    // flag down.
    store->toSync = false;
    store->SaveTeam(team, true);
    EXPECT_FALSE(store->toSync) << "an unchanged team is not written again";
    store->FlushDataFiles();
    // The stored file is gzip around the plain JSON text of the record, with nothing added.
    EXPECT_EQ(StoreTest::ReadGzip(AccountFile(4, "teams", team->id)), Engine::Json::ToText(*team));
}

TEST_F(StoreTest, DeletesRemoveFilesOnlyOfCreatedRecords) {
    BecomePlayer(5);
    auto draft = store->NewRider();
    {
        // The capture has its own scope, so requests logged here don't count towards the deletes
        // further down.
        LogCapture log;
        store->DeleteRider(draft);
        EXPECT_FALSE(store->riders.Contains(draft->id));
        EXPECT_FALSE(log.Contains("delete.php")) << "a draft never had a file";
    }
    auto rider = store->NewRider();
    rider->created = true;
    store->SaveRider(rider, false);
    store->FlushDataFiles();
    const fs::path file = AccountFile(5, "riders", rider->id);
    ASSERT_TRUE(FileSystem::IsFile(file));
    {
        LogCapture log;
        store->DeleteRider(rider, true);
        store->FlushDataFiles();
        // The file outlives a delete with the second argument true, even after a flush, and no
        // request goes to the server.
        EXPECT_TRUE(FileSystem::IsFile(file)) << "noSave only forgets the record";
        EXPECT_FALSE(log.Contains("delete.php"));
    }
    // Saved again so that the full delete below starts from a stored record. That one removes the
    // file and logs exactly one request.
    store->SaveRider(rider, false);
    LogCapture log;
    store->DeleteRider(rider);
    store->FlushDataFiles();
    EXPECT_FALSE(FileSystem::Exists(file));
    EXPECT_EQ(log.Count(LogLevel::Info, "/api/v1/delete.php"), 1);
}

TEST_F(StoreTest, TheProfileIsSavedWithoutItsKey) {
    // Saving before BecomePlayer must be reported in the log instead of writing a profile that
    // belongs to no account.
    LogCapture log;
    store->SavePlayerData(true);
    EXPECT_TRUE(log.Contains("no current player"));
    BecomePlayer(11);
    store->myPlayerData->countryCode = "NL";
    store->SavePlayerData(true);
    store->FlushDataFiles();
    const std::string text = ReadGzip(AccountFile(11, "player", "USERDATA"));
    EXPECT_NE(text.find("\"countryCode\":\"NL\""), std::string::npos);
    // The key is kept apart from the profile: it is absent from the JSON text, yet ReadAuthKey
    // still finds it for player 11.
    EXPECT_EQ(text.find("key-11"), std::string::npos);
    EXPECT_EQ(Vendor::ReadAuthKey(11), "key-11");
    EXPECT_TRUE(store->toSync);
}

TEST_F(StoreTest, AStageIsNeverSavedAsARaceOfItsOwn) {
    BecomePlayer(8);
    auto stage = std::make_shared<Race>();
    stage->id = "stage";
    stage->name = "Tour Stage 2";
    // The type is what the refusal rests on. A stage saved as a race would otherwise exist twice,
    // once by itself and once inside its stage race.
    stage->type = RaceTypes::Stage;
    LogCapture log;
    store->SaveRace(stage, true);
    EXPECT_TRUE(log.Contains("a stage is stored inside its stage race"));
    EXPECT_FALSE(store->races.Contains("stage"));
    store->FlushDataFiles();
    EXPECT_FALSE(FileSystem::Exists(AccountFile(8, "races", "stage")));
}

TEST_F(StoreTest, RoutesAreSavedAndDeletedWithTheirMap) {
    BecomePlayer(6);
    auto route = std::make_shared<Route>();
    route->id = "loop";
    route->mapId = "m";
    LogCapture log;
    store->SaveRoute(route, false);
    // The table key joins the route's id with its map's sceneId, here "loop" and "scene" to
    // "loop#scene". Without the map there is no sceneId to build it from, so the save is refused.
    EXPECT_TRUE(log.Contains("its map m is not loaded"));
    EXPECT_FALSE(store->routes.Contains("loop#scene"));
    auto map = std::make_shared<Map>();
    map->id = "m";
    map->sceneId = "scene";
    store->maps.Set("m", map);
    store->SaveRoute(route, false);
    store->FlushDataFiles();
    // One save lands in three places: the map's own routes under "loop", the store's routes under
    // "loop#scene", and a file named by the route id alone. DeleteRoute has to clear all three.
    EXPECT_TRUE(map->routes.Contains("loop"));
    EXPECT_TRUE(store->routes.Contains("loop#scene"));
    EXPECT_TRUE(FileSystem::IsFile(AccountFile(6, "routes", "loop")));
    store->DeleteRoute(route);
    store->FlushDataFiles();
    EXPECT_FALSE(map->routes.Contains("loop"));
    EXPECT_FALSE(store->routes.Contains("loop#scene"));
    EXPECT_FALSE(FileSystem::Exists(AccountFile(6, "routes", "loop")));
}

TEST_F(StoreTest, StoredRacesResultsWorkoutsAndActivitiesLoadBackAndBadFieldsKeepDefaults) {
    BecomePlayer(7);
    auto race = store->NewRace();
    race->created = true;
    race->name = "Classic";
    store->SaveRace(race, false);
    auto workout = store->NewWorkout();
    workout->created = true;
    WorkoutBlock block;
    block.duration = 300;
    workout->AddBlock(block);
    workout->AddBlock(block);
    store->SaveWorkout(workout, false);
    auto activity = store->NewActivity();
    activity->created = true;
    activity->ActivityWaypoints.resize(2);
    store->SaveActivity(activity, false);
    auto result = store->NewRaceResult();
    result->created = true;
    result->race = *race;
    store->SaveRaceResult(result, false);

    // A file with wrong-typed fields, written by something else.
    const fs::path bad = AccountFile(7, "workouts", "bad");
    // The name is a number and the duration a string, both wrong types, while zone is valid. This
    // shows that a bad field costs that field and not its block or the whole workout.
    const std::string badJson = R"({"name": 5, "blocks": [{"duration": "long", "zone": 3}]})";
    WriteGzip(bad, badJson);

    LogCapture log;
    store->LoadAllUserDataFiles();
    ASSERT_TRUE(store->races.Contains(race->id));
    EXPECT_EQ(store->races.Get(race->id)->name, "Classic");
    // The second block keeps position 1, so blocks come back in the order in which AddBlock took
    // them.
    EXPECT_EQ(store->workouts.Get(workout->id)->blocks[1].Index, 1);
    EXPECT_EQ(store->activities.Get(activity->id)->ActivityWaypoints.size(), 2u);
    EXPECT_EQ(store->raceResults.Get(result->id)->race.name, "Classic");
    // The JSON holds no id, so the record is found under the name of its file.
    auto loaded = store->workouts.Get("bad");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name, "");
    ASSERT_EQ(loaded->blocks.size(), 1u);
    EXPECT_EQ(loaded->blocks[0].duration, 0.0f);
    EXPECT_EQ(loaded->blocks[0].zone, 3.0f);
    EXPECT_TRUE(log.Contains("workout bad.name"));
    // The log gives the path down to the field, with the block's index, so a broken file can be
    // repaired by hand.
    EXPECT_TRUE(log.Contains("workout bad.blocks[0].duration"));
    // A rewrite queued during loading would reach the disk here, before the text is compared with
    // the original.
    store->FlushDataFiles();
    EXPECT_EQ(ReadGzip(bad), badJson) << "loading never rewrites the file";
}

}  // namespace

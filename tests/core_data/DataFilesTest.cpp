/*
 * Checks how the store and its helpers keep an account's records as gzipped JSON files: loading,
 * saving, deleting, refusing names, and holding the auth key in a file of its own. The store tests
 * act through SaveDataFile or a load, with BecomePlayer choosing the account whose folder is used.
 * Saves are queued, so a test lets the queue drain, usually with FlushDataFiles, before it looks
 * at a record on disk. toSync shows whether a change was marked to go up, and LogCapture lets
 * refusals and errors be checked by their text. The remaining tests cover file listings,
 * compression, checksums and Unix time.
 */
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Scripts/Core/CompressionHelper.h"
#include "Scripts/Core/MainThreadDispatcher.h"
#include "core_data/StoreFixture.h"
#include "engine/Services/Digest.h"
#include "engine/Services/Gzip.h"
#include "engine/UI/Text.h"
#include "support/FrameWait.h"

using namespace Kelm;
using Engine::FileSystem;
using Engine::LogCapture;
using Engine::LogLevel;
namespace fs = std::filesystem;

TEST_F(StoreTest, LoadAllFollowsTheOrderRepairsRidersAndSkipsBadFiles) {
    InstallAccount("account77", "77");
    BecomePlayer(77);
    auto remote = std::make_shared<KitItem>();
    remote->id = "KitJerseys_1";  // same id as a player's item: must not fail the load
    remote->type = "Remote";
    store->kitItemsRemote.Set(remote->id, remote);
    auto other = std::make_shared<KitItem>();
    other->id = "KitBikes_9";
    store->kitItemsRemote.Set(other->id, other);
    // A rider that exists in memory but has no file: it must be gone afterwards, which shows that
    // loading replaces the set and does not merge into it.
    store->riders.Set("stale", std::make_shared<Rider>());

    LogCapture log;
    store->LoadAllUserDataFiles();

    EXPECT_FALSE(store->riders.Contains("stale"));
    ASSERT_TRUE(store->maps.Contains("Coast"));
    ASSERT_TRUE(store->teams.Contains("team-a"));
    EXPECT_EQ(store->teams.Get("team-a")->id, "team-a");

    auto ok = store->riders.Get("r-ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->stats.fitness, 0.0f);  // NaN
    EXPECT_EQ(ok->stats.fatigue, 1.0f);  // 1.4 clamped
    EXPECT_EQ(ok->role, TeamRole::RoadCaptain);
    auto free = store->riders.Get("r-free");
    ASSERT_TRUE(free);
    EXPECT_EQ(free->role, TeamRole::FreeRider);
    EXPECT_EQ(free->stats.fitness, 0.0f);
    EXPECT_FLOAT_EQ(free->stats.fatigue, 0.3f);
    EXPECT_EQ(store->riders.Size(), 2u);  // not the corrupt, placeholder or dotted files

    // A route is stored under its id joined to its scene by "#", and it is also hung on its map
    // under the plain id.
    EXPECT_TRUE(store->routes.Contains("route-1#CoastScene"));
    EXPECT_TRUE(store->maps.Get("Coast")->routes.Contains("route-1"));
    EXPECT_EQ(store->routes.Size(), 1u);
    EXPECT_TRUE(store->races.Contains("race-1"));
    EXPECT_FALSE(store->races.Contains("race-bad"));
    EXPECT_EQ(store->kitItems.Size(), 2u);
    EXPECT_EQ(store->kitItems.Get("KitJerseys_1")->id, "KitJerseys_1");

    // The total matches the three named errors below, so no other file raised one. The empty
    // placeholder is passed over without a line at any level.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "r-corrupt"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "route-lost"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "race-bad"), 1);
    for (const auto& line : log.Lines()) {
        EXPECT_THAT(line.text, ::testing::Not(::testing::HasSubstr("r-empty")));
    }
}

TEST_F(StoreTest, LoadDataFileOfAMissingFileLogsThePath) {
    BecomePlayer(5);
    LogCapture log;
    store->LoadDataFile("nothing", "riders");
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not load file: "), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, AccountFile(5, "riders", "nothing").string()), 1);
}

TEST_F(StoreTest, SaveWritesOnlyChangedBytesAndMarksForSync) {
    BecomePlayer(3);
    Rider rider;
    rider.teamId = "t";
    const fs::path file = AccountFile(3, "riders", "r1");

    store->SaveDataFile("r1", "riders", &rider, true);
    store->FlushDataFiles();
    EXPECT_TRUE(store->toSync) << "the write is on disk";
    ASSERT_TRUE(FileSystem::IsFile(file));
    EXPECT_EQ(ReadGzip(file), Engine::Json::ToText(rider));
    auto bytes = FileSystem::ReadFile(file);
    // The file holds exactly the gzip of the JSON text. Compression gives equal bytes for equal
    // text, and this is what lets an unchanged record be recognised by its bytes.
    EXPECT_EQ(bytes.Value(), Engine::Gzip::Compress(Engine::Json::ToText(rider)));

    store->toSync = false;
    // Content cannot show whether a file was replaced by an identical one, but a replacement has
    // another inode number. A missing file gives 0.
    const auto inode = [&file] {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    const ino_t written = inode();
    // False means that the file already held these bytes and was left alone.
    EXPECT_FALSE(Vendor::WriteFileIfDifferent(file, bytes.Value()));
    store->SaveDataFile("r1", "riders", &rider, true);
    EXPECT_FALSE(store->toSync) << "an unchanged record is neither written nor synced";
    store->FlushDataFiles();
    EXPECT_EQ(inode(), written) << "the file was not replaced";

    rider.teamId = "u";
    // The last argument asks for the sync mark: with false the changed record is still written,
    // but toSync stays off.
    store->SaveDataFile("r1", "riders", &rider, false);
    EXPECT_FALSE(store->toSync);
    store->FlushDataFiles();
    EXPECT_NE(inode(), written) << "changed bytes are written";
    EXPECT_EQ(ReadGzip(file), Engine::Json::ToText(rider));
    // The record has to change once more, because an unchanged one would be skipped and would not
    // set the mark.
    rider.teamId = "v";
    store->SaveDataFile("r1", "riders", &rider, true);
    store->FlushDataFiles();
    EXPECT_TRUE(store->toSync);
}

// Saves go to the background writer: none is lost, each file ends at its last version, a
// delete after a save wins, and the store drains the queue before it reads files back, before
// a sync and when it goes.
TEST_F(StoreTest, QueuedSavesAreAllOnDiskWhenTheStoreReadsSyncsOrGoes) {
    BecomePlayer(12);
    std::vector<Rider> squad(40);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < squad.size(); ++i) {
            // The same Rider objects are changed for the next round while earlier saves may still
            // be queued, so a save must not depend on its record staying as it was after the call.
            squad[i].teamId = "team-" + std::to_string(round);
            store->SaveDataFile("r" + std::to_string(i), "riders", &squad[i], true);
        }
    }
    // A null record means delete. The type is spelled out because a null pointer gives the
    // template nothing to deduce it from.
    store->SaveDataFile<Rider>("r7", "riders", nullptr, false);  // queued after its saves
    store->LoadAllUserDataFiles();
    EXPECT_TRUE(store->toSync);
    // Of the 40 riders saved, one was deleted afterwards. Their files must hold "team-2", the
    // value of the last round, as the comparison with squad shows.
    EXPECT_EQ(store->riders.Size(), 39u);
    EXPECT_FALSE(store->riders.Contains("r7"));
    for (std::size_t i = 0; i < squad.size(); ++i) {
        if (i != 7)
            EXPECT_EQ(ReadGzip(AccountFile(12, "riders", "r" + std::to_string(i))),
                      Engine::Json::ToText(squad[i]));
    }

    // Saved again after a delete: the file is back.
    store->SaveDataFile("r7", "riders", &squad[7], false);
    store->Sync();
    EXPECT_TRUE(FileSystem::IsFile(AccountFile(12, "riders", "r7")));

    Rider late;
    late.teamId = "late";
    store->SaveDataFile("late", "riders", &late, false);
    // There is no flush before this: destroying the object has to write out the save that is still
    // queued.
    runtime.DestroyImmediate(*object);
    EXPECT_EQ(ReadGzip(AccountFile(12, "riders", "late")), Engine::Json::ToText(late));
}

TEST_F(StoreTest, AFailedWriteIsShownAsANoticeAndKeepsTheRecord) {
    BecomePlayer(9);
    // A folder where the file should go: the file cannot be replaced.
    fs::create_directories(AccountFile(9, "riders", "r1"));
    // The container's notice dialog, down to its message text.
    auto notice = runtime.CreateObject("Notice", storeUI->transform);
    auto panel = runtime.CreateObject("Panel", &notice->transform);
    auto message = runtime.CreateObject("Message", &panel->transform)->AddComponent<Engine::Text>();
    auto rider = std::make_shared<Rider>();
    store->riders.Set("r1", rider);
    LogCapture log;
    store->SaveDataFile("r1", "riders", rider.get(), true);
    store->FlushDataFiles();  // the write fails on the writer; the flush reports it
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(message->text.rfind("Save error: ", 0), 0u) << message->text;
    EXPECT_TRUE(log.Contains("HIDE loading"));
    // The failed write does not cost the player the record: the same object is still in the store.
    EXPECT_EQ(store->riders.Get("r1"), rider);
    // Nothing new was stored, so nothing is marked to go up, also at the end of the frame.
    EXPECT_FALSE(store->toSync);
    auto sync = object->GetComponent<SyncUserData>();
    // The count is taken before the frame runs, because the end of a frame turns a set mark into a
    // sync and clears the trace of it in toSync.
    const int syncs = sync->SyncRequests();
    runtime.Step();
    EXPECT_EQ(sync->SyncRequests(), syncs);

    // Once the file can be written, the next save of the record marks it.
    fs::remove(AccountFile(9, "riders", "r1"));
    // The rider has not changed since the failed save. If the failed attempt were remembered as
    // stored, this save would be skipped as unchanged and the file would stay missing.
    store->SaveDataFile("r1", "riders", rider.get(), true);
    store->FlushDataFiles();
    EXPECT_TRUE(FileSystem::IsFile(AccountFile(9, "riders", "r1")));
    EXPECT_TRUE(store->toSync);
}

TEST_F(StoreTest, SaveRefusalsWriteNothing) {
    BecomePlayer(4);
    Rider rider;
    Rider draft;
    draft.created = false;
    struct Case {
        std::string file, dataset;
        const Rider* record;
        LogLevel level;
        std::string message;
    };
    // Bad file names and uncreated records are logged as errors, bad datasets as warnings. The
    // names with control characters are built with an explicit length, since a plain literal would
    // end at the zero byte.
    const std::vector<Case> cases = {
        {"", "riders", &rider, LogLevel::Error, "Can not save nameless file"},
        {"r", "riders", &draft, LogLevel::Error, "Can not save uncreated data item"},
        {"r", "a.b", &rider, LogLevel::Warning, "Can't save file to invalid dataset a.b."},
        {"r", "../x", &rider, LogLevel::Warning, "Can't save file to invalid dataset ../x."},
        {"r", "a/b", &rider, LogLevel::Warning, "Can't save file to invalid dataset a/b."},
        {"..", "riders", &rider, LogLevel::Error, "Refused file name"},
        {".", "riders", &rider, LogLevel::Error, "Refused file name"},
        {"../../escape", "riders", &rider, LogLevel::Error, "Refused file name"},
        {std::string("a\x01", 2), "riders", &rider, LogLevel::Error, "Refused file name"},
        {std::string("a\0b", 3), "riders", &rider, LogLevel::Error, "Refused file name"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of 1 belongs to this case alone.
        LogCapture log;
        store->SaveDataFile(c.file, c.dataset, c.record, true);
        EXPECT_EQ(log.Count(c.level, c.message), 1) << c.message;
        EXPECT_FALSE(store->toSync);
    }
    // Not even the account's folder exists, so the refusal comes before any directory is created.
    EXPECT_FALSE(FileSystem::Exists(DataManagement::GetUserDataPath(4)));
    EXPECT_FALSE(FileSystem::Exists(data.Path() / "escape"));

    // The loader skips names with a dot, so a record id with one is refused on save.
    LogCapture dotted;
    store->SaveDataFile("r.1", "riders", &rider, true);
    EXPECT_EQ(dotted.Count(LogLevel::Error, "a data file's name holds no \".\""), 1);
    EXPECT_FALSE(FileSystem::Exists(DataManagement::GetUserDataPath(4)));
    EXPECT_FALSE(store->toSync);

    // A space is allowed in a dataset name, and the save creates the folder. This also shows that
    // the refusals above were not caused by the account or the record.
    store->SaveDataFile("r", "two words", &rider, true);
    store->FlushDataFiles();
    EXPECT_TRUE(FileSystem::IsFile(AccountFile(4, "two words", "r")));
}

TEST_F(StoreTest, DeleteRefusalsDeleteNothingAndPostNothing) {
    BecomePlayer(4);
    Rider rider;
    // A real file is put in place first, so that the last check can show that none of the refused
    // deletes touched it.
    store->SaveDataFile("r", "riders", &rider, false);
    store->FlushDataFiles();
    ASSERT_TRUE(FileSystem::IsFile(AccountFile(4, "riders", "r")));
    struct Case {
        std::string file, dataset;
        LogLevel level;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "riders", LogLevel::Error, "Can not save nameless file"},
        {"r", "a.b", LogLevel::Warning, "Can't save file to invalid dataset a.b."},
        {"r", "", LogLevel::Warning, "Can't save file to invalid dataset ."},
        {"r.b", "riders", LogLevel::Error, "a data file's name holds no \".\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The delete asks for the server to be told as well, so the absence of a POST line shows
        // that a refusal stops both halves of the work.
        store->SaveDataFile<Rider>(c.file, c.dataset, nullptr, true);
        EXPECT_EQ(log.Count(c.level, c.message), 1) << c.message;
        EXPECT_FALSE(log.Contains("POST Request sent to")) << c.message;
        EXPECT_FALSE(store->toSync);
    }
    EXPECT_TRUE(FileSystem::IsFile(AccountFile(4, "riders", "r")));
}

TEST_F(StoreTest, UnsafeNamesAreNeverReadOrDeleted) {
    BecomePlayer(8);
    // This file lies beside the account folders. From the account's riders folder "../../secret"
    // leads to it, and so does "secret" in the dataset "..".
    const fs::path outside = DataManagement::GetUserRootPath() / "secret";
    WriteGzip(outside, "{}");
    LogCapture log;
    store->LoadDataFile("../../secret", "riders");
    store->LoadDataFile("secret", "..");
    store->SaveDataFile<Rider>("../../secret", "riders", nullptr, true);
    store->SaveDataFile<Rider>("secret", "..", nullptr, true);
    // Both loads and the first delete are refused by file name. The second delete stops earlier,
    // at the dataset check, and its message ends in three dots: two from the name ".." and one
    // closing the sentence.
    EXPECT_EQ(log.Count(LogLevel::Error, "Refused file name"), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Can't save file to invalid dataset ..."), 1);
    EXPECT_TRUE(FileSystem::IsFile(outside));
    EXPECT_FALSE(log.Contains("POST Request sent to"));
}

TEST_F(StoreTest, DeletingSendsTheRequestEvenWhenTheFileIsGone) {
    // A web service that cannot be reached: nothing listens on port 1.
    setenv("TAVRIN_WEB_URL", "http://127.0.0.1:1", 1);
    BecomePlayer(6);
    Rider rider;
    store->SaveDataFile("r1", "riders", &rider, false);
    store->FlushDataFiles();
    ASSERT_TRUE(FileSystem::IsFile(AccountFile(6, "riders", "r1")));
    // The first round deletes a file that exists, the second finds it already gone; the request
    // must go out both times, so that a server copy is removed as well.
    for (int round = 0; round < 2; ++round) {
        // Reset in each round, or the mark left by the round before would satisfy the check at the
        // end.
        store->toSync = false;
        LogCapture log;
        store->SaveDataFile<Rider>("r1", "riders", nullptr, true);
        store->FlushDataFiles();
        EXPECT_FALSE(FileSystem::Exists(AccountFile(6, "riders", "r1")));
        EXPECT_TRUE(log.Contains("POST Request sent to http://127.0.0.1:1/api/v1/delete.php"));
        const int syncs = object->GetComponent<SyncUserData>()->SyncRequests();
        // The reply is handled while frames run, so the test steps the runtime until the error
        // appears. Response code 0 stands for no answer from a server.
        EXPECT_TRUE(RunFramesUntil(runtime, [&] { return log.Contains("Error sync-deleting"); }));
        EXPECT_EQ(log.Count(LogLevel::Error,
                            "Error sync-deleting file riders/r1. Response code: 0, Data: "),
                  1);
        // The reply marks a change for sync, which the end of the frame turns into a sync.
        EXPECT_TRUE(store->toSync || object->GetComponent<SyncUserData>()->SyncRequests() > syncs);
        EXPECT_FALSE(log.Contains("key-6")) << "the auth key is never logged";
    }
    // The environment belongs to the whole process; left set, the unreachable address would also
    // apply to tests that run later.
    unsetenv("TAVRIN_WEB_URL");
}

TEST_F(StoreTest, AnOldProfileHasItsAuthKeyMovedOut) {
    InstallAccount("account77", "77");
    LogCapture log;
    // Loading is what triggers the move: the installed profile still has the key inside its JSON,
    // and after this call the key is in a separate file.
    store->LoadSavedPlayer(77);
    ASSERT_EQ(store->savedPlayers.count(77), 1u);
    EXPECT_EQ(store->savedPlayers[77]->auth, "old-key-123");

    const fs::path key = DataManagement::GetUserDataPath(77) / Vendor::AuthKeyFile;
    EXPECT_EQ(FileSystem::ReadText(key).Value(), "old-key-123");
    // The mask keeps the read, write and execute bits of owner, group and others. They must be
    // exactly read and write for the owner, so other users of the machine cannot read the key.
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string profile = ReadGzip(AccountFile(77, "player", "USERDATA"));
    // The name of the field must be gone too, not just its value.
    EXPECT_THAT(profile, ::testing::Not(::testing::HasSubstr("auth")));
    EXPECT_THAT(profile, ::testing::HasSubstr("rider@example.com")) << "other keys are kept";
    EXPECT_FALSE(log.Contains("old-key-123"));

    // The key file is not a data file and is left out of every listing.
    EXPECT_TRUE(DataManagement::GetDataFiles(DataManagement::GetUserDataPath(77)).empty());

    // A later save keeps the key out of the JSON and in the key file.
    store->myPlayerData = store->savedPlayers[77];
    store->myPlayerData->auth = "new-key";
    store->SaveDataFile(Vendor::ProfileFile, "player", store->myPlayerData.get(), true);
    EXPECT_THAT(ReadGzip(AccountFile(77, "player", "USERDATA")),
                ::testing::Not(::testing::HasSubstr("auth")));
    EXPECT_EQ(Vendor::ReadAuthKey(77), "new-key");
    // Reading back joins the two files again: the profile supplies the id and other fields, the
    // key file supplies auth.
    store->LoadDataFile("USERDATA", "player");
    EXPECT_EQ(store->myPlayerData->auth, "new-key");
    EXPECT_EQ(store->myPlayerData->id, 77);
}

TEST_F(StoreTest, AnAuthKeyThatCannotBeStoredStaysInTheProfileFile) {
    InstallAccount("account77", "77");
    // Something in the way of the key file: the key cannot be moved there.
    fs::create_directories(DataManagement::GetUserDataPath(77) / Vendor::AuthKeyFile);
    LogCapture log;
    // The order of the move matters here: the key has to be stored before it is taken out of the
    // profile. When storing fails, the profile must stay as it was, and the account still loads
    // with its key in memory.
    store->LoadSavedPlayer(77);
    ASSERT_EQ(store->savedPlayers.count(77), 1u);
    EXPECT_EQ(store->savedPlayers[77]->auth, "old-key-123");
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not store the account's auth key"), 1);
    EXPECT_THAT(ReadGzip(AccountFile(77, "player", "USERDATA")),
                ::testing::HasSubstr("old-key-123"))
        << "the only stored copy of the key is not thrown away";
    EXPECT_FALSE(log.Contains("old-key-123"));
}

TEST_F(StoreTest, AProfileReadWithoutACurrentAccountKeepsItsKeyBesideItsOwnFolder) {
    ASSERT_FALSE(store->myPlayerData);
    LogCapture log;
    // No account is current, so the id inside the JSON decides where the key goes: 31, not the 0
    // that stands for no account.
    store->HandlePlayerJson("USERDATA", R"({"id": 31, "auth": "key-31"})");
    ASSERT_TRUE(store->myPlayerData);
    EXPECT_EQ(store->myPlayerData->id, 31);
    EXPECT_EQ(store->myPlayerData->auth, "key-31");
    EXPECT_EQ(Vendor::ReadAuthKey(31), "key-31");
    EXPECT_FALSE(FileSystem::Exists(DataManagement::GetUserDataPath(0)))
        << "no key file for an account that is not this one";
    EXPECT_FALSE(log.Contains("key-31"));

    // With a current account, a key already stored for it wins over an embedded one.
    store->HandlePlayerJson("USERDATA", R"({"id": 31, "auth": "stale"})");
    EXPECT_EQ(store->myPlayerData->auth, "key-31");
    EXPECT_EQ(Vendor::ReadAuthKey(31), "key-31");
}

TEST(DataManagementTest, SavedUsersAreCanonicalWholeNumberFolders) {
    TempDir dir;
    FileSystem::SetDataFolder(dir.Path());
    EXPECT_TRUE(DataManagement::GetUsersSaved().empty());
    // Only names that are the plain spelling of an int count: "007" would be written back as "7",
    // and 99999999999 does not fit into an int. A negative number passes.
    for (const char* name : {"12", "abc", "007", "99999999999", "-3"}) {
        fs::create_directories(DataManagement::GetUserRootPath() / name);
    }
    auto ids = DataManagement::GetUsersSaved();
    // Directory entries come in no fixed order, so they are sorted before the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{-3, 12}));
    // The data folder is a setting shared by the process; it is put back so that later tests do
    // not use this temporary directory.
    FileSystem::SetDataFolder(std::nullopt);
}

TEST(DataManagementTest, NamesAndIds) {
    // The empty string passes, while the store refuses an empty dataset, so that refusal needs a
    // check of its own. Spaces and commas pass too, despite the name; dots, slashes and hyphens do
    // not.
    EXPECT_TRUE(DataManagement::IsAlphaNumeric(""));
    EXPECT_TRUE(DataManagement::IsAlphaNumeric("two words, more"));
    EXPECT_FALSE(DataManagement::IsAlphaNumeric("a.b"));
    EXPECT_FALSE(DataManagement::IsAlphaNumeric("a/b"));
    EXPECT_FALSE(DataManagement::IsAlphaNumeric("a-b"));
    const std::string id = DataManagement::GenerateUUID();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_THAT(id, ::testing::MatchesRegex(
                        "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    EXPECT_NE(id, DataManagement::GenerateUUID());
    EXPECT_TRUE(DataManagement::IsValidUUID(id));
    EXPECT_FALSE(DataManagement::IsValidUUID("a.b"));
    // The characters are valid hex digits, but 50 of them do not make a UUID.
    EXPECT_FALSE(DataManagement::IsValidUUID(std::string(50, 'a')));
}

TEST(DataManagementTest, DotFilesAreNotDataFiles) {
    TempDir dir;
    ASSERT_TRUE(FileSystem::WriteText(dir / "record", "x"));
    ASSERT_TRUE(FileSystem::WriteText(dir / "record.bak", "y"));
    const auto files = DataManagement::GetDataFiles(dir.Path());
    ASSERT_EQ(files.size(), 1u);
    // The listing is keyed by file name, and each entry carries the SHA-1 of the content and the
    // modification time.
    EXPECT_EQ(files.at("record").sha1, Engine::Digest::Sha1Hex(std::string_view("x")));
    EXPECT_GT(files.at("record").mtime, 0);
    EXPECT_EQ(DataManagement::GetFilesInDir(dir.Path()), std::vector<fs::path>{dir / "record"});
    EXPECT_EQ(DataManagement::CalculateMD5(dir / "record"),
              Engine::Digest::Md5Hex(std::string_view("x")));
    // A missing directory gives an empty listing and does not throw.
    EXPECT_TRUE(DataManagement::GetDataFiles(dir / "missing").empty());
}

// With a hash cache, a listing equals the plain one, hashes a file once while it stays the
// same, and sees a rewrite of the same size.
TEST(DataManagementTest, ListingWithHashCacheMatchesAndFollowsRewrites) {
    TempDir dir;
    for (const char* name : {"a", "b", "c.tmp"})
        ASSERT_TRUE(FileSystem::WriteText(dir / name, std::string("content of ") + name));
    DataFileHashes hashes;
    auto plain = DataManagement::GetDataFiles(dir.Path());
    auto cached = DataManagement::GetDataFiles(dir.Path(), &hashes);
    // "c.tmp" has a dot in its name and is left out, both of the listing and of the cache.
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(hashes.Size(), 2u);
    for (const auto& [name, entry] : plain) {
        EXPECT_EQ(cached.at(name).sha1, entry.sha1);
        EXPECT_EQ(cached.at(name).mtime, entry.mtime);
    }
    EXPECT_EQ(DataManagement::GetDataFiles(dir.Path(), &hashes).at("a").sha1, plain.at("a").sha1);
    // The new text has as many characters as the old "content of a", so a cache that compared
    // sizes alone would return the old hash.
    ASSERT_TRUE(FileSystem::WriteText(dir / "a", "content of z"));  // same size
    EXPECT_EQ(DataManagement::GetDataFiles(dir.Path(), &hashes).at("a").sha1,
              Engine::Digest::Sha1Hex(std::string_view("content of z")));
    EXPECT_EQ(DataManagement::GetDataFileNames(dir.Path()), (std::vector<std::string>{"a", "b"}));
}

TEST(Compression, IdenticalTextGivesIdenticalBytes) {
    const std::string text = R"({"firstName":"Zoë","props":{}})";
    const auto first = CompressString::StringCompressor::Compress(text);
    EXPECT_EQ(first, CompressString::StringCompressor::Compress(text));
    EXPECT_EQ(first, Vendor::GzipCompress(text));
    EXPECT_EQ(CompressString::StringCompressor::Decompress(first), text);
    // In a gzip header byte 3 holds the flags and bytes 4 to 7 the modification time. A name or a
    // time stamp there could make equal text give different bytes, and unchanged records would
    // then be written and synced again.
    EXPECT_EQ(first[3], 0) << "no file name in the header";
    EXPECT_EQ(first[4] | first[5] | first[6] | first[7], 0) << "zero time stamp";
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_THROW(Vendor::GzipDecompress(junk), std::runtime_error);
}

TEST(Compression, WorkerFormsReturnTheSameBytes) {
    Engine::Runtime runtime;
    MainThreadDispatcher::Bootstrap();
    const std::string text = "route spline";
    auto task = CompressionHelper::GzipCompressAsync(text);
    // The task forms finish on a worker, so waiting is enough and no frame has to run. The
    // callback forms below deliver on the main thread and need frames.
    task.Wait();
    EXPECT_EQ(task.Result(), CompressString::StringCompressor::Compress(text));
    auto back = CompressionHelper::GzipDecompressAsync(task.Result());
    back.Wait();
    EXPECT_EQ(back.Result(), text);
    auto bad = CompressionHelper::GzipDecompressAsync({9, 9});
    // Waiting on a failed task does not throw here; the failure shows in IsFaulted.
    bad.Wait();
    EXPECT_TRUE(bad.IsFaulted());

    std::string received;
    CompressionHelper::GzipCompress(text, [&](std::vector<std::uint8_t> bytes) {
        EXPECT_TRUE(MainThreadDispatcher::IsMainThread());
        received = CompressString::StringCompressor::Decompress(bytes);
    });
    EXPECT_TRUE(RunFramesUntil(runtime, [&] { return !received.empty(); }));
    EXPECT_EQ(received, text);

    LogCapture log;
    bool called = false;
    CompressionHelper::GzipDecompress({1, 2}, [&](std::string) { called = true; });
    // On failure the callback is not called, so the logged error is the one sign that the work has
    // ended.
    EXPECT_TRUE(RunFramesUntil(runtime, [&] { return log.Count(LogLevel::Error) > 0; }));
    EXPECT_FALSE(called);
}

TEST(Checksums, TextDigestCountsNonAsciiAsQuestionMarks) {
    EXPECT_EQ(Vendor::GetMD5checksum(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Vendor::GetMD5checksum(std::string_view("Zoë")),
              Engine::Digest::Md5Hex(std::string_view("Zo?")));
    // A character beyond the basic plane is one character: one question mark.
    EXPECT_EQ(Vendor::GetMD5checksum(std::string_view("a\xF0\x9F\x98\x80"
                                                      "b")),
              Engine::Digest::Md5Hex(std::string_view("a?b")));
    EXPECT_EQ(Vendor::GetMD5checksum(std::string_view("\xE2\x82\xAC"
                                                      "5")),
              Engine::Digest::Md5Hex(std::string_view("?5")));
}

TEST(UnixTime, WholeAndFractionalSeconds) {
    using Engine::DateTime;
    using Engine::DateTimeKind;
    EXPECT_EQ(Vendor::DateTimeToUnixTimeStampInt(DateTime(1970, 1, 1, 0, 0, 10, DateTimeKind::Utc)),
              10);
    const DateTime utc = DateTime::UtcNow();
    // With the second argument true the date is taken as local time, and it must give the same
    // stamp as the same moment in UTC.
    EXPECT_EQ(Vendor::DateTimeToUnixTimeStampInt(utc.ToLocalTime(), true),
              Vendor::DateTimeToUnixTimeStampInt(utc));
    // Today's dates keep their seconds (a float would round them to minutes).
    const DateTime today(2025, 6, 1, 12, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(Vendor::DateTimeToUnixTimeStamp(today.AddSeconds(1)) -
                  Vendor::DateTimeToUnixTimeStamp(today),
              1.0);
    // Half a second is exact in a double at this size, so the values can be compared for equality.
    EXPECT_EQ(Vendor::DateTimeToUnixTimeStampDouble(today.AddMilliseconds(500)), 1748779200.5);
    EXPECT_EQ(Vendor::Timestamp(), std::floor(Vendor::Timestamp()));
}

// The cloud sync through the game's own sync component against the real web service.
#include <sys/socket.h>

#include <fstream>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"

#include "engine/Services/ContentIndex.h"
#include "engine/Services/Gzip.h"
#include "web/WebFixture.h"

namespace {

namespace fs = std::filesystem;

// The helpers work on the account's files on disk, where the sync finds them. FileOf resolves
// against the device last given to UseDevice, so a path or a Files() result belongs to the device
// that was current at the call.
class SyncTest : public WebTest {
protected:
    // A file that cannot be read comes back as an empty vector, the same as an empty file; tests
    // that care whether a file exists check that separately.
    static std::vector<std::uint8_t> Bytes(const fs::path& file) {
        auto bytes = Engine::FileSystem::ReadFile(file);
        return bytes ? bytes.Value() : std::vector<std::uint8_t>();
    }
    // Writes the rider straight to disk in its stored form, gzipped JSON, without going through
    // the store, so the service learns of it from the next sync. A failed ASSERT in here leaves
    // this helper only, not the test that called it.
    static void WriteRider(int userId, const std::string& id, const std::string& name) {
        Kelm::Rider rider;
        rider.firstName = name;
        const fs::path file = FileOf(userId, "riders", id);
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(Engine::FileSystem::WriteFile(
            file, Engine::Gzip::Compress(Engine::Json::ToText(rider))));
    }
    // Starts a sync of the account, saves its rider "r" once the log shows `saveAfter` (at
    // once when empty), and checks that the saved file stays and goes up with the next sync.
    void ExpectSavedDuringSyncIsKept(int id, const std::string& auth,
                                     const std::string& saveAfter) {
        // Capturing starts before the sync does, so a `saveAfter` line logged early is not missed.
        Engine::LogCapture log;
        std::optional<bool> outcome;
        sync->Sync(id, auth, [&](bool result, std::optional<std::string>) { outcome = result; });
        // With an empty `saveAfter` nothing is pumped between the start of the sync and the save
        // below.
        if (!saveAfter.empty())
            ASSERT_TRUE(Pump([&] { return log.Contains(saveAfter); }));
        WriteRider(id, "r", "Saved just now");
        const auto saved = Bytes(FileOf(id, "riders", "r"));
        // Read before the sync ends, so that a request raised for the kept file shows as a higher
        // count afterwards.
        const int syncs = sync->SyncRequests();
        ASSERT_TRUE(Pump([&] { return outcome.has_value(); }));
        runtime.Step();
        // Compared by bytes and not by existence: a download written over the save would leave a
        // file here too, only with other contents.
        EXPECT_EQ(Bytes(FileOf(id, "riders", "r")), saved);
        EXPECT_TRUE(log.Contains("Kept the local r of dataset riders"));
        EXPECT_GT(sync->SyncRequests(), syncs) << "the kept file goes up with the next sync";
    }
    // The files of the account on the current device, by dataset/name.
    static std::map<std::string, std::vector<std::uint8_t>> Files(int userId) {
        // Holds what the manifest names, under keys such as "riders/rider-1". Comparing two of
        // these maps therefore checks the set of files and the bytes of each at once.
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& [dataset, listing] : Kelm::DataManagement::GetManifest(userId)) {
            for (const auto& [name, info] : listing)
                files[dataset + "/" + name] = Bytes(FileOf(userId, dataset, name));
        }
        return files;
    }
};

TEST_F(SyncTest, TheFirstSyncDeliversTheSeed) {
    const auto [id, auth] = Join("seed@example.org");
    Engine::LogCapture log;
    const auto [result, error] = SyncAccount(id, auth);
    ASSERT_TRUE(result) << error.value_or("");
    // A new account has no files on the device, so the plan has nothing to send and the whole seed
    // is on the download side.
    EXPECT_TRUE(log.Contains("*SYNC* Uploading 0 file(s). Downloading "));
    const auto files = Files(id);
    EXPECT_TRUE(files.contains("misc/TUNER"));
    for (const char* file :
         {"maps/RidersParadise", "routes/RidersParadise-Short", "races/RidersParadise-Classic",
          "races/RidersParadise-Tour", "maps/HighRidge", "routes/HighRidge-Flat",
          "routes/HighRidge-Summit", "races/HighRidge-Classic", "races/HighRidge-SummitFinish"})
        EXPECT_TRUE(files.contains(file)) << file;

    // The profile is the game's own record of the registration data.
    store->LoadSavedPlayer(id);
    // The ASSERT guards the at() below, which would throw for a player that was not loaded.
    ASSERT_TRUE(store->savedPlayers.contains(id));
    const auto& profile = *store->savedPlayers.at(id);
    EXPECT_EQ(profile.username, "seed@example.org");
    EXPECT_EQ(profile.FullName(), "Ada Lind");
    EXPECT_EQ(profile.gender, Kelm::Gender::Female);
    EXPECT_EQ(profile.countryCode, "UK");
    EXPECT_EQ(profile.weight, 62);
    // 3.4 has no exact float form, so the comparison allows for rounding in the last places.
    EXPECT_FLOAT_EQ(profile.ftp, 3.4f);
    EXPECT_GT(profile.joined, 0);

    // The store reads the delivered world.
    store->myPlayerData = store->savedPlayers.at(id);
    store->LoadAllUserDataFiles();
    EXPECT_TRUE(store->maps.Contains("RidersParadise"));
    // Each shipped route once.
    EXPECT_EQ(store->routes.Size(),
              Engine::ContentIndex::Instance().Names("records/routes").size());
    auto classic = store->races.Get("RidersParadise-Classic");
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->type, Kelm::RaceTypes::OneDayRace);
    EXPECT_TRUE(classic->route());
    auto tour = store->races.Get("RidersParadise-Tour");
    ASSERT_TRUE(tour);
    EXPECT_EQ(tour->type, Kelm::RaceTypes::StageRace);
    EXPECT_EQ(tour->StageCount(), 3);

    // The career's seasons are the built-in season file, and the store reads them.
    ASSERT_TRUE(files.contains("misc/CAREER"));
    auto builtIn = Engine::FileSystem::ReadText(Engine::ContentIndex::DefaultRoot() / "data" /
                                                "career-seasons.json");
    ASSERT_TRUE(builtIn);
    // The delivered file is gzipped while the built-in one is plain text, so it is unpacked before
    // the two are compared.
    auto delivered = Engine::Gzip::DecompressText(files.at("misc/CAREER"), 1 << 24);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered.Value(), builtIn.Value());
    store->LoadCareer();
    EXPECT_FALSE(log.Contains("Could not load career seasons file"));
    EXPECT_FALSE(log.Contains("Could not read career seasons file"));
    const auto seasons = Engine::Json::Parse(builtIn.Value());
    ASSERT_TRUE(seasons && seasons.Value().is_array());
    // The expected count comes from the season file itself, so adding a season needs no change
    // here. The check below is still needed: with no seasons on either side, 0 equals 0 and this
    // one would pass.
    EXPECT_EQ(store->careerSeasons.size(), seasons.Value().size());
    EXPECT_FALSE(store->careerSeasons.empty());

    // In step now: the next sync sends nothing further.
    log.Clear();
    // The log was cleared just before, so lines of the first sync can neither satisfy nor spoil
    // these checks. An empty plan ends the sync after sync.php, without a transfer request.
    EXPECT_TRUE(SyncAccount(id, auth).first);
    EXPECT_TRUE(log.Contains("Already up to date"));
    EXPECT_FALSE(log.Contains("updown.php"));
}

TEST_F(SyncTest, UploadOnOneDeviceDownloadsByteIdenticalOnAnother) {
    const auto [id, auth] = Join("two@example.org");
    ASSERT_TRUE(SyncAccount(id, auth).first);
    // Written after the seed came down, so the second sync is the one that has to carry this rider
    // up.
    WriteRider(id, "rider-1", "Eddy");
    ASSERT_TRUE(SyncAccount(id, auth).first);
    const auto first = Files(id);
    ASSERT_TRUE(first.contains("riders/rider-1"));

    TempDir deviceB{"tavrin-device"};
    UseDevice(deviceB);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    // Device B starts with an empty folder, so equal maps mean that the seed and the rider both
    // came from the service, byte for byte.
    EXPECT_EQ(Files(id), first);
    // This has to be read before the switch to device A, since the same FileOf call then names the
    // other device's copy.
    const auto copyTime = Engine::FileSystem::LastWriteUnixSeconds(FileOf(id, "riders", "rider-1"));
    UseDevice(*deviceA);
    EXPECT_EQ(copyTime, Engine::FileSystem::LastWriteUnixSeconds(FileOf(id, "riders", "rider-1")))
        << "a downloaded copy keeps the time of its last change";
    UseDevice(deviceB);

    // A later change on device B reaches device A.
    WriteRider(id, "rider-1", "Fausto");
    // File times are compared in whole seconds, and this rewrite can fall in the same second as
    // the first one. If both were written at 1000, neither would be newer; the stamp of 1005 makes
    // device B's version the later one.
    Engine::FileSystem::SetLastWriteUnixSeconds(FileOf(id, "riders", "rider-1"),
                                                Engine::DateTime::UtcNow().ToUnixSecondsInt() + 5);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    const auto changed = Bytes(FileOf(id, "riders", "rider-1"));
    UseDevice(*deviceA);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    EXPECT_EQ(Bytes(FileOf(id, "riders", "rider-1")), changed);
}

TEST_F(SyncTest, ADeleteRemovesTheFileOnBothSides) {
    const auto [id, auth] = Join("del@example.org");
    WriteRider(id, "gone", "Gino");
    ASSERT_TRUE(SyncAccount(id, auth).first);
    TempDir deviceB{"tavrin-device"};
    UseDevice(deviceB);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    // Shows that device B really had the file; without this, its absence further down would prove
    // nothing about the deletion.
    ASSERT_TRUE(fs::exists(FileOf(id, "riders", "gone")));

    // Deleted on device A through the store, which tells the web service.
    UseDevice(*deviceA);
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->myPlayerData->id = id;
    store->myPlayerData->auth = auth;
    Engine::LogCapture log;
    // Saving a null record is the deletion: the local file goes and the service is told. The
    // player's id and key are set above because the request is made in that player's name.
    store->SaveDataFile<Kelm::Rider>("gone", "riders", nullptr, true);
    // The service is told by a request that ends in a later frame, so the test waits for the log
    // line before it lets device B sync; otherwise B could ask before the deletion is known.
    ASSERT_TRUE(Pump([&] { return log.Contains("Deleted riders/gone"); }));
    EXPECT_FALSE(fs::exists(FileOf(id, "riders", "gone")));

    UseDevice(deviceB);
    // Device B still lists the file in its manifest. The service has to answer with a delete and
    // not take the copy for a new upload.
    ASSERT_TRUE(SyncAccount(id, auth).first);
    EXPECT_FALSE(fs::exists(FileOf(id, "riders", "gone")));
    UseDevice(*deviceA);
    // Device A syncs once more after B: had B's old copy gone up, it would come down again here.
    ASSERT_TRUE(SyncAccount(id, auth).first);
    EXPECT_FALSE(fs::exists(FileOf(id, "riders", "gone"))) << "nothing brings it back";

    // Made again after the deletion: the newer file wins and reaches the other device.
    UseDevice(deviceB);
    WriteRider(id, "gone", "Back");
    // The deletion may have happened within this same second, so the new file is stamped five
    // seconds ahead to be clearly later than it.
    Engine::FileSystem::SetLastWriteUnixSeconds(FileOf(id, "riders", "gone"),
                                                Engine::DateTime::UtcNow().ToUnixSecondsInt() + 5);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    UseDevice(*deviceA);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    EXPECT_TRUE(fs::exists(FileOf(id, "riders", "gone")));
}

TEST_F(SyncTest, AnAccountNeverReachesAnotherAccountsFiles) {
    const auto [ann, annKey] = Join("ann@example.org");
    WriteRider(ann, "secret", "Ann");
    ASSERT_TRUE(SyncAccount(ann, annKey).first);
    const auto annFiles = Files(ann);
    const auto [bob, bobKey] = Join("bob@example.org");

    // Bob's key with Ann's files: they are not his, whatever the names.
    const WebReply down = Post(
        "/api/v1/updown.php",
        {{"auth", bobKey},
         {"udid", "d"},
         {"uploads", R"([{"file":"secret","dataset":"riders","b64":"AAAA"}])"},
         {"downloads", R"([{"file":"secret","dataset":"riders"},{"file":"..","dataset":"riders"},)"
                       R"({"file":"x","dataset":"../)" +
                           std::to_string(ann) + R"("}])"}});
    // The request as a whole succeeds and each entry is refused by itself: one upload and three
    // downloads give the four errors below, and no payload.
    ASSERT_TRUE(down.result) << down.data;
    EXPECT_TRUE(down.Json()["payload"].empty());
    EXPECT_EQ(down.Json()["errors"].size(), 4u);
    // Ann's own file name, a path that climbs out, a name with a null byte, an overlong one and a
    // bare "..". The null byte needs the explicit length 3, since a string built from the literal
    // alone would stop at it and hold just "a".
    for (const std::string& name :
         {std::string("secret"), std::string("../secret"), std::string("a\0b", 3),
          std::string(300, 'a'), std::string("..")}) {
        const WebReply del =
            Post("/api/v1/delete.php",
                 {{"auth", bobKey}, {"udid", "d"}, {"file", name}, {"dataset", "riders"}});
        // Any answer but a server error will do here; whether Ann's file survived is checked at
        // the end.
        EXPECT_NE(del.status, 500);
    }
    // Bob's sync never names Ann's rider.
    const WebReply plan = Post(
        "/api/v1/sync.php",
        {{"auth", bobKey}, {"udid", "d"}, {"utc", "now"}, {"manifest", "{}"}, {"version", "0.1"}});
    // Bob sends an empty manifest, so the plan names whatever the service would have him download;
    // a rider leaking over from Ann would show up in it.
    EXPECT_EQ(plan.data.find("secret"), std::string::npos);

    // Ann's files are as she left them, on a fresh device too.
    TempDir deviceB{"tavrin-device"};
    UseDevice(deviceB);
    // The fresh device has no copies of its own, so this compares what the service holds for Ann
    // with what she had before Bob's requests.
    ASSERT_TRUE(SyncAccount(ann, annKey).first);
    EXPECT_EQ(Files(ann), annFiles);
}

TEST_F(SyncTest, TheServiceKilledDuringASyncLosesNoFile) {
    const auto [id, auth] = Join("kill@example.org");
    // Forty uploads give the kill a transfer to interrupt.
    for (int i = 0; i < 40; ++i)
        WriteRider(id, "rider" + std::to_string(i), "Rider");
    const auto local = Files(id);

    Engine::LogCapture log;
    std::optional<bool> outcome;
    sync->Sync(id, auth, [&](bool result, std::optional<std::string>) { outcome = result; });
    // This line appears once the plan is back, so the kill comes after planning, with the transfer
    // still ahead or under way.
    ASSERT_TRUE(Pump([&] { return log.Contains("*SYNC* Uploading"); }));
    service.Kill();
    // The result may be either; what counts is that the callback comes at all and the broken sync
    // does not hang.
    ASSERT_TRUE(Pump([&] { return outcome.has_value(); }));
    service.Start();
    PointAtService();
    ASSERT_TRUE(SyncAccount(id, auth).first);
    const auto after = Files(id);
    // Only the files from before the sync are looked up, since `after` also holds the seed. A lost
    // file makes at() throw, which fails the test as well.
    for (const auto& [name, bytes] : local)
        EXPECT_EQ(after.at(name), bytes) << name;
    EXPECT_TRUE(after.contains("misc/TUNER")) << "the service's files came down";

    TempDir deviceB{"tavrin-device"};
    UseDevice(deviceB);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    // A device with nothing of its own can only get what the service stored, so equal maps show
    // that no upload was lost or cut short by the kill.
    EXPECT_EQ(Files(id), after) << "and every local file went up";
}

TEST_F(SyncTest, ADownloadNeverReplacesAFileSavedDuringTheSync) {
    const auto [id, auth] = Join("race@example.org");
    WriteRider(id, "r", "Old");
    ASSERT_TRUE(SyncAccount(id, auth).first);
    TempDir deviceB{"tavrin-device"};
    UseDevice(deviceB);
    ASSERT_TRUE(SyncAccount(id, auth).first);
    WriteRider(id, "r", "Newer elsewhere");
    // Stamped ahead of device A's copy, so that A's next plan is a download of r and not an
    // upload.
    Engine::FileSystem::SetLastWriteUnixSeconds(FileOf(id, "riders", "r"),
                                                Engine::DateTime::UtcNow().ToUnixSecondsInt() + 5);
    ASSERT_TRUE(SyncAccount(id, auth).first);

    // Device A is told to download r; the player saves r while the transfer runs.
    UseDevice(*deviceA);
    // The awaited line fixes the moment: the plan already says 0 up and 1 down, so the save lands
    // after the decision to download and the arriving file has to give way to it.
    ExpectSavedDuringSyncIsKept(id, auth, "*SYNC* Uploading 0 file(s). Downloading 1");
}

TEST_F(SyncTest, ADeleteNeverRemovesAFileSavedDuringTheSync) {
    const auto [id, auth] = Join("keep@example.org");
    WriteRider(id, "r", "Old");
    // After this the service and the device hold the same r, so the deletion below leaves the
    // device with a file that its next plan tells it to remove.
    ASSERT_TRUE(SyncAccount(id, auth).first);
    // Deleted from another device: the next sync of this one is told to delete r.
    const WebReply deleted =
        Post("/api/v1/delete.php",
             {{"auth", auth}, {"udid", "b"}, {"file", "r"}, {"dataset", "riders"}});
    ASSERT_TRUE(deleted.result) << deleted.data;

    // The player saves r after the manifest went out and before the reply came back.
    ExpectSavedDuringSyncIsKept(id, auth, {});
}

TEST_F(SyncTest, ASyncAskedForWhileOneRunsWaitsForIt) {
    const auto [id, auth] = Join("twice@example.org");
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->myPlayerData->id = id;
    store->myPlayerData->auth = auth;
    Engine::LogCapture log;
    int first = 0, second = 0;
    // Success adds 1 and failure 100, so one number tells both how often the callback ran and how
    // it went: 1 is a single success, 2 is two calls, 101 is one of each.
    sync->Sync([&](bool result, std::optional<std::string>) { first += result ? 1 : 100; });
    EXPECT_TRUE(sync->IsRunning());
    sync->Sync([&](bool result, std::optional<std::string>) { second += result ? 1 : 100; });
    EXPECT_TRUE(log.Contains("A sync is already running"));
    // Waiting for the second callback is enough, because the held sync starts after the first one
    // has ended.
    ASSERT_TRUE(Pump([&] { return second > 0; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Exactly two plan requests: one would mean that the second sync was folded into the first,
    // three that something was asked again.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info,
                        "POST Request sent to " + Vendor::CurrentHost() + "/api/v1/sync.php"),
              2)
        << "one after the other, never together";
}

TEST_F(SyncTest, DownloadsLoadIntoTheStoreOnceEverythingIsLoaded) {
    const auto [id, auth] = Join("live@example.org");
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->myPlayerData->id = id;
    store->myPlayerData->auth = auth;
    // The full load runs before any sync, while the device has no seed yet, so the map checked at
    // the end can only have entered the store through the sync itself.
    store->LoadAllUserDataFiles();
    EXPECT_TRUE(store->loadedAllDataFiles);
    std::optional<bool> done;
    sync->Sync([&](bool result, std::optional<std::string>) { done = result; });
    ASSERT_TRUE(Pump([&] { return done.has_value(); }));
    EXPECT_TRUE(*done);
    EXPECT_TRUE(store->maps.Contains("RidersParadise")) << "visible without another full load";
}

TEST_F(SyncTest, OfflineModeAndNoPlayerSendNothing) {
    Engine::LogCapture log;
    bool called = false;
    // No player is set at this point, so this call is dropped for that reason; the next one has a
    // player and is dropped for offline mode.
    sync->Sync([&](bool, std::optional<std::string>) { called = true; });
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->SetOfflineMode(true);
    sync->Sync([&](bool, std::optional<std::string>) { called = true; });
    // A few frames give a sync that was started after all the time to send its request or call
    // back before the checks.
    runtime.RunFrames(5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(sync->IsRunning());
    // Just one warning for two calls: the call without a player ends without this message.
    EXPECT_EQ(
        log.Count(Engine::LogLevel::Warning, "Skipping sync request as offline mode is enabled."),
        1);
    EXPECT_FALSE(log.Contains("POST Request"));
}

TEST_F(SyncTest, ARefusedKeyFailsWithTheServicesError) {
    const auto [result, error] = SyncAccount(12345, "not-a-key");
    EXPECT_FALSE(result);
    // The error is an optional, so this fails for an absent error as well as for a different text.
    EXPECT_EQ(error, "Your login has expired. Please log in again.");
    // A refused key must leave nothing behind for that account on the device, not even its player
    // file.
    EXPECT_FALSE(fs::exists(FileOf(12345, "player", "USERDATA")));
}

TEST_F(SyncTest, TheManifestIsReadAsItStandsAndAnythingElseIsRefused) {
    const std::string auth = Join("manifest@example.org").second;
    const std::string hash = "\"" + std::string(40, 'a') + "\"";
    // The time is pasted in as raw JSON, so callers can pass a fraction, a quoted string or a
    // whole object as well as a number. `hash` brings its own quotes.
    auto entry = [&hash](const std::string& mtime) {
        return R"({"mtime":)" + mtime + R"(,"sha1":)" + hash + "}";
    };
    auto plan = [&](const std::string& manifest) {
        return Post("/api/v1/sync.php", {{"auth", auth},
                                         {"udid", "d"},
                                         {"utc", "now"},
                                         {"manifest", manifest},
                                         {"version", "0.1"}});
    };
    // Files come back in name order; other fields of an entry, nested or not, are passed over.
    const WebReply good = plan(R"({"riders":{"b":)" + entry("1") +
                               R"(,"a":{"extra":{"x":[1,{"y":null}]},"mtime":2,"more":true,)"
                               R"("sha1":)" +
                               hash + R"(}},"teams":{}})");
    ASSERT_EQ(good.status, 200) << good.data;
    const Engine::JsonNode upload = good.Json()["upload"];
    // The manifest lists b before a, and the plan returns a first. The empty "teams" is accepted
    // and adds no file, which leaves two uploads.
    ASSERT_EQ(upload.size(), 2u) << good.data;
    EXPECT_EQ(upload[0]["file"], "a");
    EXPECT_EQ(upload[1]["file"], "b");
    EXPECT_EQ(upload[1]["dataset"], "riders");

    // Each case spoils one thing in an otherwise readable manifest: the time (fraction, string,
    // negative, too large, object), the hash (capitals, 39 digits, a number, missing), the shape
    // of an entry or dataset, a name with a path or a dot, a file listed twice, a list at the top,
    // or a text cut short. The last one closes all its 17 brackets, so it is the depth that is
    // refused and not the syntax; the accepted manifest above nests three deep in its extra field.
    const std::string refused[] = {
        R"({"riders":{"a":)" + entry("1.5") + "}}",
        R"({"riders":{"a":)" + entry("\"1\"") + "}}",
        R"({"riders":{"a":)" + entry("-1") + "}}",
        R"({"riders":{"a":)" + entry("253402300800") + "}}",
        R"({"riders":{"a":)" + entry(R"({"s":1})") + "}}",
        R"({"riders":{"a":{"mtime":1,"sha1":")" + std::string(40, 'A') + R"("}}})",
        R"({"riders":{"a":{"mtime":1,"sha1":")" + std::string(39, 'a') + R"("}}})",
        R"({"riders":{"a":{"mtime":1,"sha1":7}}})",
        R"({"riders":{"a":{"mtime":1}}})",
        R"({"riders":{"a":[1]}})",
        R"({"riders":[]})",
        R"({"../x":{}})",
        R"({"riders":{"a.b":)" + entry("1") + "}}",
        R"({"riders":{"a":)" + entry("1") + R"(,"a":)" + entry("2") + "}}",
        "[]",
        R"({"riders":{"a":)" + entry("1"),
        // A field passed over may not nest without end.
        R"({"riders":{"a":{"mtime":1,"sha1":)" + hash + R"(,"x":)" + std::string(17, '[') +
            std::string(17, ']') + "}}}",
    };
    for (const std::string& manifest : refused) {
        const WebReply reply = plan(manifest);
        EXPECT_EQ(reply.status, 400) << manifest;
        // value() falls back to an empty string, so a reply without the field fails the comparison
        // instead of throwing.
        EXPECT_EQ(reply.Json().value("error", std::string()), "The manifest could not be read")
            << manifest;
    }
}

TEST_F(SyncTest, AServiceThatIsGoneFailsAsNotParsed) {
    service.Stop();
    // Nothing answers, so the id and the key are never looked at. A missing reply ends in the same
    // error as one that cannot be parsed.
    const auto [result, error] = SyncAccount(1, "key");
    EXPECT_FALSE(result);
    EXPECT_EQ(error, "Could not parse result");
}

}  // namespace

namespace {

// The seed takes every built-in record of the career world there is, read-only.
class SeedContentTest : public WebTest {
protected:
    // Builds a small content folder with one record for each dataset under test, plus two that
    // must not reach the seed. The country list is copied from the real content.
    static fs::path MakeContent(const TempDir& folder) {
        const fs::path root = folder.Path();
        fs::create_directories(root / "data");
        fs::copy_file(Engine::ContentIndex::DefaultRoot() / "data" / "countries.json",
                      root / "data" / "countries.json");
        // The folders must exist first, since an ofstream does not create them and would fail
        // silently. "maps" stays empty on purpose of the route below, whose map is then nowhere to
        // be found.
        for (const char* dataset : {"teams", "riders", "staff", "sponsors", "maps", "routes"})
            fs::create_directories(root / "records" / dataset);
        // Each stream is a temporary that closes at the end of its statement, so the records are
        // complete on disk before the service is started.
        std::ofstream(root / "records" / "teams" / "computer-1.json") << R"({"name":"Azure"})";
        std::ofstream(root / "records" / "riders" / "rider-1.json")
            << R"({"firstName":"Ivo","teamId":"computer-1"})";
        std::ofstream(root / "records" / "staff" / "staff-1.json") << R"({"firstName":"Max"})";
        std::ofstream(root / "records" / "sponsors" / "sponsor-1.json") << R"({"name":"Bolt"})";
        std::ofstream(root / "records" / "routes" / "orphan.json") << R"({"mapId":"None"})";
        // A name with further dots in it is not taken as a record; the team count at the end of
        // the test would otherwise be 2.
        std::ofstream(root / "records" / "teams" / "not.a.record.json") << "{}";
        return root;
    }
};

TEST_F(SeedContentTest, ComputerTeamsRidersStaffAndSponsorsComeWithTheSeed) {
    TempDir content{"tavrin-content"};
    TempDir data{"tavrin-service"};
    // MakeContent runs while the arguments are evaluated, so the folder is filled before this
    // process starts. It is a second service with its own data, beside the one of the fixture.
    WebServicePeer seeded(data.Path(), {"--content", MakeContent(content).string()});
    // Set before Join, because the account has to be made on the service that has the small
    // content.
    setenv("TAVRIN_WEB_URL", seeded.BaseUrl().c_str(), 1);
    const auto [id, auth] = Join("world@example.org");
    ASSERT_TRUE(SyncAccount(id, auth).first);
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    // The id alone is enough here: the files are already on the device and the load reads them
    // from disk.
    store->myPlayerData->id = id;
    store->LoadAllUserDataFiles();
    ASSERT_TRUE(store->teams.Contains("computer-1"));
    EXPECT_TRUE(store->teams.Get("computer-1")->readOnly);
    EXPECT_EQ(store->teams.Get("computer-1")->name, "Azure");
    ASSERT_TRUE(store->riders.Contains("rider-1"));
    EXPECT_EQ(store->riders.Get("rider-1")->teamId, "computer-1");
    EXPECT_TRUE(store->staffs.Contains("staff-1"));
    EXPECT_TRUE(store->sponsors.Contains("sponsor-1"));
    EXPECT_FALSE(fs::exists(FileOf(id, "routes", "orphan"))) << "a route needs its map";
    // Exactly one team: computer-1 came through and the file with dots in its name did not.
    EXPECT_EQ(store->teams.Size(), 1u);
}

}  // namespace

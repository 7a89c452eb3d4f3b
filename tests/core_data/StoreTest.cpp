/*
 * Runs the store against a temporary data folder and checks what it loads, refuses, pools and
 * logs. The fixture builds the store with its sync component and UI; a test then prepares files or
 * content, names the current player with BecomePlayer where one is needed, and calls Start or a
 * single method. Results are read from the store's public members, from the disk and from a
 * LogCapture, which has to exist before the call whose messages it counts.
 */
#include <gmock/gmock.h>

#include "Scripts/Core/TextAsset.h"
#include "Scripts/World/World.h"
#include "core_data/StoreFixture.h"
#include "engine/Services/BundleWriter.h"

using namespace Kelm;
using Engine::FileSystem;
using Engine::LogCapture;
using Engine::LogLevel;
namespace fs = std::filesystem;

TEST_F(StoreTest, StartLoadsCountriesAndNamesFromTheBuiltInContent) {
    LogCapture log;
    Start();
    EXPECT_TRUE(FileSystem::IsDirectory(data.Path()));
    EXPECT_TRUE(store->savedPlayersLoaded);
    EXPECT_TRUE(store->savedPlayers.empty());
    EXPECT_FALSE(storeUI->onConfirmDelegate) << "no question without accounts";
    ASSERT_FALSE(store->countries.empty());
    EXPECT_EQ(store->countryStrings.size(), store->countries.size());
    EXPECT_EQ(store->countryStrings.front(), store->countries.front().name);
    // Every code in the common list must have an entry in countriesDict, or looking up a country
    // by such a code would find nothing.
    for (const std::string& code : Vendor::CountriesCommon()) {
        EXPECT_TRUE(store->countriesDict.contains(code)) << code << " has no country entry";
    }
    EXPECT_FALSE(store->namesM.firstNames.empty());
    EXPECT_FALSE(store->namesF.lastNames.empty());
    EXPECT_FALSE(store->massFirstNames.empty());
    EXPECT_FALSE(store->massLastNames.empty());
    EXPECT_TRUE(
        log.Contains(fmt::format("Loaded {} mass first names and {} mass last names.",
                                 store->massFirstNames.size(), store->massLastNames.size())));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(store->pool.empty()) << "the data lists are not pooled";
}

TEST_F(StoreTest, MissingDataListsStillLetTheStartScreenGoOn) {
    TempDir empty;
    // The content is swapped before Start because the lists are read during start-up; the empty
    // folder makes those lookups miss.
    store->content = std::make_shared<Engine::ContentIndex>(empty.Path());
    LogCapture log;
    Start();
    // The missing lists are logged as errors and do not end the start-up, so this flag must still
    // turn true.
    EXPECT_TRUE(store->savedPlayersLoaded);
    EXPECT_TRUE(store->countries.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "The country list is missing"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "names-male"), 1);
}

TEST_F(StoreTest, ABrokenProfileIsOfferedForDeletionAndTheOthersLoad) {
    InstallAccount("account77", "77");
    InstallAccount("broken", "5");
    LogCapture log;
    Start();
    EXPECT_TRUE(store->savedPlayersLoaded);
    ASSERT_EQ(store->savedPlayers.size(), 1u);
    EXPECT_TRUE(store->savedPlayers.contains(77));
    EXPECT_EQ(log.Count(LogLevel::Info,
                        "Confirm: Player 5 user data corrupted. Would you like to "
                        "delete it and login again to restore the last saved "
                        "version of it?"),
              1);
    ASSERT_TRUE(storeUI->onConfirmDelegate);
    // Declining keeps the folder.
    EXPECT_TRUE(FileSystem::IsDirectory(DataManagement::GetUserDataPath(5)));
    // The delegate kept by the UI is the yes to the question. Nothing is deleted until it is
    // called, and then only folder 5 goes.
    storeUI->onConfirmDelegate();
    EXPECT_FALSE(FileSystem::Exists(DataManagement::GetUserDataPath(5)));
    EXPECT_TRUE(FileSystem::IsDirectory(DataManagement::GetUserDataPath(77)));
}

TEST_F(StoreTest, AProfileThatNamesNoAccountOrAnotherIsCorrupt) {
    // Account 0 would read and write userdata/0; another account's id would split the
    // account between two folders.
    for (const char* profile :
         {R"({"id":"twelve"})", R"({})", R"({"id":null})", R"({"id":0})", R"({"id":-12})",
          R"({"id":12.5})", R"({"id":4294967308})", R"({"id":9})"}) {
        // 4294967308 is 2^32 + 12, so cutting it to 32 bits would give 12 and pass for the right
        // account; 12.5 could do the same through rounding. Both have to be refused before any
        // such conversion, along with ids that are text, missing, null, zero, negative or another
        // account's.
        WriteGzip(DataManagement::GetUserDataPath(12) / "player" / "USERDATA", profile);
        EXPECT_THROW(store->LoadSavedPlayer(12), std::runtime_error) << profile;
        EXPECT_TRUE(store->savedPlayers.empty()) << profile;
    }
    // The same file with a matching id loads, which shows that the failures above came from the
    // ids and not from the folder or the packing.
    WriteGzip(DataManagement::GetUserDataPath(12) / "player" / "USERDATA", R"({"id":12})");
    store->LoadSavedPlayer(12);
    EXPECT_TRUE(store->savedPlayers.contains(12));
}

TEST_F(StoreTest, ADeeplyNestedProfileIsOfferedForDeletionInsteadOfCrashing) {
    // This is well-formed JSON, 100000 levels deep. Code that calls itself once per level could
    // run out of stack on it, so the depth has to be refused while reading, although the id
    // matches the folder.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    WriteGzip(DataManagement::GetUserDataPath(12) / "player" / "USERDATA",
              R"({"id":12,"props":{"x":)" + deep + "}}");
    LogCapture log;
    Start();
    EXPECT_TRUE(store->savedPlayers.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "nested deeper than 256 levels"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Confirm: Player 12 user data corrupted."), 1);
}

TEST_F(StoreTest, TwoFoldersWithOneIdDoNotMerge) {
    WriteGzip(DataManagement::GetUserDataPath(12) / "player" / "USERDATA", R"({"id":12})");
    // Folder 13 claims account 12. savedPlayers is keyed by id, so without a check against the
    // folder the two profiles would compete for one entry.
    WriteGzip(DataManagement::GetUserDataPath(13) / "player" / "USERDATA", R"({"id":12})");
    LogCapture log;
    Start();
    ASSERT_EQ(store->savedPlayers.size(), 1u);
    EXPECT_TRUE(store->savedPlayers.contains(12));
    EXPECT_EQ(log.Count(LogLevel::Info, "Confirm: Player 13 user data corrupted."), 1);

    store->DeleteSavedPlayer(12, false);
    EXPECT_TRUE(store->savedPlayers.empty());
    EXPECT_FALSE(FileSystem::Exists(DataManagement::GetUserDataPath(12)));
    EXPECT_TRUE(FileSystem::IsDirectory(DataManagement::GetUserDataPath(13)))
        << "the other folder is left to its own question";

    LogCapture missing;
    // An account without a file is logged and leaves savedPlayers alone; it does not throw as a
    // corrupt profile does.
    store->LoadSavedPlayer(44);
    EXPECT_EQ(missing.Count(LogLevel::Error, "Could not load file: "), 1);
    EXPECT_TRUE(store->savedPlayers.empty());
}

TEST_F(StoreTest, AProfileFromTheSyncForAnotherAccountIsRefused) {
    BecomePlayer(12);
    WriteGzip(DataManagement::GetUserDataPath(12) / "player" / "USERDATA", R"({"id":9})");
    LogCapture log;
    // LoadDataFile logs the mismatch and does not throw. The current player has to keep the id and
    // auth held before the load.
    store->LoadDataFile("USERDATA", "player");
    EXPECT_EQ(store->myPlayerData->id, 12);
    EXPECT_EQ(store->myPlayerData->auth, "key-12");
    EXPECT_EQ(log.Count(LogLevel::Error, "is not its folder's 12"), 1);
}

TEST_F(StoreTest, AParseErrorOfAProfileNamesThePlaceButNeverTheText) {
    // Broken inside the key and just after it.
    const std::vector<std::string> profiles = {
        R"({"id":12,"auth":"secret-key-123)",
        R"({"id":12,"auth":"secret-key-123"x})",
        "{\"id\":12,\"auth\":\"secret-key-123\u0001\"}",
        R"({"id":12,"auth":"secret-key-123\q"})",
        R"({"id":12,"auth":secret-key-123})",
    };
    for (const std::string& profile : profiles) {
        const fs::path file = DataManagement::GetUserDataPath(12) / "player" / "USERDATA";
        WriteGzip(file, profile);
        LogCapture log;
        try {
            store->LoadSavedPlayer(12);
            ADD_FAILURE() << profile << " loaded";
        } catch (const std::runtime_error& e) {
            // The exception's text goes into the log too, so the search for the key covers both
            // that message and anything LoadSavedPlayer logged.
            Engine::Log::Error("{}", e.what());
        }
        EXPECT_FALSE(log.Contains("secret")) << profile;
        // Exactly one line, the one logged in the catch block, so LoadSavedPlayer throws the error
        // without logging it as well.
        EXPECT_EQ(log.Count(LogLevel::Error, file.string() + ": not valid JSON at line 1, column"),
                  1)
            << profile;
        // LoadDataFile works on the current player's account, so player 12 must be set before the
        // second way of loading is tried.
        BecomePlayer(12);
        store->LoadDataFile("USERDATA", "player");
        EXPECT_FALSE(log.Contains("secret")) << profile;
        // The same capture still holds the line from the catch block; LoadDataFile adds one of its
        // own, which makes 2.
        EXPECT_EQ(log.Count(LogLevel::Error, "not valid JSON at line 1, column"), 2) << profile;
    }
}

TEST_F(StoreTest, CareerSeasonsAreNumberedAndKnowTheirChallenges) {
    InstallAccount("account77", "77");
    BecomePlayer(77);
    LogCapture log;
    store->LoadCareer();
    ASSERT_EQ(store->careerSeasons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Seasons count from 1, so the one at index 2 has Number 3.
        EXPECT_EQ(store->careerSeasons[i]->Number, static_cast<int>(i) + 1);
        for (const auto& challenge : store->careerSeasons[i]->challenges) {
            // A challenge must lead back to the very season object in the list, not to a copy of
            // it.
            EXPECT_EQ(challenge.Season(), store->careerSeasons[i]);
        }
    }
    EXPECT_EQ(store->careerSeasons[2]->challenges[1].name, "c");
    EXPECT_TRUE(log.Contains("Loaded 3 career seasons."));

    // Missing files of the same account keep what was loaded.
    fs::remove(DataManagement::GetUserDataPath(77) / "misc" / "CAREER");
    store->LoadCareer();
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not load career seasons file: "), 1);
    EXPECT_EQ(store->careerSeasons.size(), 3u);
}

TEST_F(StoreTest, SwitchingAccountsLeavesNoSeasonsOrTunerBehind) {
    InstallAccount("account77", "77");
    // readOnly is false by default, so finding it true later proves that the tuner came from this
    // file.
    WriteGzip(DataManagement::GetUserDataPath(77) / "misc" / "TUNER", R"({"readOnly": true})");
    BecomePlayer(77);
    store->LoadCareer();
    store->LoadTuner(false);
    ASSERT_EQ(store->careerSeasons.size(), 3u);
    ASSERT_TRUE(store->myTuner);
    EXPECT_TRUE(store->myTuner->readOnly);

    // Account 78 has neither file. Unlike a missing file of the same account, this must clear what
    // was loaded, or player 78 would go on with the seasons and tuner of 77.
    BecomePlayer(78);
    LogCapture log;
    store->LoadCareer();
    store->LoadTuner(false);
    EXPECT_TRUE(store->careerSeasons.empty());
    EXPECT_FALSE(store->myTuner);
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not load tuner file: "), 1);
}

TEST_F(StoreTest, ASaveDuringARideSyncsInTheFirstFrameAfterIt) {
    auto worldObject = runtime.CreateObject("World");
    auto world = worldObject->AddComponent<World>();
    Start();
    auto* sync = store->GetSync();
    ASSERT_NE(sync, nullptr);
    BecomePlayer(2);
    world->SetInGame(true);
    Rider rider;
    store->SaveDataFile("r", "riders", &rider, true);
    store->FlushDataFiles();
    EXPECT_TRUE(store->toSync);
    // While the ride lasts, frames must leave the sync waiting: toSync stays set and the sync
    // component gets no request.
    runtime.RunFrames(3);
    EXPECT_EQ(sync->SyncRequests(), 0);
    EXPECT_TRUE(store->toSync);
    world->SetInGame(false);
    // A single frame after the ride sends the request and clears toSync; if the flag stayed set,
    // the three frames that follow would ask again.
    runtime.Step();
    EXPECT_EQ(sync->SyncRequests(), 1);
    EXPECT_FALSE(store->toSync);
    runtime.RunFrames(3);
    EXPECT_EQ(sync->SyncRequests(), 1);
}

TEST_F(StoreTest, ThePoolLooksUpExactNamesAndNeverPoolsAMiss) {
    TempDir content;
    fs::create_directories(content / "ui");
    ASSERT_TRUE(FileSystem::WriteText(content / "ui" / "Panel.json", "built-in"));
    store->content = std::make_shared<Engine::ContentIndex>(content.Path());

    LogCapture log;
    // Asked for twice with pooling on, the miss is logged twice and leaves the pool empty. A miss
    // is not remembered, so an asset that turns up later can still be found.
    EXPECT_EQ(store->GetAndPool<TextAsset>("Missing", "UI", true), nullptr);
    EXPECT_EQ(store->GetAndPool<TextAsset>("Missing", "UI", true), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "Null Get: Missing, UI"), 2);
    EXPECT_TRUE(store->pool.empty());
    // Both spell a path that leads back into the ui folder. They must miss, because a lookup
    // matches exact names and does not follow paths.
    EXPECT_EQ(store->GetAndPool<TextAsset>("../ui/Panel", "UI", true), nullptr);
    EXPECT_EQ(store->GetAndPool<TextAsset>("Panel", "../ui", true), nullptr);

    auto panel = store->GetAndPool<TextAsset>("Panel", "UI", false);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text, "built-in");
    EXPECT_TRUE(store->pool.empty());
    panel = store->GetAndPool<TextAsset>("Panel", "UI", true);
    EXPECT_TRUE(log.Contains("[A] Getting UI/Panel"));
    // Changing the file on disk makes the source visible: a new load would read the new text,
    // while the pool hands back the same object. The log marks a load with [A] and a pool hit with
    // [P].
    ASSERT_TRUE(FileSystem::WriteText(content / "ui" / "Panel.json", "changed"));
    auto again = store->GetAndPool<TextAsset>("Panel", "UI", true);
    EXPECT_EQ(again, panel) << "served from the pool without loading";
    EXPECT_TRUE(log.Contains("[P] Getting UI/Panel"));
    // The pool already holds UI/Panel as a TextAsset. Asking for it as another type must give
    // null, not an object of the wrong type.
    EXPECT_EQ(store->GetAndPool<Engine::AudioClip>("Panel", "UI", true), nullptr) << "not a clip";

    // A loaded bundle that lists the asset comes before the built-in content.
    TempDir bundleFolder;
    const std::string text = "from bundle";
    auto packed = Engine::BundleWriter::Pack(
        {{"PanelInBundle.txt", std::vector<std::uint8_t>(text.begin(), text.end())}});
    ASSERT_TRUE(packed);
    auto opened = Engine::ContentBundle::Open(packed.Value(), bundleFolder / "assets", "ui-pack");
    ASSERT_TRUE(opened) << opened.Error();
    auto assets = object->AddComponent<RemoteAssetManager>();
    auto bundle = std::make_shared<RemoteAssetBundle>();
    bundle->name = "ui-pack";
    bundle->Loaded = true;
    bundle->AssetBundle = opened.Value();
    assets->AssetBundles.Set("ui-pack", bundle);
    // The key joins folder and name as UI_Other, while the entry gives the name inside the bundle,
    // PanelInBundle. No built-in file is called Other, so the text can only come from the bundle.
    assets->AssetsRemote["UI_Other"] =
        std::make_shared<RemoteAsset>(RemoteAsset{"PanelInBundle", "UI", "ui-pack", bundle});
    auto fromBundle = store->GetAndPool<TextAsset>("Other", "UI", false);
    ASSERT_TRUE(fromBundle);
    EXPECT_EQ(fromBundle->text, "from bundle");
    EXPECT_TRUE(log.Contains("AssetBundle [A] Getting UI/Other"));
    // An unloaded bundle no longer serves its assets.
    bundle->AssetBundle->Unload(runtime.Scenes(), false);
    // The test neither removes the entry from AssetsRemote nor resets Loaded, so the lookup has to
    // notice the unloading from the opened bundle itself.
    EXPECT_EQ(store->GetAndPool<TextAsset>("Other", "UI", false), nullptr);

    // The null entry is put in by hand because GetAndPool does not pool a miss. Pruning removes it
    // and keeps UI/Panel, the only other entry, hence the size of 1.
    store->pool["Gone_x"] = Vendor::PoolEntry{typeid(TextAsset), nullptr};
    store->ClearPoolUnused();
    EXPECT_TRUE(log.Contains("Pruned 1 null assets from pool."));
    EXPECT_EQ(store->pool.size(), 1u);
}

TEST_F(StoreTest, ClickSoundIsPlayedOnTheAudioChild) {
    TempDir content;
    fs::create_directories(content / "sounds");
    // These four letters are not a playable sound. They are enough here, as the test looks only at
    // the count and clip name kept by the audio source.
    ASSERT_TRUE(FileSystem::WriteText(content / "sounds" / "Click.wav", "RIFF"));
    store->content = std::make_shared<Engine::ContentIndex>(content.Path());
    auto audioObject = runtime.CreateObject("Audio", &object->transform);
    auto source = audioObject->AddComponent<Engine::AudioSource>();
    Start();
    store->PlaySFXClick();
    store->PlaySFXClick();
    EXPECT_EQ(source->oneShots, 2);
    EXPECT_EQ(source->lastClip, "Click");
    // Pool keys join folder and name with an underscore.
    EXPECT_TRUE(store->pool.contains("Sounds_Click"));
}

TEST_F(StoreTest, ConstantsAndTeamOrder) {
    const auto common = Vendor::CountriesCommon();
    EXPECT_EQ(common.size(), 330u);
    // Codes repeat in the list, so a random pick from it would be weighted: BE holds 30 of 330
    // places, 1 in 11, and NO holds 15, 1 in 22.
    EXPECT_EQ(std::count(common.begin(), common.end(), "BE"), 30);
    EXPECT_EQ(std::count(common.begin(), common.end(), "NO"), 15);
    EXPECT_EQ(common.back(), "NO");
    EXPECT_EQ(Vendor::MaxTeamRoster, 20);
    EXPECT_EQ(Vendor::BankruptcyThreshold, -100000);
    EXPECT_EQ(Vendor::TeamRankingThresholds.at(TeamRanking::WorldTour), 6000);
    // A layer mask has one bit per layer. Layer 8 must be left out of this mask and layer 4
    // included; the second mask must leave out layer 23.
    EXPECT_EQ(Vendor::LayerMaskIgnoreAndPlayers & (1 << 8), 0);
    EXPECT_NE(Vendor::LayerMaskIgnoreAndPlayers & (1 << 4), 0);
    EXPECT_EQ(Vendor::LayerMaskIgnoreWaterPlayersRf & (1 << 23), 0);
    EXPECT_DOUBLE_EQ(Vendor::Version(), 0.1);

    // Added in the order 10, 30, 20, which is sorted neither way, so the order of insertion cannot
    // pass for a sorted result.
    for (int points : {10, 30, 20}) {
        auto team = std::make_shared<Team>();
        team->id = std::to_string(points);
        team->seasonPoints = points;
        store->teams.Set(team->id, team);
    }
    // With 99 points the draft would come first if it counted. created being false must keep it
    // out, which leaves three teams from 30 down to 10.
    auto draft = std::make_shared<Team>();
    draft->created = false;
    draft->seasonPoints = 99;
    store->teams.Set("draft", draft);
    const auto ordered = store->TeamsOrderedPoints();
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0]->seasonPoints, 30);
    EXPECT_EQ(ordered[2]->seasonPoints, 10);
    // Set by hand because this test loads no files; otherwise the check after Logout would pass
    // without Logout clearing anything.
    store->loadedAllDataFiles = true;
    store->Logout();
    EXPECT_FALSE(store->loadedAllDataFiles);
}

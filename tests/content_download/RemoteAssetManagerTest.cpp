/*
 * Takes the content pass through a start of the game, against a transport that answers from local
 * files, can be switched offline and counts requests. The usual order is to serve a manifest,
 * boot, step frames until the prompt shows, answer it, and step on until the manager is ready.
 * Results are then read from the manager's state, the captured log and the request counts.
 * Whatever must shape a start, such as the served manifest or a stored copy, has to be in place
 * before Boot. Tests that boot twice rely on what the earlier start left on disk, and on request
 * counts that run on across starts.
 */
#include "content_download/ContentDownloadFixture.h"
#include "support/UITestHarness.h"

using Engine::FileSystem;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {
// Compared with the label as a whole, so a change of wording in the notice has to be made here
// too.
constexpr const char* kNotice =
    "Could not fetch content. Please connect to the internet and re-try.";
}

TEST_F(ContentDownloadTest, AFirstStartAsksDownloadsAndRegistersTheContent) {
    const auto manifest = SampleManifest();
    ServeManifest(manifest);
    // Made before Boot so that it holds the messages of the whole pass, which the checks further
    // down look for.
    LogCapture log;
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    const std::int64_t size = manifest["remoteAssetBundles"][0]["size"];
    EXPECT_EQ(TextOf("GameUI/Confirm/Panel/Message"),
              "The game requires 1 bundle(s) to be downloaded.\nTotal size: " +
                  Vendor::FormatBytes(size) + ". Continue?");
    // While the prompt is unanswered play is held back, yet the count and total size are already
    // worked out, since the prompt shows them.
    EXPECT_FALSE(Assets().ReadyToPlay());
    EXPECT_EQ(Assets().BundlesToDownload(), 1);
    EXPECT_EQ(Assets().totalDownloadSize, size);
    UI().ConfirmChoice();
    ASSERT_TRUE(RunUntil([&] { return Assets().ReadyToPlay(); }));

    auto hills = Assets().AssetBundles.Get("hills");
    ASSERT_TRUE(hills);
    EXPECT_TRUE(hills->Loaded);
    EXPECT_EQ(Assets().LoadedEssentialBundes(), 1);
    EXPECT_EQ(Assets().TotalEssentialBundes(), 1);
    EXPECT_EQ(Assets().BundlesDownloaded, 1);
    EXPECT_FALSE(Assets().ErrorLoadingEssential);
    // A download that succeeds clears the operation. After a failed one it stays and keeps the
    // last status, as the tests of refused and failed bundles check.
    EXPECT_EQ(Assets().DownloadOperation, nullptr);
    EXPECT_TRUE(log.Contains("Loaded asset bundle 'hills'"));
    EXPECT_TRUE(log.Contains("Cached manifest saved to disk: "));
    EXPECT_TRUE(FileSystem::IsFile(RemoteAssetManager::ManifestCachePath()));

    // The scene is found through the asset register and loads from the bundle.
    Engine::ContentBundle* bundle = Assets().BundleOf("Scenes_Hills");
    ASSERT_NE(bundle, nullptr);
    auto load = bundle->LoadSceneAsync(runtime->Scenes(), "Hills");
    ASSERT_TRUE(RunUntil([&] { return load->isDone; }));
    // A load that is done may still have failed, so the wait above does not prove success by
    // itself.
    EXPECT_FALSE(load->failed) << load->error;
    EXPECT_TRUE(runtime->Find("HillsRoot"));

    // The content kit item reaches the store, in memory only.
    ASSERT_NE(Vendor::Instance(), nullptr);
    EXPECT_TRUE(Vendor::Instance()->kitItems.Get("content-helmet"));
    EXPECT_TRUE(Vendor::Instance()->kitItemsRemote.Get("content-helmet"));
    EXPECT_TRUE(log.Contains("Added vendor kit item 'content-helmet'"));

    // A bundle the world unloads reads as not loaded.
    hills->Unload(runtime->Scenes(), true);
    EXPECT_FALSE(hills->Loaded);
    // BundleOf gives null once the bundle is unloaded, so a pointer taken from it earlier, such as
    // the one above, must not be used after this point.
    EXPECT_EQ(Assets().BundleOf("Scenes_Hills"), nullptr);
}

TEST_F(ContentDownloadTest, ALaterStartWithoutNetworkUsesTheStoredManifestAndTheCache) {
    ServeManifest(SampleManifest());
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    UI().ConfirmChoice();
    ASSERT_TRUE(RunUntil([&] { return Assets().ReadyToPlay(); }));
    const std::string url = BundleUrl("hills.bundle");
    // The first start costs one request. The count is not reset by the next Boot, so finding it
    // still at 1 at the end proves that the bundle came from the cache.
    EXPECT_EQ(transport->GetsFor(url), 1);

    // Switched before the second Boot, so that its manifest request fails and the copy saved by
    // the first start is used.
    transport->offline = true;
    LogCapture log;
    Boot();
    ASSERT_TRUE(RunUntil([&] { return Assets().ReadyToPlay(); }));
    EXPECT_FALSE(ConfirmShowing()) << "a cached bundle needs no prompt";
    EXPECT_TRUE(log.Contains("Online bundle data failed, trying cached manifest..."));
    EXPECT_TRUE(log.Contains("Loaded cached manifest from disk."));
    EXPECT_TRUE(Assets().AssetBundles.Get("hills")->Loaded);
    EXPECT_EQ(transport->GetsFor(url), 1) << "no second download";
}

TEST_F(ContentDownloadTest, ARaisedVersionIsDownloadedAgainAndReplacesTheCachedOne) {
    ServeManifest(SampleManifest(1));
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    UI().ConfirmChoice();
    ASSERT_TRUE(RunUntil([&] { return Assets().ReadyToPlay(); }));

    ServeManifest(SampleManifest(2));
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); })) << "version 2 is not cached";
    UI().ConfirmChoice();
    // Readiness alone would not do here, because a failed download ends in ReadyToPlay as well.
    // The count ties the wait to a bundle that has really arrived.
    ASSERT_TRUE(
        RunUntil([&] { return Assets().ReadyToPlay() && Assets().BundlesDownloaded == 1; }));
    // One request for version 1 in the first start and one for version 2 in the second.
    EXPECT_EQ(transport->GetsFor(BundleUrl("hills.bundle")), 2);
    // A copy of the entry, so that changing its version below leaves the manager's own entry
    // alone.
    auto hills = *Assets().AssetBundles.Get("hills");
    EXPECT_TRUE(Assets().IsBundleAlreadyOnDisk(hills));
    // The same bundle asked for as version 1 is no longer found: the lookup goes by version, and
    // the new download took the old one's place.
    hills.version = 1;
    EXPECT_FALSE(Assets().IsBundleAlreadyOnDisk(hills));
}

// Without network or a stored copy the player is asked once; the passes go on quietly with a
// pause that doubles, the notice can be dismissed and stays so, and once the network is back
// the next pass completes. Counted on the fixed clock.
TEST_F(ContentDownloadTest, WithoutNetworkOrStoredCopyThePlayerIsAskedOnceAndRetriesBackOff) {
    transport->offline = true;
    LogCapture log;
    Boot();
    const std::string manifest = RemoteAssetManager::ManifestAddress();
    int notices = 0;
    // The state of the frame before. A notice that stays up for many frames is counted once, on
    // the frame it appears.
    bool showing = false;
    bool tapped = false;
    std::vector<double> passStarts;
    // Steps one frame: counts the notices as they come up (the player taps OK on each once it
    // can be reached) and the passes as their requests go out.
    auto step = [&] {
        runtime->Step();
        const bool now = UI().IsMenuShowing("Notice");
        if (now && !showing) {
            ++notices;
            tapped = false;
            EXPECT_EQ(TextOf("GameUI/Notice/Panel/Message"), kNotice);
        }
        // Tap reports whether the button was reached, so it is tried on each frame until it
        // succeeds and then left alone for this notice.
        if (now && !tapped)
            tapped = Engine::UITestHarness(*runtime).Tap("GameUI/Notice/Panel/OK");
        showing = now;
        // The request count grows by one as a pass begins, so comparing it with the stored times
        // records each pass once, with the clock of that frame.
        if (transport->RequestsFor(manifest) > static_cast<int>(passStarts.size()))
            passStarts.push_back(Engine::Time::UnscaledTime());
    };
    // 20 s: passes 0.5 s after the start, then 0.5, 1, 2, 4 and 8 s after each failed one.
    for (int i = static_cast<int>(20.0f / runtime->FrameTime()); i > 0; --i)
        step();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(tapped);
    EXPECT_FALSE(showing) << "the notice was dismissed and stayed so";
    // The passes start at about 0.5, 1, 2, 4, 8 and 16 s. The seventh would be due at about 32 s,
    // beyond the 20 s stepped here.
    ASSERT_EQ(passStarts.size(), 6u);
    EXPECT_EQ(log.Count(LogLevel::Error, "No cached asset manifest available. Aborting."), 6);
    // Begins at 2 because two gaps are needed: for i = 2 the gap from 1 s to 2 s is compared with
    // the one from 0.5 s to 1 s. The tolerance takes up the frames a failing pass itself needs.
    for (std::size_t i = 2; i < passStarts.size(); ++i) {
        const double gap = passStarts[i] - passStarts[i - 1];
        const double previous = passStarts[i - 1] - passStarts[i - 2];
        EXPECT_NEAR(gap, 2.0 * previous, 0.1) << "pass " << i;
    }
    EXPECT_FALSE(Assets().ReadyToPlay());
    // At 20 s the manager is in the pause between two passes, and the flag must not stay raised
    // through it.
    EXPECT_FALSE(Assets().loadingRemoteAssets);

    // The network is back: the next pass, 16 s after the last, completes unasked.
    ServeManifest(nlohmann::json::object());
    transport->offline = false;
    // 14 s more reach 34 s, just past the pass due at about 32 s. The manifest served now is an
    // empty object that lists no bundle, so the pass has nothing to ask about and can finish
    // without a prompt.
    for (int i = static_cast<int>(14.0f / runtime->FrameTime()); i > 0 && !Assets().ReadyToPlay();
         --i)
        step();
    EXPECT_TRUE(Assets().ReadyToPlay());
    ASSERT_EQ(passStarts.size(), 7u);
    EXPECT_NEAR(passStarts[6] - passStarts[5], 16.0, 0.1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Assets().failedPasses, 0) << "the pauses start again from the first";
}

TEST_F(ContentDownloadTest, AReplyThatIsNotAManifestKeepsTheStoredCopy) {
    const std::string stored = SampleManifest().dump();
    ASSERT_TRUE(FileSystem::WriteText(RemoteAssetManager::ManifestCachePath(), stored));
    // The first reply is valid JSON without a manifest in it, the second does not parse at all.
    // Both must lead to the stored copy.
    for (const char* reply : {"null", "<html>Server error</html>"}) {
        ServeManifestText(reply);
        LogCapture log;
        Boot();
        // The prompt shows that the stored manifest was put to use, since the reply lists no
        // bundle. Neither round confirms, so nothing gets cached and the second round has to ask
        // as well.
        ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); })) << reply;
        EXPECT_TRUE(log.Contains("Loaded cached manifest from disk.")) << reply;
        // Compared as text, so the file may be neither replaced by the reply nor written again in
        // another layout.
        EXPECT_EQ(FileSystem::ReadText(RemoteAssetManager::ManifestCachePath()).Value(), stored)
            << reply;
    }
}

TEST_F(ContentDownloadTest, ANullReplyWithoutAStoredCopyEndsThePassAndTriesAgain) {
    ServeManifestText("null");
    LogCapture log;
    Boot();
    // The second start message proves that the first pass ended and that another followed without
    // help from the player.
    ASSERT_TRUE(RunUntil(
        [&] { return log.Count(LogLevel::Info, "Loading remote asset bundle list...") >= 2; }));
    EXPECT_TRUE(log.Contains("Bundle asset manifest data is null!"));
    // The null reply must not be saved, or later starts would find it as their stored copy.
    EXPECT_FALSE(FileSystem::Exists(RemoteAssetManager::ManifestCachePath()));
    // The notice speaks of a missing connection. Here the server did reply, so the retries go on
    // without it.
    EXPECT_FALSE(UI().IsMenuShowing("Notice"));
    EXPECT_FALSE(Assets().Ready());
}

TEST_F(ContentDownloadTest, RefusingTheDownloadKeepsPlayBackUntilANewPass) {
    ServeManifest(SampleManifest());
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    UI().DenyChoice();
    // Ready becomes true once the pass has ended, even by a refusal, while ReadyToPlay stays false
    // as long as the refusal stands.
    ASSERT_TRUE(RunUntil([&] { return Assets().Ready(); }));
    EXPECT_TRUE(Assets().ContentDownloadRejected);
    EXPECT_FALSE(Assets().ReadyToPlay());
    EXPECT_FALSE(Assets().AssetBundles.Get("hills")->Loaded);
    EXPECT_EQ(transport->GetsFor(BundleUrl("hills.bundle")), 0);

    Assets().LoadRemoteAssetsDelayed();
    // No frame is stepped between the call and this check, so the call itself must clear the
    // refusal and not the pass that follows it later.
    EXPECT_TRUE(Assets().ReadyToPlay()) << "the refusal clears at once";
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); })) << "and the pass asks again";
}

TEST_F(ContentDownloadTest, ABundleThatDoesNotMatchTheManifestIsRefusedThreeTimes) {
    auto manifest = SampleManifest();
    // Has the length of a digest but is not that of the served file. The transfer therefore
    // succeeds, and it is the comparison with the manifest that fails.
    manifest["remoteAssetBundles"][0]["sha256"] = std::string(64, '0');
    ServeManifest(manifest);
    LogCapture log;
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    UI().ConfirmChoice();
    ASSERT_TRUE(RunUntil([&] { return Assets().Ready(); }, 3000));
    EXPECT_EQ(transport->GetsFor(BundleUrl("hills.bundle")), 3);
    EXPECT_TRUE(log.Contains("[Attempt 3] Downloaded bundle 'hills' is null."));
    EXPECT_TRUE(log.Contains("Asset bundle 'hills' could not be loaded."));
    EXPECT_EQ(log.Count(LogLevel::Error, "Content bundle 'hills' refused"), 3);
    EXPECT_FALSE(Assets().AssetBundles.Get("hills")->Loaded);
    // A failed transfer of an essential bundle sets this flag, as a later test shows. Data that
    // arrived and was then refused does not.
    EXPECT_FALSE(Assets().ErrorLoadingEssential);
    // Refused data must stay out of the cache, or the next start would take it from there without
    // a download.
    EXPECT_FALSE(Assets().IsBundleAlreadyOnDisk(*Assets().AssetBundles.Get("hills")));
    ASSERT_NE(Assets().DownloadOperation, nullptr);
    EXPECT_EQ(Assets().DownloadOperation->state, "Asset bundle 'hills' could not be loaded.");
}

// A bundle that matches its manifest entry but is a gzip header with its data cut: the reader
// refuses it (it has no message from the archive library to give), the load gives up after its
// attempts, and the next load is not held up by it.
TEST_F(ContentDownloadTest, ABundleCutShortIsRefusedAndLaterLoadsGoOn) {
    const std::vector<std::uint8_t> cut = {0x1f, 0x8b, 0x08, 0x00, 0xf8, 0xc7, 0x30,
                                           0x01, 0x1f, 0x8b, 0x6b, 0x00, 0x00};
    ASSERT_TRUE(FileSystem::WriteFile(served / "cut.bundle", cut));
    auto manifest = SampleManifest();
    // With hills not essential, the start-up pass has only the cut bundle to load, and hills is
    // left for the on-demand load at the end.
    manifest["remoteAssetBundles"][0]["essential"] = false;
    // Size and digest are taken from the cut bytes themselves, so the entry passes the comparison
    // with the manifest and fails only when the bundle is opened.
    manifest["remoteAssetBundles"].push_back({{"name", "cut"},
                                              {"title", "cut pack"},
                                              {"url", BundleUrl("cut.bundle")},
                                              {"version", 1},
                                              {"essential", true},
                                              {"size", cut.size()},
                                              {"sha256", Engine::Digest::Sha256Hex(cut)}});
    ServeManifest(manifest);
    LogCapture log;
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    UI().ConfirmChoice();
    ASSERT_TRUE(RunUntil([&] { return Assets().Ready(); }, 3000));
    EXPECT_EQ(transport->GetsFor(BundleUrl("cut.bundle")), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "Content bundle 'cut' refused"), 3);
    // An exception that ended the load routine would skip its last steps and leave
    // loadingAssetBundle raised, and later loads wait on that flag.
    EXPECT_FALSE(log.Contains("Routine stopped by an exception"));
    EXPECT_FALSE(Assets().AssetBundles.Get("cut")->Loaded);
    EXPECT_FALSE(Assets().loadingAssetBundle);

    // The world's on-demand load of another bundle goes through.
    auto hills = Assets().AssetBundles.Get("hills");
    ASSERT_TRUE(hills);
    Assets().StartRoutine(Assets().LoadAssetBundle(hills, false));
    ASSERT_TRUE(RunUntil([&] { return hills->Loaded; }));
    EXPECT_NE(Assets().BundleOf("Scenes_Hills"), nullptr);
}

TEST_F(ContentDownloadTest, FailedEssentialDownloadsRetryExceptWhenOutOfStorage) {
    // The error the transport reports, the requests expected for it, and the status left in the
    // operation afterwards.
    struct Case {
        const char* error;
        int attempts;
        const char* lastStatus;
    };
    const Case cases[] = {
        {"Cannot connect to destination host", 3, "Failed to download 'hills' after 3 attempts."},
        {"No space left on device", 1, "Device ran out of storage when downloading 'hills'."},
    };
    for (const Case& c : cases) {
        ServeManifest(SampleManifest());
        const std::string url = BundleUrl("hills.bundle");
        // Keyed by address, so the second round replaces the error of the first.
        transport->failures[url] = c.error;
        // The count runs on across the rounds: the first ends at 3 and the second at 4, and the
        // difference of 1 is what the second case expects.
        const int before = transport->GetsFor(url);
        Boot();
        ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); })) << c.error;
        UI().ConfirmChoice();
        ASSERT_TRUE(RunUntil([&] { return Assets().Ready(); }, 3000)) << c.error;
        EXPECT_EQ(transport->GetsFor(url) - before, c.attempts) << c.error;
        // Unlike a refusal by the player, this is recorded as an error but still lets play go on.
        EXPECT_TRUE(Assets().ErrorLoadingEssential) << c.error;
        EXPECT_TRUE(Assets().ReadyToPlay()) << "a failed download does not hold play back";
        ASSERT_NE(Assets().DownloadOperation, nullptr);
        EXPECT_EQ(Assets().DownloadOperation->state, c.lastStatus);
        EXPECT_FALSE(Assets().loadingAssetBundle);
    }
}

TEST_F(ContentDownloadTest, AssetEntriesAndKitItemsAreRegisteredByTheirKeys) {
    auto manifest = SampleManifest();
    // This entry names a bundle the manifest does not list. The next one repeats the key of the
    // sample's own Hills scene, and the kit item after it has no id to be registered by.
    manifest["remoteAssets"].push_back({{"name", "Flag"}, {"type", "UI"}, {"bundle", "nowhere"}});
    manifest["remoteAssets"].push_back(
        {{"name", "Hills"}, {"type", "Scenes"}, {"bundle", "other"}});
    manifest["kitItems"].push_back({{"id", ""}, {"name", "Nameless"}});
    ServeManifest(manifest);
    LogCapture log;
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    // The key is the type, an underscore and the name, so type UI with name Flag gives UI_Flag.
    // The register is filled before the prompt is answered, so no download is needed here.
    ASSERT_TRUE(Assets().AssetsRemote.contains("UI_Flag"));
    EXPECT_TRUE(Assets().AssetsRemote.at("UI_Flag")->RemoteAssetBundle.expired())
        << "registered with no bundle";
    EXPECT_EQ(Assets().AssetsRemote.at("Scenes_Hills")->bundle, "other") << "the later one wins";
    EXPECT_TRUE(log.Contains("Kit item id is empty: Nameless"));
    // Neither of the added entries names hills as its bundle, so the bundle's own list does not
    // grow.
    EXPECT_EQ(Assets().AssetBundles.Get("hills")->RemoteAssets.size(), 1u);
}

TEST_F(ContentDownloadTest, TheManifestAddressCarriesTheVersionAndPlatform) {
    // The expected text fixes the version and the platform: it has to follow a change of the
    // game's version and holds only where the platform is reported as Linux.
    EXPECT_EQ(RemoteAssetManager::ManifestAddress(),
              Vendor::CurrentHost() + "/api/v1/assets.php?v=0.1&platform=Linux");
}

TEST_F(ContentDownloadTest, TheDownloadScreenFollowsALongDownloadAndGoesAwayAfterIt) {
    const auto manifest = SampleManifest();
    ServeManifest(manifest);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    // Set only after the prompt is up. The manifest has come through the same transport by then,
    // and holding earlier would stop the pass before it could ask.
    transport->hold = true;  // the bundle arrives only when released
    UI().ConfirmChoice();
    ASSERT_TRUE(RunUntil([&] { return Assets().DownloadOperation != nullptr; }));
    GameUI* start = Kelm::UIService::StartUI();
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->IsMenuShowing("AssetBundle")) << "not within the first second";
    // At 60 frames a second this is 1.5 s, past the first second in which the screen stays away.
    runtime->RunFrames(90);
    EXPECT_TRUE(start->IsMenuShowing("AssetBundle"));
    const std::int64_t size = manifest["remoteAssetBundles"][0]["size"];
    EXPECT_EQ(TextOf("UIStart/AssetBundle/Panel/Title"), "Loading Content (0/1)");
    EXPECT_EQ(TextOf("UIStart/AssetBundle/Panel/Name"), "hills pack");
    EXPECT_EQ(TextOf("UIStart/AssetBundle/Panel/Version"), "Version 1");
    // The held transfer stands at half, and the label, the size so far and the bar must agree on
    // it: 50%, size / 2, and 400 of the parent's 800.
    EXPECT_EQ(TextOf("UIStart/AssetBundle/Panel/Status"), "Downloading hills pack 50%");
    EXPECT_EQ(TextOf("UIStart/AssetBundle/Panel/SizeD"), Vendor::FormatBytes(size / 2));
    EXPECT_EQ(TextOf("UIStart/AssetBundle/Panel/SizeT"), Vendor::FormatBytes(size));
    auto* bar = Engine::RectTransform::Of(
        Engine::UITestHarness(*runtime).Find("UIStart/AssetBundle/Panel/Progress/Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->Width(), 400.0f) << "half of its parent";

    transport->Release();
    ASSERT_TRUE(RunUntil([&] { return Assets().ReadyToPlay(); }));
    runtime->RunFrames(60);
    EXPECT_FALSE(start->IsMenuShowing("AssetBundle"));
}

TEST_F(ContentDownloadTest, RefusingShowsTheEssentialContentPanelWhoseRetryAsksAgain) {
    ServeManifest(SampleManifest());
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    UI().DenyChoice();
    runtime->RunFrames(5);
    Engine::UITestHarness harness(*runtime);
    // The panel is judged by its opacity, 1 when shown and 0 when hidden.
    EXPECT_EQ(harness.Opacity("UIStart/EssentialContent"), 1.0f);
    ASSERT_TRUE(harness.Tap("UIStart/EssentialContent/Retry"));
    // Checked before the next frame, so the tap itself has to clear the refusal.
    EXPECT_FALSE(Assets().ContentDownloadRejected);
    runtime->RunFrames(2);
    EXPECT_EQ(harness.Opacity("UIStart/EssentialContent"), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); })) << "the new pass asks again";
}

TEST_F(ContentDownloadTest, AnOnDemandOpenWaitsForAStartUpDownloadAndCountsAsLoadedEitherWay) {
    auto manifest = SampleManifest();
    manifest["remoteAssetBundles"].push_back(ServeBundle(
        "extra", "extra.bundle",
        {{"scenes/Extra.json", Bytes(R"({"objects": [{"name": "ExtraRoot"}]})")}}, false));
    // Index 1 is the extra bundle just added after hills. The copy keeps its other values and
    // changes name and address, and no file is served under the new address.
    auto missing = manifest["remoteAssetBundles"][1];
    missing["name"] = "missing";
    missing["url"] = BundleUrl("missing.bundle");
    manifest["remoteAssetBundles"].push_back(missing);
    ServeManifest(manifest);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return ConfirmShowing(); }));
    transport->hold = true;
    UI().ConfirmChoice();
    // The start-up download must hold the flag before the on-demand load is started, otherwise
    // there would be nothing for that load to wait for.
    ASSERT_TRUE(RunUntil([&] { return Assets().loadingAssetBundle; }));

    auto extra = Assets().AssetBundles.Get("extra");
    Assets().StartRoutine(Assets().LoadAssetBundle(extra, false));
    runtime->RunFrames(10);
    EXPECT_FALSE(extra->Loaded) << "waits while the start-up download runs";
    // No request at all, so the wait comes before the transfer and not after it.
    EXPECT_EQ(transport->GetsFor(BundleUrl("extra.bundle")), 0);
    transport->Release();
    ASSERT_TRUE(RunUntil([&] { return extra->Loaded; }));
    ASSERT_NE(extra->OpenBundle(), nullptr);
    EXPECT_TRUE(extra->OpenBundle()->HasScene("Extra"));
    EXPECT_TRUE(Assets().AssetBundles.Get("hills")->Loaded);

    // One attempt only, and the entry counts as loaded with nothing opened.
    auto gone = Assets().AssetBundles.Get("missing");
    Assets().StartRoutine(Assets().LoadAssetBundle(gone, false));
    ASSERT_TRUE(RunUntil([&] { return gone->Loaded; }));
    // Loaded here means that the load has ended. Code that needs the content has to check the
    // bundle pointer as well.
    EXPECT_EQ(gone->AssetBundle, nullptr);
    EXPECT_EQ(transport->GetsFor(BundleUrl("missing.bundle")), 1);
    EXPECT_FALSE(Assets().ErrorLoadingEssential);
}

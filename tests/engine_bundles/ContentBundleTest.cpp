/*
 * Checks how a bundle archive is opened, what it is refused for, and how its scenes and templates
 * behave in a running scene manager. An archive carries an index with the path, size and hash of
 * its entries, and opening it compares the two before the files can be used. The first tests need
 * only a temporary folder; the scene tests add a runtime, load the sample's scene from the bundle
 * and then unload it in both ways.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Services/BundleWriter.h"
#include "engine/Services/ContentBundle.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"
#include "engine_bundles/BundleFixtures.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

// Unpacks the sample into a folder inside the caller's, which has to stay for as long as the
// bundle's files are read. A failure to open is recorded and gives null, so callers assert the
// result before using it.
std::shared_ptr<ContentBundle> OpenSample(const TempDir& folder) {
    auto packed = BundleWriter::Pack(SampleEntries());
    EXPECT_TRUE(packed) << packed.Error();
    auto opened = ContentBundle::Open(packed.Value(), folder / "assets", "sample");
    EXPECT_TRUE(opened) << opened.Error();
    return opened ? opened.Value() : nullptr;
}

// A tar.gz with the index of `indexed` but the entries of `actual`.
std::vector<std::uint8_t> MismatchedArchive(const std::vector<BundleWriter::Entry>& indexed,
                                            const std::vector<BundleWriter::Entry>& actual) {
    // The index is built by hand because Pack writes one that fits its entries. WriteArchive takes
    // the entries as they come, so a wrong index gets through to the reader.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [path, data] : indexed) {
        list.push_back(
            {{"path", path}, {"size", data.size()}, {"sha256", Digest::Sha256Hex(data)}});
    }
    std::vector<BundleWriter::Entry> entries{
        {"index.json", Bytes(nlohmann::json{{"entries", list}}.dump())}};
    entries.insert(entries.end(), actual.begin(), actual.end());
    return BundleWriter::WriteArchive(entries).Value();
}

}  // namespace

TEST(ContentBundle, ListsItsScenesAndFindsAssetsByNameInNumberedFiles) {
    TempDir folder;
    auto bundle = OpenSample(folder);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"scenes/Hills.json"});
    EXPECT_TRUE(bundle->HasScene("Hills"));
    EXPECT_FALSE(bundle->HasScene("Marker")) << "templates are not scenes";
    auto text = bundle->FindAsset("Text/welcome");
    ASSERT_TRUE(text);
    EXPECT_EQ(FileSystem::ReadText(*text).Value(), "Welcome to the hills");
    // The file on disk is named by the bundle, not by the archive.
    EXPECT_EQ(text->parent_path(), folder / "assets");
    EXPECT_EQ(text->filename().string().find("welcome"), std::string::npos);
    // An asset goes by its full path in the bundle without the extension; neither the file name
    // with its extension nor the last part alone will find it.
    EXPECT_FALSE(bundle->FindAsset("Text/welcome.txt"));
    EXPECT_FALSE(bundle->FindAsset("welcome"));
    // Scenes and templates are not among the assets, which leaves two of the four sample entries.
    EXPECT_EQ(bundle->AssetNames(), (std::vector<std::string>{"Text/welcome", "notes"}));
}

TEST(ContentBundle, PackingIsDeterministic) {
    auto first = BundleWriter::Pack(SampleEntries());
    auto second = BundleWriter::Pack(SampleEntries());
    ASSERT_TRUE(first && second);
    // The digests cover the whole archive, so a packing time written into it would already make
    // them differ.
    EXPECT_EQ(Digest::Sha256Hex(first.Value()), Digest::Sha256Hex(second.Value()));
}

TEST(ContentBundle, EntryPathsMustBePlainRelativeDataFiles) {
    struct Case {
        const char* path;
        bool safe;
    };
    // A path needs a name and an extension for data in its last part, and no part may be empty or
    // start with a dot. The name index.json is refused because the bundle's own list uses it.
    const Case cases[] = {
        {"scenes/Hills.json", true},
        {"Kits/helmet red.png", true},
        {"a/b/c.txt", true},
        {"../escape.json", false},
        {"a/../b.json", false},
        {"/etc/passwd.txt", false},
        {"./a.json", false},
        {".hidden.json", false},
        {"a//b.json", false},
        {"a\\b.json", false},
        {"index.json", false},
        {"tool.sh", false},
        {"library.so", false},
        {"noextension", false},
        {".json", false},
        {"dir/.json", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentBundle::IsSafeEntryPath(c.path), c.safe) << c.path;
    }
    // Apart from its 254 characters nothing is wrong with this path, so the length alone must
    // refuse it.
    EXPECT_FALSE(ContentBundle::IsSafeEntryPath(std::string(250, 'a') + ".txt"));
}

TEST(ContentBundle, RefusesArchivesThatDoNotMatchTheirIndexOrAreNotBundles) {
    const auto good = Bytes("good");
    // As long as the good text, so the size in the index still fits and only the hash shows the
    // change.
    const auto other = Bytes("evil");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
        const char* error;
    };
    // Every case has one thing wrong and names a piece of the message it must give, so a refusal
    // for some other reason does not pass.
    std::vector<Case> cases;
    cases.push_back(
        {"no index", BundleWriter::WriteArchive({{"a.txt", good}}).Value(), "no index"});
    cases.push_back({"unlisted entry",
                     MismatchedArchive({{"a.txt", good}}, {{"a.txt", good}, {"b.txt", good}}),
                     "not in the index"});
    cases.push_back({"changed entry", MismatchedArchive({{"a.txt", good}}, {{"a.txt", other}}),
                     "does not match the index"});
    cases.push_back({"missing entry",
                     MismatchedArchive({{"a.txt", good}, {"b.txt", good}}, {{"a.txt", good}}),
                     "indexed but missing"});
    cases.push_back({"path outside",
                     MismatchedArchive({{"a.txt", good}}, {{"a.txt", good}, {"../b.txt", good}}),
                     "not allowed"});
    cases.push_back({"code",
                     MismatchedArchive({{"a.txt", good}}, {{"a.txt", good}, {"run.sh", good}}),
                     "not allowed"});
    cases.push_back({"bad index",
                     BundleWriter::WriteArchive({{"index.json", Bytes("[1]")}}).Value(),
                     "not a list"});
    cases.push_back({"bad scene", BundleWriter::Pack({{"scenes/S.json", Bytes("nope")}}).Value(),
                     "not a JSON document"});
    cases.push_back({"not an archive", Bytes(std::string(600, 'x')), "archive"});
    auto packed = BundleWriter::Pack(SampleEntries()).Value();
    cases.push_back(
        {"truncated", std::vector<std::uint8_t>(packed.begin(), packed.begin() + 40), "archive"});
    // A gzip header with its data cut: libarchive has no message to give for it.
    cases.push_back({"gzip header cut",
                     {0x1f, 0x8b, 0x08, 0x00, 0xf8, 0xc7, 0x30, 0x01, 0x1f, 0x8b, 0x6b, 0x00, 0x00},
                     "archive"});
    for (const Case& c : cases) {
        // A new folder for each case, so files from one cannot be mistaken for those of the next.
        TempDir folder;
        auto opened = ContentBundle::Open(c.archive, folder / "assets", c.what);
        ASSERT_FALSE(opened) << c.what;
        EXPECT_NE(opened.Error().find(c.error), std::string::npos)
            << c.what << ": " << opened.Error();
        // Seen from the assets folder, the entry ../b.txt would land here, one level up.
        EXPECT_FALSE(FileSystem::Exists(folder / "b.txt"));
    }
}

TEST(ContentBundle, RefusesEntriesAboveItsLimits) {
    TempDir folder;
    // The 5000 equal letters pack down to very little, so it is the unpacked size that goes over
    // the limit of 4096.
    auto packed = BundleWriter::Pack({{"big.txt", Bytes(std::string(5000, 'a'))}}).Value();
    ContentBundle::Limits limits;
    limits.maxEntryBytes = 4096;
    auto opened = ContentBundle::Open(packed, folder / "assets", "big", limits);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.Error().find("too large"), std::string::npos);
    // Back to the defaults first, so that only the number of entries can be the cause. The text
    // and the index make two, one more than allowed.
    limits = {};
    limits.maxEntries = 1;  // the index is an entry too
    EXPECT_FALSE(ContentBundle::Open(packed, folder / "assets", "many", limits));
}

class BundleSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no latency a load is finished when LoadSceneAsync returns, which is why the tests
        // read its result without stepping.
        runtime.Scenes().loadLatencyFrames = 0;
        bundle = OpenSample(folder);
        ASSERT_TRUE(bundle);
    }
    TempDir folder;
    Runtime runtime;
    std::shared_ptr<ContentBundle> bundle;
};

TEST_F(BundleSceneTest, ASceneLoadsFromTheBundleWithTheBundlesTemplates) {
    auto operation = bundle->LoadSceneAsync(runtime.Scenes(), "Hills");
    ASSERT_TRUE(operation->isDone);
    ASSERT_FALSE(operation->failed) << operation->error;
    ASSERT_NE(runtime.Scenes().GetSceneByName("Hills"), nullptr);
    EXPECT_TRUE(runtime.Find("HillsRoot"));
    // The scene file only names the template, so this object shows that the bundle's own template
    // was found and used.
    EXPECT_TRUE(runtime.Find("HillsRoot/Marker"));
    // An unknown scene still gives an operation, marked as failed, so callers need not expect
    // null.
    EXPECT_TRUE(bundle->LoadSceneAsync(runtime.Scenes(), "Nowhere")->failed);
}

TEST_F(BundleSceneTest, UnloadingWithItsObjectsUnloadsItsScenes) {
    ASSERT_FALSE(bundle->LoadSceneAsync(runtime.Scenes(), "Hills")->failed);
    bundle->Unload(runtime.Scenes(), true);
    // The step gives the runtime a frame to finish the removal before the objects are looked for.
    runtime.Step();
    EXPECT_EQ(runtime.Scenes().GetSceneByName("Hills"), nullptr);
    EXPECT_FALSE(runtime.Find("HillsRoot"));
    EXPECT_FALSE(runtime.Scenes().HasTemplate("Marker"));
}

TEST_F(BundleSceneTest, UnloadingWithoutItsObjectsKeepsThemButTheBundleReadsAsUnloaded) {
    ASSERT_FALSE(bundle->LoadSceneAsync(runtime.Scenes(), "Hills")->failed);
    bundle->Unload(runtime.Scenes(), false);
    runtime.Step();
    EXPECT_NE(runtime.Scenes().GetSceneByName("Hills"), nullptr);
    // What was already loaded lives on in the runtime; it is the bundle that stops answering, as
    // the next lines check.
    EXPECT_TRUE(runtime.Find("HillsRoot/Marker"));
    EXPECT_FALSE(bundle->IsLoaded());
    EXPECT_TRUE(bundle->GetAllScenePaths().empty());
    EXPECT_FALSE(bundle->FindAsset("Text/welcome"));
    // Starts listening just before the call, so the message found can only come from loading after
    // the unload.
    LogCapture log;
    EXPECT_TRUE(bundle->LoadSceneAsync(runtime.Scenes(), "Hills")->failed);
    EXPECT_TRUE(log.Contains("was unloaded"));
}

TEST_F(BundleSceneTest, ABundleTemplateNeverShadowsOneThatExists) {
    // Registered before the bundle's scene loads, under the same template name but with an object
    // called BuiltIn. The name found under HillsRoot then tells which of the two was used.
    runtime.Scenes().RegisterTemplateData("Marker", {{"objects", {{{"name", "BuiltIn"}}}}},
                                          "built in");
    ASSERT_FALSE(bundle->LoadSceneAsync(runtime.Scenes(), "Hills")->failed);
    EXPECT_TRUE(runtime.Find("HillsRoot/BuiltIn"));
    // Unloading takes away the bundle's own templates, as the test above shows, but this one was
    // not the bundle's to remove.
    bundle->Unload(runtime.Scenes(), true);
    EXPECT_TRUE(runtime.Scenes().HasTemplate("Marker")) << "the built-in template stays";
}

/*
 * Checks how manifest text is read into its three lists: bundles, assets and kit items. Faults
 * come in two grades. Text that is not a JSON object, or a list of the wrong kind, fails the whole
 * read with an error, while a bad entry is dropped and the read still succeeds. The table gives
 * the counts expected after that sorting, and the last test the defaults of a minimal bundle.
 */
#include <gtest/gtest.h>

#include <string>

#include "Scripts/Core/AssetManifest.h"

namespace {
// A SHA-256 digest written in hex has 64 digits, so this has a valid form without matching any
// real file.
const std::string kHash(64, 'a');

// Builds a valid entry and appends the given fields, which must be empty or start with a comma. A
// field may repeat a key: with a second "size" of 0 the object holds 10 and then 0, and the cases
// count on the later value winning.
std::string Bundle(const std::string& fields) {
    return R"({"name": "b", "url": "https://cdn.test/b.bundle", "size": 10, "sha256": ")" + kHash +
           "\"" + fields + "}";
}
}  // namespace

TEST(AssetManifest, ReadsItsListsAndRefusesWhatCannotBeUsed) {
    struct Case {
        std::string what;
        std::string text;
        bool ok;
        std::size_t bundles, assets, kits;
        // Part of the expected message, looked at only when ok is false.
        std::string error;
    };
    // Kept entries are not all complete: an asset may name a bundle that is not in the manifest,
    // and a kit item may lack an id. Both still count as 1.
    const Case cases[] = {
        {"empty object", "{}", true, 0, 0, 0, ""},
        {"null", "null", false, 0, 0, 0, "Bundle asset manifest data is null!"},
        {"not JSON", "<html>oops</html>", false, 0, 0, 0, "not JSON"},
        {"an array", "[]", false, 0, 0, 0, "not a JSON object"},
        {"a list of the wrong kind", R"({"remoteAssets": {}})", false, 0, 0, 0, "not a list"},
        {"a full manifest",
         R"({"remoteAssetBundles": [)" + Bundle("") +
             R"(], "remoteAssets": [{"name": "Hills", "type": "Scenes", "bundle": "b"}],
              "kitItems": [{"id": "k1", "name": "Helmet", "type": "Helmets"}]})",
         true, 1, 1, 1, ""},
        {"a bundle without a name",
         R"({"remoteAssetBundles": [{"url": "https://cdn.test/b", "size": 1, "sha256": ")" + kHash +
             "\"}]}",
         true, 0, 0, 0, ""},
        {"a bundle that is not an object", R"({"remoteAssetBundles": [3]})", true, 0, 0, 0, ""},
        {"a file address",
         R"({"remoteAssetBundles": [{"name": "b", "url": "file:///etc/passwd", "size": 1, "sha256": ")" +
             kHash + "\"}]}",
         true, 0, 0, 0, ""},
        {"no hash",
         R"({"remoteAssetBundles": [{"name": "b", "url": "https://cdn.test/b", "size": 1}]})", true,
         0, 0, 0, ""},
        {"a short hash", R"({"remoteAssetBundles": [)" + Bundle(R"(, "sha256": "abc")") + "]}",
         true, 0, 0, 0, ""},
        {"no size", R"({"remoteAssetBundles": [)" + Bundle(R"(, "size": 0)") + "]}", true, 0, 0, 0,
         ""},
        {"a size above the cap",
         R"({"remoteAssetBundles": [)" + Bundle(R"(, "size": 999999999999)") + "]}", true, 0, 0, 0,
         ""},
        {"version zero", R"({"remoteAssetBundles": [)" + Bundle(R"(, "version": 0)") + "]}", true,
         0, 0, 0, ""},
        {"an upper-case hash",
         R"({"remoteAssetBundles": [)" + Bundle(R"(, "sha256": ")" + std::string(64, 'A') + "\"") +
             "]}",
         true, 1, 0, 0, ""},
        {"an asset without a type", R"({"remoteAssets": [{"name": "x", "bundle": "b"}]})", true, 0,
         0, 0, ""},
        {"an asset of an unknown bundle",
         R"({"remoteAssets": [{"name": "x", "type": "UI", "bundle": "z"}]})", true, 0, 1, 0, ""},
        {"a kit item that is not an object", R"({"kitItems": ["k"]})", true, 0, 0, 0, ""},
        {"a kit item without an id (skipped later)", R"({"kitItems": [{"name": "n"}]})", true, 0, 0,
         1, ""},
    };
    for (const Case& c : cases) {
        auto read = AssetManifest::Read(c.text);
        // Stops the test on a mismatch, so Value() below is not reached for a failed read.
        ASSERT_EQ(read.Ok(), c.ok) << c.what << ": " << read.Error();
        if (!c.ok) {
            EXPECT_NE(read.Error().find(c.error), std::string::npos)
                << c.what << ": " << read.Error();
            // A failed read has no lists to count.
            continue;
        }
        EXPECT_EQ(read.Value().remoteAssetBundles.size(), c.bundles) << c.what;
        EXPECT_EQ(read.Value().remoteAssets.size(), c.assets) << c.what;
        EXPECT_EQ(read.Value().kitItems.size(), c.kits) << c.what;
    }
}

TEST(AssetManifest, BundleFieldsHaveTheirDefaults) {
    // No optional field is given, so the values below are defaults, apart from the size of 10 that
    // Bundle() writes.
    auto read = AssetManifest::Read(R"({"remoteAssetBundles": [)" + Bundle("") + "]}");
    ASSERT_TRUE(read);
    const RemoteAssetBundle& b = read.Value().remoteAssetBundles.at(0);
    EXPECT_EQ(b.version, 1);
    EXPECT_FALSE(b.essential);
    EXPECT_FALSE(b.stealthLoad);
    EXPECT_FALSE(b.Loaded);
    EXPECT_EQ(b.size, 10);
}

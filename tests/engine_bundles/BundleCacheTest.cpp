/*
 * Checks a disk cache of content bundles: it downloads a bundle once, holds it to the size and
 * hash that the caller expects, and keeps one version per address. The fixture packs a sample
 * bundle and puts it in a folder that stands in for the web server. Tests either go through
 * Request, which uses that transport, or hand the bytes straight to Store. Refused or failed
 * bundles must leave nothing behind in the cache.
 */
#include <gtest/gtest.h>

#include "engine/Core/Log.h"
#include "engine/Services/BundleCache.h"
#include "engine/Services/BundleRequest.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"
#include "engine_bundles/BundleFixtures.h"
#include "support/FolderWebFetch.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {
const std::string kUrl = "http://content.test/bundles/sample.bundle";
}  // namespace

class BundleCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        packed = BundleWriter::Pack(SampleEntries()).Value();
        // Size and hash are taken from the very bytes that are served, so an untouched bundle
        // passes both checks.
        checksum = {packed.size(), Digest::Sha256Hex(packed)};
        ASSERT_TRUE(FileSystem::WriteFile(served / "sample.bundle", packed));
    }
    // Bundle folders (not counting other files) anywhere under the cache.
    int CachedEntries() const {
        // Folders lie two deep, one for the address and in it one for each version, so the inner
        // ones are counted.
        int count = 0;
        for (const auto& address : FileSystem::ListFolders(cache.Root()))
            count += static_cast<int>(FileSystem::ListFolders(cache.Root() / address).size());
        return count;
    }

    // The two folders come before the cache and the transport, whose initialisers use their paths.
    TempDir root;
    TempDir served;
    BundleCache cache{root / "bundles"};
    FolderWebFetch transport{served.Path()};
    std::vector<std::uint8_t> packed;
    BundleChecksum checksum;
};

TEST_F(BundleCacheTest, DownloadsOnceAndServesTheCachedCopyAfterwards) {
    ASSERT_TRUE(cache.Ready());
    EXPECT_FALSE(cache.IsCached(kUrl, 1));
    auto first = cache.Request(kUrl, 1, checksum, "sample", transport);
    ASSERT_TRUE(first->Poll());
    ASSERT_TRUE(first->bundle) << first->error;
    EXPECT_TRUE(first->bundle->HasScene("Hills"));
    EXPECT_TRUE(cache.IsCached(kUrl, 1));
    EXPECT_FALSE(cache.IsCached(kUrl, 2));

    auto second = cache.Request(kUrl, 1, checksum, "sample", transport);
    // Already done without a Poll, unlike the first request, as there is nothing to transfer.
    ASSERT_TRUE(second->IsDone());
    ASSERT_TRUE(second->bundle) << second->error;
    EXPECT_EQ(transport.GetsFor(kUrl), 1) << "the second open comes from the cache";
}

TEST_F(BundleCacheTest, ANewVersionReplacesTheOldOne) {
    ASSERT_TRUE(cache.Store(kUrl, 1, packed, checksum, "sample").bundle);
    ASSERT_TRUE(cache.Store(kUrl, 2, packed, checksum, "sample").bundle);
    EXPECT_TRUE(cache.IsCached(kUrl, 2));
    EXPECT_FALSE(cache.IsCached(kUrl, 1));
    // The same address has one folder left, so version 1 is gone from the disk and not merely
    // unlisted.
    EXPECT_EQ(CachedEntries(), 1);
}

TEST_F(BundleCacheTest, RefusesAndDeletesABundleThatIsNotWhatTheManifestSays) {
    std::vector<std::uint8_t> changed = packed;
    // Flipping a byte leaves the length as it was, so only the hash can give the change away.
    changed[changed.size() / 2] ^= 0xff;
    auto junk = Bytes(std::string(400, 'j'));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        BundleChecksum expected;
        const char* error;
    };
    // Each case passes the checks before the one it is meant for. The junk comes with its own true
    // size and hash, so it is refused only when it is opened as an archive.
    const Case cases[] = {
        {"wrong size", packed, {packed.size() + 1, checksum.sha256}, "where the manifest says"},
        {"wrong hash", changed, {changed.size(), checksum.sha256}, "SHA-256"},
        {"corrupt archive", junk, {junk.size(), Digest::Sha256Hex(junk)}, "archive"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto stored = cache.Store(kUrl, 1, c.bytes, c.expected, "sample");
        EXPECT_FALSE(stored.bundle) << c.what;
        EXPECT_FALSE(stored.writeFailed) << c.what;
        EXPECT_NE(stored.error.find(c.error), std::string::npos) << c.what << ": " << stored.error;
        EXPECT_EQ(log.Count(LogLevel::Error, "Content bundle 'sample' refused"), 1) << c.what;
        EXPECT_FALSE(cache.IsCached(kUrl, 1)) << c.what;
        EXPECT_EQ(CachedEntries(), 0) << c.what;
    }
}

TEST_F(BundleCacheTest, ACachedCopyThatChangedOnDiskIsRefusedAndDeleted) {
    ASSERT_TRUE(cache.Store(kUrl, 1, packed, checksum, "sample").bundle);
    std::vector<std::uint8_t> changed = packed;
    changed[10] ^= 0x01;
    // Writes over the stored file behind the cache's back, with the same length but one bit
    // changed.
    for (const auto& address : FileSystem::ListFolders(cache.Root()))
        ASSERT_TRUE(FileSystem::WriteFile(cache.Root() / address / "v1" / "bundle", changed));
    LogCapture log;
    auto reopened = cache.OpenCached(kUrl, 1, checksum, "sample");
    EXPECT_FALSE(reopened);
    EXPECT_EQ(log.Count(LogLevel::Error, "refused"), 1);
    EXPECT_FALSE(cache.IsCached(kUrl, 1));
}

TEST_F(BundleCacheTest, ATransferFailureIsReportedAsFailedAndCachesNothing) {
    // The transport answers this address with the given error, which must reach the request word
    // for word.
    transport.failures[kUrl] = "Cannot connect to destination host";
    auto request = cache.Request(kUrl, 1, checksum, "sample", transport);
    ASSERT_TRUE(request->Poll());
    EXPECT_TRUE(request->failed);
    EXPECT_EQ(request->error, "Cannot connect to destination host");
    EXPECT_FALSE(cache.IsCached(kUrl, 1));

    auto missing = cache.Request("http://content.test/none.bundle", 1, checksum, "none", transport);
    ASSERT_TRUE(missing->Poll());
    EXPECT_TRUE(missing->failed);
    EXPECT_NE(missing->error.find("404"), std::string::npos);
}

TEST_F(BundleCacheTest, CacheFoldersAreNamedByADigestOfTheAddress) {
    // The address holds steps up to parent folders, which must not find their way into a path on
    // disk.
    const std::string hostile = "http://content.test/../../etc/passwd";
    ASSERT_TRUE(cache.Store(hostile, 1, packed, checksum, "hostile").bundle);
    const auto folders = FileSystem::ListFolders(cache.Root());
    ASSERT_EQ(folders.size(), 1u);
    // Forty hexadecimal digits and nothing else: no part of the address itself can be in the name.
    EXPECT_EQ(folders[0].size(), 40u);
    EXPECT_EQ(folders[0].find_first_not_of("0123456789abcdef"), std::string::npos);
}

// A data folder the game cannot write: the player is told once where it is, and saves and
// syncs are refused quietly instead of failing one by one.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core_data/StoreFixture.h"
#include "engine/UI/Text.h"

using Engine::FileSystem;
using Engine::LogCapture;
using Engine::LogLevel;
using Kelm::Rider;
namespace fs = std::filesystem;

namespace {

// Puts a Text on the shared scene before the store starts, so a test can read what the player is
// shown. StartAndPlay does the work for both unwritable folders; the writable case starts the
// store by itself.
class DataFolderTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        auto notice = runtime.CreateObject("Notice", storeUI->transform);
        auto panel = runtime.CreateObject("Panel", &notice->transform);
        message = runtime.CreateObject("Message", &panel->transform)->AddComponent<Engine::Text>();
    }

    // Starts the store on the folder and plays a while: saves, frames and a login's sync.
    void StartAndPlay(const fs::path& folder) {
        FileSystem::SetDataFolder(folder);
        // Opened before Start, because the one error counted at the end is expected from the
        // start-up check as well as from anything later.
        LogCapture log;
        Start();
        EXPECT_EQ(message->text, Vendor::DataFolderNotice());
        EXPECT_NE(message->text.find(folder.string()), std::string::npos) << message->text;
        EXPECT_FALSE(store->DataFolderWritable());
        // Emptied so that a second notice would show: the later check for empty text fails if
        // saves, frames or the sync write it again.
        message->text.clear();

        BecomePlayer(5);
        Rider rider;
        // Five different file names, r0 to r4, give five refused saves, which match the five
        // warnings counted at the end.
        for (int i = 0; i < 5; ++i) {
            rider.teamId = "t" + std::to_string(i);
            store->SaveDataFile("r" + std::to_string(i), "riders", &rider, true);
            runtime.Step();
        }
        store->FlushDataFiles();
        runtime.RunFrames(30);
        EXPECT_FALSE(store->toSync);

        std::optional<std::pair<bool, std::optional<std::string>>> synced;
        store->GetSync()->Sync(5, "key-5", [&](bool ok, std::optional<std::string> error) {
            synced.emplace(ok, std::move(error));
        });
        // No frame runs between the call and this check, so the callback has to come from inside
        // Sync. It is an ASSERT because the next lines read the optional.
        ASSERT_TRUE(synced.has_value()) << "refused at once";
        EXPECT_FALSE(synced->first);
        EXPECT_EQ(synced->second, Vendor::DataFolderNotice()) << "the login says why";
        runtime.RunFrames(30);

        EXPECT_EQ(message->text, "") << "told once";
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one error: the folder, with its place";
        // With the total of one above, this pins the single error to the message that names the
        // folder.
        EXPECT_EQ(log.Count(LogLevel::Error, folder.string()), 1);
        EXPECT_FALSE(log.Contains("Save error"));
        EXPECT_FALSE(log.Contains("POST Request sent to"));
        EXPECT_EQ(log.Count(LogLevel::Warning, "Not saved (the data folder cannot be written)"), 5);
    }

    Engine::Handle<Engine::Text> message;
};

TEST_F(DataFolderTest, AFolderThatCannotBeMadeIsToldOnce) {
    // A regular file where a parent folder should be: no one can make the folder, root neither.
    const fs::path file = data.Path() / "a-file";
    std::ofstream(file) << "x";
    StartAndPlay(file / "tavrin");
}

TEST_F(DataFolderTest, AFolderWithoutWritePermissionIsToldOnce) {
    const fs::path folder = data.Path() / "read-only";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // The mode bits don't bind root, so access asks whether this user can write all the same. If
    // so, the mode is put back and the test skipped, as the store would find a writable folder.
    if (::access(folder.c_str(), W_OK) == 0) {
        ::chmod(folder.c_str(), 0755);
        GTEST_SKIP() << "this user writes into a folder without write permission (root): the "
                        "case is covered by the folder that cannot be made";
    }
    StartAndPlay(folder);
    ::chmod(folder.c_str(), 0755);
}

TEST_F(DataFolderTest, AWritableFolderLeavesNoTraceOfTheCheck) {
    const fs::path folder = data.Path() / "fresh";
    FileSystem::SetDataFolder(folder);
    LogCapture log;
    Start();
    EXPECT_TRUE(store->DataFolderWritable());
    EXPECT_EQ(message->text, "");
    EXPECT_TRUE(FileSystem::IsDirectory(folder)) << "made when missing";
    // The check may create a file to try the folder, but it must be gone once Start returns.
    EXPECT_FALSE(FileSystem::Exists(folder / ".write-check"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace

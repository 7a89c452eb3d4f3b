/*
 * Runs FileSystem on real temporary folders and checks the result through the file system itself.
 * The tests go from name checks to whole-file writes, permissions, create-once files, limited
 * reads, listings and deletion, and end with the choice of the data folder. Small helpers turn
 * text into bytes, read a file back and fetch its permission bits. The last test changes
 * environment variables and the data folder override, which are process-wide, so guards restore
 * the variables and the override is cleared within the test.
 */
#include "engine/Services/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "support/TempDir.h"

using Engine::FileSystem;
using Engine::LogCapture;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Takes the value without checking for an error first, so use it just for files the test expects
// to be readable.
std::string Text(const fs::path& path) {
    return FileSystem::ReadText(path).Value();
}

// Keeps the nine permission bits and drops the file type. The struct starts zeroed, so a failed
// stat gives 0, which matches none of the expected modes.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(FileSystemTest, UnsafeFileNamesAreRefused) {
    // The name with the zero byte needs its explicit length; built from the literal alone it would
    // end after "a". The 256-byte name is one longer than the longest accepted one below.
    const std::string unsafe[] = {
        "",
        ".",
        "..",
        "a/b",
        "/etc",
        "../x",
        "..\\x",
        "a\\b",
        std::string("a\0b", 3),
        "line\nbreak",
        "tab\t",
        "bell\x07",
        "del\x7f",
        std::string(256, 'a'),
    };
    for (const auto& name : unsafe) {
        EXPECT_FALSE(FileSystem::IsSafeFileName(name)) << name;
    }
    // Dots are refused just when the whole name is "." or "..", so "..." and "..a" pass. Spaces
    // and non-ASCII UTF-8 pass as well.
    const std::string safe[] = {
        "USERDATA", "1234", "a.b", "...", "..a", "-1", "名前", " spaced ", std::string(255, 'a')};
    for (const auto& name : safe) {
        EXPECT_TRUE(FileSystem::IsSafeFileName(name)) << name;
    }
}

TEST(FileSystemTest, ChildPathJoinsOnlySafeNamesAndLogsRefusals) {
    TempDir dir;
    LogCapture log;
    EXPECT_EQ(FileSystem::ChildPath(dir.Path(), "riders"), dir.Path() / "riders");
    EXPECT_FALSE(FileSystem::ChildPath(dir.Path(), "../outside").has_value());
    EXPECT_FALSE(FileSystem::ChildPath(dir.Path(), "/etc/passwd").has_value());
    // One warning for each of the two refused names.
    EXPECT_EQ(log.Count(LogLevel::Warning, "unsafe file name"), 2);
}

TEST(FileSystemTest, WritesReplaceWholeFilesAndLeaveNoTemporaryFiles) {
    TempDir dir;
    const fs::path path = dir / "record";
    ASSERT_TRUE(FileSystem::WriteText(path, "first version"));
    EXPECT_EQ(Text(path), "first version");
    ASSERT_TRUE(FileSystem::WriteFile(path, Bytes("second")));
    EXPECT_EQ(Text(path), "second");
    // Writing no bytes must leave an empty file, not remove it or keep the old content.
    ASSERT_TRUE(FileSystem::WriteFile(path, {}));
    EXPECT_EQ(FileSystem::ReadFile(path).Value().size(), 0u);
    EXPECT_EQ(FileSystem::ListFiles(dir.Path()), std::vector<std::string>{"record"});
}

TEST(FileSystemTest, FailedWriteKeepsTheOldContent) {
    TempDir dir;
    // The target is a folder with something in it, which a file cannot replace, so the write has
    // to fail at that path.
    const fs::path blocked = dir / "blocked";
    fs::create_directory(blocked);
    fs::create_directory(blocked / "child");
    const auto status = FileSystem::WriteText(blocked, "new");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.Error().empty());
    EXPECT_TRUE(fs::is_directory(blocked / "child"));
    // ListFiles leaves out folders, so an empty list shows that the failed write left no file
    // beside the target.
    EXPECT_TRUE(FileSystem::ListFiles(dir.Path()).empty());

    // A write does not create missing parent folders.
    const auto missingFolder = FileSystem::WriteText(dir / "missing" / "file", "x");
    EXPECT_FALSE(missingFolder);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(FileSystemTest, SecretModeIsSetBeforeWritingAndKeptOnReplace) {
    TempDir dir;
    const fs::path secret = dir / "secret";
    ASSERT_TRUE(FileSystem::WriteText(secret, "key", 0600u));
    EXPECT_EQ(ModeOf(secret), 0600u);
    // No mode is given here, so the replacement must take over 0600 from the file it replaces
    // instead of a default mode.
    ASSERT_TRUE(FileSystem::WriteText(secret, "new key"));
    EXPECT_EQ(ModeOf(secret), 0600u);
    ASSERT_TRUE(FileSystem::SetFileMode(secret, 0640u));
    EXPECT_EQ(ModeOf(secret), 0640u);
    EXPECT_FALSE(FileSystem::SetFileMode(dir / "absent", 0600u));
}

TEST(FileSystemTest, WriteIfAbsentCreatesOnlyOnce) {
    TempDir dir;
    const fs::path path = dir / "id";
    auto first = FileSystem::WriteFileIfAbsent(path, Bytes("one"));
    ASSERT_TRUE(first) << first.Error();
    EXPECT_TRUE(first.Value());
    // An existing file is not an error: the result is ok and its value false says that this call
    // created nothing. Check the result first, then the value.
    auto second = FileSystem::WriteFileIfAbsent(path, Bytes("two"));
    ASSERT_TRUE(second) << second.Error();
    EXPECT_FALSE(second.Value());
    EXPECT_EQ(Text(path), "one");
    EXPECT_EQ(FileSystem::ListFiles(dir.Path()), std::vector<std::string>{"id"});
}

TEST(FileSystemTest, ReadingRefusesMissingFoldersAndOversizedFiles) {
    TempDir dir;
    EXPECT_FALSE(FileSystem::ReadFile(dir / "absent"));
    EXPECT_FALSE(FileSystem::ReadFile(dir.Path()));
    ASSERT_TRUE(FileSystem::WriteText(dir / "big", std::string(5000, 'x')));
    // The limit is inclusive: 5000 bytes are refused at 4999 and accepted at 5000.
    const auto refused = FileSystem::ReadFile(dir / "big", 4999);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error().find("limit"), std::string::npos);
    EXPECT_TRUE(FileSystem::ReadFile(dir / "big", 5000));
}

TEST(FileSystemTest, ListingsAreSortedAndLeaveOutLinks) {
    TempDir dir;
    TempDir outside;
    ASSERT_TRUE(FileSystem::WriteText(outside / "kept", "outside"));
    // Files and folders are created in reverse order, so a listing in order of creation would fail
    // the comparison.
    ASSERT_TRUE(FileSystem::WriteText(dir / "b", "1"));
    ASSERT_TRUE(FileSystem::WriteText(dir / "a", "2"));
    fs::create_directory(dir / "folder2");
    fs::create_directory(dir / "folder1");
    // The links point into a second folder, so the test can tell later whether deletion followed
    // them.
    fs::create_symlink(outside / "kept", dir / "fileLink");
    fs::create_directory_symlink(outside.Path(), dir / "folderLink");
    EXPECT_EQ(FileSystem::ListFiles(dir.Path()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(FileSystem::ListFolders(dir.Path()),
              (std::vector<std::string>{"folder1", "folder2"}));
    EXPECT_TRUE(FileSystem::ListFiles(dir / "absent").empty());

    // Deleting the folder removes the links, not what they point to.
    ASSERT_TRUE(FileSystem::DeleteDirectory(dir.Path()));
    EXPECT_FALSE(FileSystem::Exists(dir.Path()));
    EXPECT_EQ(Text(outside / "kept"), "outside");
    // Deleting a folder that is already gone counts as success.
    EXPECT_TRUE(FileSystem::DeleteDirectory(dir.Path()));
}

TEST(FileSystemTest, DeleteFileToleratesAbsentFiles) {
    TempDir dir;
    ASSERT_TRUE(FileSystem::WriteText(dir / "f", "x"));
    EXPECT_TRUE(FileSystem::DeleteFile(dir / "f"));
    EXPECT_FALSE(FileSystem::Exists(dir / "f"));
    EXPECT_TRUE(FileSystem::DeleteFile(dir / "f"));
    // A folder with content must not be removed by DeleteFile, although an absent path is fine.
    fs::create_directory(dir / "d");
    fs::create_directory(dir / "d" / "e");
    EXPECT_FALSE(FileSystem::DeleteFile(dir / "d"));
}

TEST(FileSystemTest, LastWriteTimeIsInUnixSeconds) {
    TempDir dir;
    const fs::path path = dir / "f";
    ASSERT_TRUE(FileSystem::WriteText(path, "x"));
    // utimensat takes the access time first and the modification time second. The fraction of
    // nearly a second must be cut off, not rounded up to 1700000124.
    const timespec times[2] = {{1700000000, 0}, {1700000123, 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(FileSystem::LastWriteUnixSeconds(path), 1700000123);
    EXPECT_FALSE(FileSystem::LastWriteUnixSeconds(dir / "absent").has_value());
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    // It stays empty if the variable was not set.
    explicit EnvGuard(const char* name) : name(name) {
        if (const char* value = std::getenv(name)) {
            saved = value;
        }
    }
    // A variable that was not set is removed again, since setting it to an empty text would not be
    // the same state.
    ~EnvGuard() {
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // Just the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* name;
    std::optional<std::string> saved;
};

TEST(FileSystemTest, DataFolderComesFromOverrideEnvironmentOrHome) {
    // The guards must be made before the first setenv, or they would save the test's own values.
    EnvGuard data("TAVRIN_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    TempDir dir;
    setenv("TAVRIN_DATA_DIR", (dir / "data").c_str(), 1);
    EXPECT_EQ(FileSystem::DataFolder(), dir / "data");
    EXPECT_TRUE(fs::is_directory(dir / "data"));

    // The override wins over the environment, and missing parent folders are created too. Clearing
    // it with nullopt brings the environment variable back into force.
    FileSystem::SetDataFolder(dir / "override" / "nested");
    EXPECT_EQ(FileSystem::DataFolder(), dir / "override" / "nested");
    EXPECT_TRUE(fs::is_directory(dir / "override" / "nested"));
    FileSystem::SetDataFolder(std::nullopt);
    EXPECT_EQ(FileSystem::DataFolder(), dir / "data");

    // Each step removes or spoils the source in use so that the next applies. "tavrin" is appended
    // under XDG_DATA_HOME and HOME, but not to TAVRIN_DATA_DIR.
    unsetenv("TAVRIN_DATA_DIR");
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(FileSystem::DataFolder(), dir / "xdg" / "tavrin");
    // A relative XDG_DATA_HOME is ignored, so the folder comes from HOME.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(FileSystem::DataFolder(), dir / "home" / ".local" / "share" / "tavrin");
    EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "tavrin"));
}

}  // namespace

#include "engine/Services/OrderedFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Core/ThreadPool.h"
#include "engine/Services/FileSystem.h"
#include "support/TempDir.h"

using Engine::FileSystem;
using Engine::OrderedFileWriter;
namespace fs = std::filesystem;

namespace {

OrderedFileWriter::Bytes Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string Text(const fs::path& path) {
    auto read = FileSystem::ReadText(path);
    return read ? read.Value() : "<missing>";
}

}  // namespace

// Many versions of one file, with removals between, end at the last one given; many files at
// once each end at their own last version.
TEST(OrderedFileWriter, TheLatestVersionOfEachFileWins) {
    TempDir dir;
    Engine::ThreadPool pool(4);
    OrderedFileWriter writer(pool);
    for (int round = 0; round < 200; ++round) {
        for (int f = 0; f < 8; ++f) {
            const fs::path file = dir / ("f" + std::to_string(f));
            if (round % 50 == 10)
                writer.Remove(file);
            else
                writer.Write(file, Bytes("v" + std::to_string(round)));
        }
    }
    writer.Write(dir / "f3", Bytes("last"));
    writer.Remove(dir / "f5");
    // The latest queued operation is what a caller compares against.
    const auto pending = writer.Pending(dir / "f3");
    if (pending)
        EXPECT_EQ(**pending, Bytes("last"));
    writer.Flush();
    EXPECT_TRUE(writer.Idle());
    EXPECT_FALSE(writer.Pending(dir / "f3"));
    for (int f = 0; f < 8; ++f) {
        const fs::path file = dir / ("f" + std::to_string(f));
        if (f == 3)
            EXPECT_EQ(Text(file), "last");
        else if (f == 5)
            EXPECT_FALSE(FileSystem::Exists(file));
        else
            EXPECT_EQ(Text(file), "v199") << f;
    }
    EXPECT_TRUE(writer.TakeFailures().empty());
    // No temporary file is left beside the data.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names.size(), 7u);
}

// A reader during the writes sees whole versions only, never a mix of two.
TEST(OrderedFileWriter, AReaderSeesOldOrNewNeverTorn) {
    TempDir dir;
    Engine::ThreadPool pool(2);
    OrderedFileWriter writer(pool);
    const fs::path file = dir / "record";
    std::set<std::string> versions;
    for (int v = 0; v < 40; ++v)
        versions.insert(std::string(20000 + v * 97, static_cast<char>('a' + v % 26)));
    FileSystem::WriteText(file, *versions.begin());
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            auto read = FileSystem::ReadText(file);
            if (read && !versions.contains(read.Value()))
                ++torn;
        }
    });
    for (const std::string& v : versions) {
        writer.Write(file, Bytes(v));
        std::this_thread::yield();
    }
    writer.Flush();
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(Text(file), *versions.rbegin());
}

// A write that cannot happen is reported once, with its file; the writer goes on.
TEST(OrderedFileWriter, FailuresAreReportedAndTheRestIsWritten) {
    TempDir dir;
    Engine::ThreadPool pool(2);
    OrderedFileWriter writer(pool);
    writer.Write(dir / "missing-folder" / "x", Bytes("lost"));
    writer.Write(dir / "ok", Bytes("kept"));
    writer.Remove(dir / "never-there");
    writer.Flush();
    const std::vector<OrderedFileWriter::Failure> failures = writer.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, dir / "missing-folder" / "x");
    EXPECT_FALSE(failures[0].removal);
    EXPECT_FALSE(failures[0].error.empty());
    EXPECT_TRUE(writer.TakeFailures().empty());
    EXPECT_EQ(Text(dir / "ok"), "kept");
}

// The writer's end waits for what is queued.
TEST(OrderedFileWriter, DestroyingTheWriterWaitsForTheQueue) {
    TempDir dir;
    Engine::ThreadPool pool(2);
    {
        OrderedFileWriter writer(pool);
        for (int f = 0; f < 50; ++f)
            writer.Write(dir / ("f" + std::to_string(f)), Bytes("x" + std::to_string(f)));
    }
    for (int f = 0; f < 50; ++f)
        EXPECT_EQ(Text(dir / ("f" + std::to_string(f))), "x" + std::to_string(f));
}

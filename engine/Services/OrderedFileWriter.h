#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class ThreadPool;

// Writes and removes whole files off the caller's thread, on the thread pool. Each file has
// its own ordered queue: operations on one file run one at a time in the order given, and a
// queued operation not yet started is replaced by a later one (the latest version wins, no
// version is written after a newer one). A write replaces the file atomically and syncs it
// (FileSystem::WriteFile), so a crash leaves each file at an old or the new version, never
// torn. Different files are written in parallel by up to MaxWorkers pool jobs (more only
// contend for the folder's locks in the kernel). Thread-safe; Flush before reading back.
class OrderedFileWriter {
public:
    static constexpr int MaxWorkers = 3;
    struct Failure {
        std::filesystem::path path;
        std::string error;
        bool removal = false;
    };
    using Bytes = std::vector<std::uint8_t>;

    explicit OrderedFileWriter(ThreadPool& pool);
    // Waits for everything queued.
    ~OrderedFileWriter();
    OrderedFileWriter(const OrderedFileWriter&) = delete;
    OrderedFileWriter& operator=(const OrderedFileWriter&) = delete;

    // The folder must exist when the write runs. With `reportWritten` the file is listed by
    // TakeWritten once a version of it is on disk.
    void Write(const std::filesystem::path& path, Bytes bytes, bool reportWritten = false);
    // No error when the file is already gone.
    void Remove(const std::filesystem::path& path);

    // The latest content queued or being written for a file: none when nothing is pending for
    // it; a null pointer when the latest operation is a removal.
    std::optional<std::shared_ptr<const Bytes>> Pending(const std::filesystem::path& path) const;
    // Blocks until every operation queued so far has finished (written and synced, or failed).
    void Flush();
    bool Idle() const;

    // The operations that failed since the last call, in the order they failed.
    std::vector<Failure> TakeFailures();
    // The files written with `reportWritten` since the last call, in the order written.
    std::vector<std::filesystem::path> TakeWritten();

private:
    struct Slot {
        std::shared_ptr<const Bytes> latest;  // null: removal
        bool waiting = false;                 // latest not taken by a worker yet
        bool report = false;                  // latest replaces a version to be reported
        bool running = false;
    };
    struct State {
        mutable std::mutex mutex;
        std::condition_variable idle;
        std::map<std::filesystem::path, Slot> slots;
        std::deque<std::filesystem::path> ready;  // files with a waiting version, none running
        int workers = 0;
        std::vector<Failure> failures;
        std::vector<std::filesystem::path> written;
    };

    void Queue(const std::filesystem::path& path, std::shared_ptr<const Bytes> content,
               bool report);
    static void Work(const std::shared_ptr<State>& state);

    ThreadPool& pool;
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace Engine

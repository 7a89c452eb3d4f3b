/*
 * Queues whole-file writes and removals per path and lets a few pool jobs carry them out. Write
 * and Remove both go through Queue, which stores the newest content in the path's slot and starts
 * a worker if there is room for one. Work drains the ready list, doing file operations with the
 * mutex released and recording each outcome under it. A slot exists as long as its path has work
 * outstanding, so Pending, Flush and Idle need only look at the slot map.
 */
#include "engine/Services/OrderedFileWriter.h"

#include "engine/Core/ThreadPool.h"
#include "engine/Services/FileSystem.h"

namespace Engine {

OrderedFileWriter::OrderedFileWriter(ThreadPool& pool) : pool(pool) {}

OrderedFileWriter::~OrderedFileWriter() {
    Flush();
}

void OrderedFileWriter::Write(const std::filesystem::path& path, Bytes bytes, bool reportWritten) {
    Queue(path, std::make_shared<const Bytes>(std::move(bytes)), reportWritten);
}

void OrderedFileWriter::Remove(const std::filesystem::path& path) {
    Queue(path, nullptr, false);
}

void OrderedFileWriter::Queue(const std::filesystem::path& path,
                              std::shared_ptr<const Bytes> content, bool report) {
    bool start = false;
    {
        std::lock_guard lock(state->mutex);
        Slot& slot = state->slots[path];
        // Example: a reported write still waiting, then an unreported one, keeps report true; a
        // removal after that clears it.
        slot.latest = std::move(content);
        // A waiting version that is replaced hands its report on to the one that replaces it.
        slot.report = slot.latest != nullptr && (report || (slot.waiting && slot.report));
        // A worker on this file takes the new version when it is done; a waiting version is
        // simply replaced.
        if (!slot.waiting && !slot.running)
            state->ready.push_back(path);
        slot.waiting = true;
        if (!state->ready.empty() && state->workers < MaxWorkers) {
            ++state->workers;
            start = true;
        }
    }
    if (start) {
        // The job holds its own reference to the state because it may start after other workers
        // have emptied the list and the writer is gone.
        pool.Submit([state = state] { Work(state); });
    }
}

// Takes ready files one at a time; a file that got a new version while it was written stays
// with this worker, so its versions never overtake each other.
void OrderedFileWriter::Work(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->ready.empty()) {
        const std::filesystem::path path = std::move(state->ready.front());
        state->ready.pop_front();
        for (;;) {
            Slot& slot = state->slots[path];
            if (!slot.waiting) {
                state->slots.erase(path);
                break;
            }
            // This copy keeps the bytes alive if Queue replaces latest during the write.
            std::shared_ptr<const Bytes> content = slot.latest;
            const bool report = slot.report;
            // Cleared before unlocking, so a version queued during the write sets it again and the
            // next pass picks it up.
            slot.waiting = false;
            slot.running = true;
            lock.unlock();
            Status done =
                content ? FileSystem::WriteFile(path, *content) : FileSystem::DeleteFile(path);
            lock.lock();
            state->slots[path].running = false;
            if (!done)
                state->failures.push_back({path, done.Error(), content == nullptr});
            else if (report)
                state->written.push_back(path);
        }
    }
    // The lock is held since the list was seen empty, so Queue cannot add a path while still
    // counting this worker as available.
    --state->workers;
    state->idle.notify_all();
}

std::optional<std::shared_ptr<const OrderedFileWriter::Bytes>> OrderedFileWriter::Pending(
    const std::filesystem::path& path) const {
    std::lock_guard lock(state->mutex);
    auto found = state->slots.find(path);
    if (found == state->slots.end())
        return std::nullopt;
    return found->second.latest;
}

void OrderedFileWriter::Flush() {
    std::unique_lock lock(state->mutex);
    // Operations that other threads queue during the wait prolong it.
    state->idle.wait(lock, [this] { return state->slots.empty(); });
}

bool OrderedFileWriter::Idle() const {
    std::lock_guard lock(state->mutex);
    return state->slots.empty();
}

std::vector<OrderedFileWriter::Failure> OrderedFileWriter::TakeFailures() {
    std::lock_guard lock(state->mutex);
    std::vector<Failure> taken;
    // Swapping under the lock hands over each failure once and leaves an empty list.
    taken.swap(state->failures);
    return taken;
}

std::vector<std::filesystem::path> OrderedFileWriter::TakeWritten() {
    std::lock_guard lock(state->mutex);
    std::vector<std::filesystem::path> taken;
    taken.swap(state->written);
    return taken;
}

}  // namespace Engine

#include "engine/Services/OrderedFileWriter.h"

#include "engine/Core/ThreadPool.h"
#include "engine/Services/FileSystem.h"

namespace Engine {

OrderedFileWriter::OrderedFileWriter(ThreadPool& pool) : pool(pool) {}

OrderedFileWriter::~OrderedFileWriter() {
    Flush();
}

void OrderedFileWriter::Write(const std::filesystem::path& path, Bytes bytes) {
    Queue(path, std::make_shared<const Bytes>(std::move(bytes)));
}

void OrderedFileWriter::Remove(const std::filesystem::path& path) {
    Queue(path, nullptr);
}

void OrderedFileWriter::Queue(const std::filesystem::path& path,
                              std::shared_ptr<const Bytes> content) {
    bool start = false;
    {
        std::lock_guard lock(state->mutex);
        Slot& slot = state->slots[path];
        slot.latest = std::move(content);
        // A worker already on this file takes the new version when it is done; a waiting
        // version is simply replaced.
        start = !slot.waiting && !slot.running;
        slot.waiting = true;
    }
    if (start) {
        pool.Submit([state = state, path] { Run(state, path); });
    }
}

void OrderedFileWriter::Run(const std::shared_ptr<State>& state,
                            const std::filesystem::path& path) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        Slot& slot = state->slots[path];
        if (!slot.waiting) {
            state->slots.erase(path);
            state->idle.notify_all();
            return;
        }
        std::shared_ptr<const Bytes> content = slot.latest;
        slot.waiting = false;
        slot.running = true;
        lock.unlock();
        Status done =
            content ? FileSystem::WriteFile(path, *content) : FileSystem::DeleteFile(path);
        lock.lock();
        state->slots[path].running = false;
        if (!done)
            state->failures.push_back({path, done.Error(), content == nullptr});
    }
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
    state->idle.wait(lock, [this] { return state->slots.empty(); });
}

bool OrderedFileWriter::Idle() const {
    std::lock_guard lock(state->mutex);
    return state->slots.empty();
}

std::vector<OrderedFileWriter::Failure> OrderedFileWriter::TakeFailures() {
    std::lock_guard lock(state->mutex);
    std::vector<Failure> taken;
    taken.swap(state->failures);
    return taken;
}

}  // namespace Engine

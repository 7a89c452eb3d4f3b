#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "engine/Math/Color.h"

namespace Kelm::Draw {

// The undo history of a paint surface: whole-picture snapshots, at most `capacity` of them, so
// painting for an hour holds no more than that many pictures.
class PaintHistory {
public:
    explicit PaintHistory(std::size_t capacity) : capacity(capacity == 0 ? 1 : capacity) {}

    // Drops every snapshot after the current one, appends the pixels and forgets the oldest
    // beyond the capacity.
    void Save(const std::vector<Engine::Color32>& pixels);
    // The snapshot to show after stepping back or forward (stopping at either end); none
    // while the history is empty.
    std::optional<std::vector<Engine::Color32>> Undo();
    std::optional<std::vector<Engine::Color32>> Redo();
    void Reset();

    std::size_t Count() const { return steps.size(); }
    // The index of the snapshot shown; -1 while empty.
    int Step() const { return step; }

private:
    std::size_t capacity;
    std::deque<std::vector<Engine::Color32>> steps;
    int step = -1;
};

}  // namespace Kelm::Draw

/*
 * Keeps whole-picture snapshots in a deque, with step marking the one shown; whatever changes the
 * list also resets step, so it is -1 when empty and a valid index otherwise.
 */
#include "Scripts/Presentation/PaintHistory.h"

#include <algorithm>

namespace Kelm::Draw {

void PaintHistory::Save(const std::vector<Engine::Color32>& pixels) {
    // At step 1 of 4 snapshots this drops 2 and 3; when empty, step -1 makes it an empty range.
    steps.erase(steps.begin() + (step + 1), steps.end());
    steps.push_back(pixels);
    while (steps.size() > capacity)
        steps.pop_front();
    step = static_cast<int>(steps.size()) - 1;
}

std::optional<std::vector<Engine::Color32>> PaintHistory::Undo() {
    if (steps.empty())
        return std::nullopt;
    step = std::max(step - 1, 0);
    return steps[static_cast<std::size_t>(step)];
}

std::optional<std::vector<Engine::Color32>> PaintHistory::Redo() {
    if (steps.empty())
        return std::nullopt;
    step = std::min(step + 1, static_cast<int>(steps.size()) - 1);
    return steps[static_cast<std::size_t>(step)];
}

void PaintHistory::Reset() {
    steps.clear();
    step = -1;
}

}  // namespace Kelm::Draw

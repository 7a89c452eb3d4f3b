/*
 * Keeps blocks in riding order and derives times by summing durations from the front. The
 * constructor and AddBlock renumber the blocks, because GetBlockStartTime relies on Index.
 */
#include "Scripts/Content/Workout.h"

#include <utility>

namespace Kelm {

Workout::Workout(std::vector<WorkoutBlock> workoutBlocks) : blocks(std::move(workoutBlocks)) {
    Reindex();
}

Workout Workout::NoWorkout() {
    Workout none;
    none.id = NoWorkoutId;
    none.name = "No Workout";
    return none;
}

float Workout::Duration() const {
    float total = 0.0f;
    for (const WorkoutBlock& block : blocks) {
        total += block.duration;
    }
    return total;
}

// With blocks of 60 and 30 seconds, time 60 still gives the first block, 61 the second, and so
// does 500. The pointer refers into blocks, so adding a block can invalidate it.
const WorkoutBlock* Workout::GetBlockAtTime(float time) const {
    const WorkoutBlock* found = nullptr;
    float start = 0.0f;
    for (const WorkoutBlock& block : blocks) {
        if (!(start < time)) {
            break;
        }
        found = &block;
        start += block.duration;
    }
    return found;
}

float Workout::GetBlockStartTime(const WorkoutBlock& testBlock) const {
    float start = 0.0f;
    for (const WorkoutBlock& block : blocks) {
        // Matching by Index lets a copy of a block be found; without a match the result is the
        // full duration.
        if (&block == &testBlock || block.Index == testBlock.Index) {
            break;
        }
        start += block.duration;
    }
    return start;
}

void Workout::AddBlock(const WorkoutBlock& block) {
    blocks.push_back(block);
    Reindex();
}

void Workout::Reindex() {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].Index = static_cast<int>(i);
    }
}

}  // namespace Kelm

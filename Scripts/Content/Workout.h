#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/WorkoutBlock.h"

namespace Kelm {

// A structured training ride: blocks of a duration at a power zone, in riding order.
class Workout : public DataItem {
public:
    static inline const std::string NoWorkoutId = "NoWorkout";

    std::string id;  // the file name; not stored
    std::string name;
    std::string description;
    std::vector<WorkoutBlock> blocks;

    Workout() = default;
    explicit Workout(std::vector<WorkoutBlock> workoutBlocks);

    static void Describe(Engine::JsonFields<Workout>& f) {
        f.Base<DataItem>();
        f.Add("name", &Workout::name);
        f.Add("description", &Workout::description);
        // Blocks read from a file are numbered as the constructor numbers them.
        f.AddCustom(
            "blocks",
            [](const Workout& w, Engine::JsonNode& node) {
                Engine::JsonValue<std::vector<WorkoutBlock>>::Write(w.blocks, node);
            },
            [](const Engine::JsonNode& node, Workout& w, Engine::JsonReadContext& context) {
                const bool fitted =
                    Engine::JsonValue<std::vector<WorkoutBlock>>::Read(node, w.blocks, context);
                w.Reindex();
                return fitted;
            });
    }

    // The first choice of the workout pickers: a ride without a workout.
    static Workout NoWorkout();

    // Seconds.
    float Duration() const;
    // The last block starting before the time; null at or before 0 and without blocks.
    const WorkoutBlock* GetBlockAtTime(float time) const;
    // The summed durations of the blocks before that block (matched by Index).
    float GetBlockStartTime(const WorkoutBlock& testBlock) const;
    void AddBlock(const WorkoutBlock& block);
    void Reindex();
};

}  // namespace Kelm

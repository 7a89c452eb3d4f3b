#pragma once

#include <array>
#include <string>

namespace Kelm {
class PlayerData;
}

namespace Kelm::Career {

// The career's progress marks kept among the player data's properties: the beginner goals
// with their one-time rewards, and the last completed season whose summary was gone through.
// A mark whose stored value cannot be read counts as not set (and says so in the log), so a
// damaged profile never stops the career screens.
class Progress {
public:
    struct Goal {
        const char* achievedKey;
        const char* rewardKey;
        const char* tickPath;  // under "BeginnerGoals/Panel/Goals"
        int reward;            // kredos
    };
    static constexpr std::array<Goal, 4> Goals{{
        {"bgfr", "bgfrR", "Goal_FinishedRace/Tick", 1000},
        {"bgt10", "bgt10R", "Goal_Top10/Tick", 10000},
        {"bgpo", "bgpoR", "Goal_Top3/Tick", 30000},
        {"bgwr", "bgwrR", "Goal_Won/Tick", 50000},
    }};
    static constexpr const char* SeasonMarkerKey = "scm";

    // A boolean mark is set when its property is present and readable, whatever its value.
    static bool IsSet(const PlayerData& data, const std::string& key);
    static int AchievedCount(const PlayerData& data);
    static bool AllAchievedAndPaid(const PlayerData& data);

    // The stored season marker; 0 when absent or unreadable.
    static int SeasonMarker(const PlayerData& data);
    static void SetSeasonMarker(PlayerData& data, int season);
};

}  // namespace Kelm::Career

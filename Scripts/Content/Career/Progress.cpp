/*
 * Answers questions about the beginner goals and the season marker from the player data's
 * properties. AchievedCount and AllAchievedAndPaid walk the Goals table and put each question to
 * IsSet, so a damaged mark is logged again on every check. SetSeasonMarker changes only the object
 * it is given; saving is up to the caller.
 */
#include "Scripts/Content/Career/Progress.h"

#include "Scripts/Content/PlayerData.h"
#include "engine/Core/Log.h"

namespace Kelm::Career {

bool Progress::IsSet(const PlayerData& data, const std::string& key) {
    const auto found = data.props.find(key);
    if (found == data.props.end())
        return false;
    if (found->second.is_null()) {
        Engine::Log::Warning("The career mark '{}' holds no value; it counts as not set", key);
        return false;
    }
    // The conversion is run only to see whether it throws. Its result is dropped, so a stored
    // false counts as set.
    try {
        (void)data.GetAs<bool>(key);
        return true;
    } catch (const InvalidConversionError& error) {
        Engine::Log::Warning("The career mark '{}' cannot be read ({}); it counts as not set", key,
                             error.what());
        return false;
    }
}

int Progress::AchievedCount(const PlayerData& data) {
    int count = 0;
    for (const Goal& goal : Goals)
        count += IsSet(data, goal.achievedKey) ? 1 : 0;
    return count;
}

bool Progress::AllAchievedAndPaid(const PlayerData& data) {
    for (const Goal& goal : Goals) {
        // A goal that was reached but not yet paid out also makes the answer false.
        if (!IsSet(data, goal.achievedKey) || !IsSet(data, goal.rewardKey))
            return false;
    }
    return true;
}

int Progress::SeasonMarker(const PlayerData& data) {
    try {
        return data.GetAs<int>(SeasonMarkerKey);
    } catch (const InvalidConversionError& error) {
        Engine::Log::Warning("The season marker cannot be read ({}); it counts as not set",
                             error.what());
        return 0;
    }
}

void Progress::SetSeasonMarker(PlayerData& data, int season) {
    data.Set(SeasonMarkerKey, season);
}

}  // namespace Kelm::Career

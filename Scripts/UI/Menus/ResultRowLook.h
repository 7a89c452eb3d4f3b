#pragma once

#include <string>
#include <string_view>

#include "Scripts/Content/Result.h"
#include "engine/Engine.h"

// The look result lists share: the country flag, the leader's time or a gap, and a trophy in
// place of the first three positions.
namespace ResultRowLook {

// The flag of the row's country; a code the store does not know leaves the image off.
void Flag(Engine::GameObject& row, std::string_view path, const Kelm::Result& result);

// The leader's time as it stands, every other row's as "+ " and the gap to it.
std::string TimeOrGap(float time, bool leader, float leaderTime);

// "Trophy" shows, coloured, for ranks 0 to 2 and then "Position" is hidden.
void Trophy(Engine::GameObject& row, int rank);

Engine::Color TrophyColor(int rank);

}  // namespace ResultRowLook
